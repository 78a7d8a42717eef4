#include "print/record_layout.h"

#include <algorithm>
#include <string>

#include "platform/printer.h"
#include "print/print_run.h"
#include "screen/message.h"
#include "store/store_file.h"

namespace filora::print {
namespace {

constexpr int kLabelColumns = 16;  // a name is right-aligned in these
constexpr int kBesideLabel = 19;   // valueColumn of a value beside its label
constexpr int kOwnLine = 1;        // valueColumn of a value under its label
constexpr int kPageEnd = 56;       // lines a page takes before a break
constexpr int kHeaderLines = 5;
constexpr int kLineChars = 80;
constexpr int kFirstPieceBesideLabel = 62;
constexpr int kMostPieces = 4;

bool printHeader(const PrintRun& run, const char* message) {
  return printLines({"", "", ws().db[run.slot].fieldDefs[0].name(), run.listTitle, ""}, message);
}

// The label, or the indent of a continuation value, and the value in pieces.
bool printField(FileSlot slot, int field) {
  const FieldDef& def = ws().db[slot].fieldDefs[field];
  const bool continuation = isContinuationField(slot, field);
  if (!continuation) {
    const std::string name = def.name();
    const size_t indent = static_cast<size_t>(std::max<int>(kLabelColumns - name.size(), 0));
    if (!printText(std::string(indent, ' ') + name + ": ", kNotReady)) return false;
    if (def.valueColumn == kOwnLine && !printLineEnd(kNotReady)) return false;
  } else if (def.valueColumn == kBesideLabel) {
    if (!printText(std::string(kBesideLabel - 1, ' '), kNotReady)) return false;
  }

  std::string value = ws().db[slot].fieldValues[field];
  value.resize(std::max<size_t>(def.width, value.size()), ' ');
  size_t start = 0;
  size_t piece = def.valueColumn == kBesideLabel ? kFirstPieceBesideLabel : kLineChars;
  // At least one line, so that what is printed matches fieldLines().
  for (int n = 0; n < kMostPieces && (start < value.size() || n == 0); ++n) {
    if (!printLines({std::string_view(value).substr(std::min(start, value.size()), piece)},
                    kNotReady))
      return false;
    start += piece;
    piece = kLineChars;
  }
  return true;
}

}  // namespace

int fieldLines(FileSlot slot, int field) {
  const FieldDef& def = ws().db[slot].fieldDefs[field];
  int extra = 0;
  if (!isContinuationField(slot, field) && def.valueColumn == kOwnLine)
    extra = kLineChars;
  else if (def.valueColumn == kBesideLabel)
    extra = kBesideLabel - 1;
  return (extra + std::max<int>(def.width, 1) - 1) / kLineChars + 1;
}

int recordLines(FileSlot slot, const FieldSelection& selection) {
  int lines = 1;  // the rule
  for (int i = 1; i <= store::definedFields(slot); ++i)
    if (selection.print[i]) lines += fieldLines(slot, i);
  return lines;
}

void printRecords(FileSlot slot, const std::string& listTitle, const FieldSelection& selection,
                  int linesPerRecord) {
  PrintRun run(slot, listTitle);
  if (!printHeader(run, kNotReady)) return;
  run.pageLines = kHeaderLines;
  openListedRecords(run);

  for (int j = 1; j <= listedCount(); ++j) {
    // A record is not split over two pages (unless it is longer than a page).
    if (run.pageLines + linesPerRecord > kPageEnd) {
      if (!printFormFeed(kNotReadyAfterBreak) || !printHeader(run, kNotReadyAfterBreak)) return;
      run.pageLines = kHeaderLines;
    }
    readListedRecord(run, j);
    for (int i = 1; i <= store::definedFields(slot); ++i) {
      if (!selection.print[i]) continue;
      if (!printField(slot, i)) return;
      if (cancelledByEscape(run)) return;
    }
    if (!printLines({std::string(79, '-')}, kNotReady)) return;
    run.pageLines = static_cast<uint8_t>(run.pageLines + linesPerRecord);
  }

  printFormFeed(kNotReady);
  closeListedRecords(run);
}

}  // namespace filora::print
