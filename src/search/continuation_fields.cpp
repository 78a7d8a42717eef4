/*
 * Finds where a run of fields named "same" ends, never going past the slot's defined field count.
 */
#include "search/continuation_fields.h"

#include "store/store_file.h"

namespace filora {

int lastContinuationField(FileSlot slot, int field) {
  const Workspace& w = ws();
  const int fields = store::definedFields(slot);
  int last = field;
  while (last >= 1 && last < fields && w.db[slot].fieldDefs[last + 1].name() == "same") ++last;
  return last;
}

}  // namespace filora
