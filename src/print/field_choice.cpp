/*
 * Builds a print's field selection by going through the defined fields in order. A continuation
 * field takes the answer already stored for the field above it, and any field chosen sets `any`.
 */
#include "print/field_choice.h"

#include <string>

#include "print/print_run.h"
#include "screen/confirm_box.h"
#include "store/store_file.h"

namespace filora::print {
namespace {
constexpr int kPrintHelpTopic = 7;
}

FieldSelection chooseFields(FileSlot slot, Layout layout) {
  FieldSelection chosen;
  const int fields = store::definedFields(slot);
  for (int i = 1; i <= fields; ++i) {
    if (layout == Layout::WholeRecords)
      chosen.print[i] = true;
    else if (!isContinuationField(slot, i))
      chosen.print[i] =
          askYesNo("Print " + ws().db[slot].fieldDefs[i].name() + "?", kPrintHelpTopic);
    else if (layout == Layout::SelectedFields)
      chosen.print[i] = i > 1 && chosen.print[i - 1];
    chosen.any = chosen.any || chosen.print[i];
  }
  return chosen;
}

}  // namespace filora::print
