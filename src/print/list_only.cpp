#include "print/list_only.h"

#include <string_view>

#include "print/print_run.h"
#include "screen/message.h"
#include "store/store_file.h"

namespace filora::print {
namespace {

constexpr int kIndent = 21;
constexpr int kValueChars = 80;
constexpr int kLastLineOfPage = 59;
constexpr int kFirstHeaderLines = 6;
constexpr int kLaterHeaderLines = 5;

}  // namespace

void printListOnly(FileSlot slot, const std::string& listTitle, int sortField) {
  const std::string& title = ws().db[slot].fileTitle;
  PrintRun run(slot, listTitle);
  if (!printLines({"", "", "", title, listTitle, ""}, kNotReady)) return;
  run.pageLines = kFirstHeaderLines;
  openListedRecords(run);

  const bool fieldDefined = sortField >= 1 && sortField <= store::definedFields(slot);
  const int count = listedCount();
  for (int j = 1; j <= count; ++j) {
    readListedRecord(run, j);
    const std::string_view value =
        fieldDefined ? std::string_view(ws().db[slot].fieldValues[sortField]) : std::string_view();
    if (!printLines({std::string(kIndent, ' ') + std::string(value.substr(0, kValueChars))},
                    kNotReady))
      return;
    if (cancelledByEscape(run)) return;
    // The last page is never followed by an empty one.
    if (run.pageLines == kLastLineOfPage && j < count) {
      if (!printFormFeed(kNotReady) || !printLines({"", "", title, listTitle, ""}, kNotReady))
        return;
      run.pageLines = kLaterHeaderLines;
    } else {
      run.pageLines = static_cast<uint8_t>(run.pageLines + 1);
    }
  }

  printFormFeed(kNotReady);
  closeListedRecords(run);
}

}  // namespace filora::print
