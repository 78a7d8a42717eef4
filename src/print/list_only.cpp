/*
 * Prints one line per listed record: 21 blanks, then the first 80 characters of the sort field's
 * value. Each page starts with a title header, and a new page begins once a page reaches its last
 * line.
 */
#include "print/list_only.h"

#include <string_view>

#include "print/print_run.h"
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
  PrintRun run(slot, listTitle, "List only");
  addLines(run, {"", "", "", title, listTitle, ""}, kNotReady);
  run.pageLines = kFirstHeaderLines;
  if (!openListedRecords(run)) return;

  // A sort field outside the defined fields prints a line of blanks for each record.
  const bool fieldDefined = sortField >= 1 && sortField <= store::definedFields(slot);
  const int count = listedCount();
  const std::string indent(kIndent, ' ');
  for (int j = 1; j <= count; ++j) {
    if (!readListedRecord(run, j)) return;
    const std::string_view value =
        fieldDefined ? std::string_view(ws().db[slot].fieldValues[sortField]) : std::string_view();
    addText(run, indent, kNotReady);
    addLines(run, {value.substr(0, kValueChars)}, kNotReady);
    if (!sendFullBlock(run) || cancelledByEscape(run)) return;
    // The last page is never followed by an empty one.
    if (run.pageLines == kLastLineOfPage && j < count) {
      addFormFeed(run, kNotReady);
      addLines(run, {"", "", title, listTitle, ""}, kNotReady);
      run.pageLines = kLaterHeaderLines;
    } else {
      run.pageLines = static_cast<uint8_t>(run.pageLines + 1);
    }
  }
  finishListedRecords(run);
}

}  // namespace filora::print
