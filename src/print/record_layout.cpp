#include "print/record_layout.h"

#include <algorithm>
#include <string>

#include "print/print_run.h"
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

void addHeader(PrintRun& run, const char* message) {
  addLines(run, {"", "", ws().db[run.slot].fieldDefs[0].name(), run.listTitle, ""}, message);
}

// The label, or the indent of a continuation value, and the value in pieces.
void addField(PrintRun& run, int field) {
  const FieldDef& def = ws().db[run.slot].fieldDefs[field];
  const bool continuation = isContinuationField(run.slot, field);
  if (!continuation) {
    const std::string name = def.name();
    const size_t indent = static_cast<size_t>(std::max<int>(kLabelColumns - name.size(), 0));
    addText(run, std::string(indent, ' ') + name + ": ", kNotReady);
    if (def.valueColumn == kOwnLine) addLines(run, {""}, kNotReady);
  } else if (def.valueColumn == kBesideLabel) {
    addText(run, std::string(kBesideLabel - 1, ' '), kNotReady);
  }

  std::string value = ws().db[run.slot].fieldValues[field];
  value.resize(std::max<size_t>(def.width, value.size()), ' ');
  size_t start = 0;
  size_t piece = def.valueColumn == kBesideLabel ? kFirstPieceBesideLabel : kLineChars;
  // At least one line, so that what is printed matches fieldLines().
  for (int n = 0; n < kMostPieces && (start < value.size() || n == 0); ++n) {
    addLines(run, {std::string_view(value).substr(std::min(start, value.size()), piece)},
             kNotReady);
    start += piece;
    piece = kLineChars;
  }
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
  addHeader(run, kNotReady);
  run.pageLines = kHeaderLines;
  if (!openListedRecords(run)) return;

  const std::string rule(79, '-');
  for (int j = 1; j <= listedCount(); ++j) {
    // A record is not split over two pages (unless it is longer than a page).
    if (run.pageLines + linesPerRecord > kPageEnd) {
      addFormFeed(run, kNotReadyAfterBreak);
      addHeader(run, kNotReadyAfterBreak);
      run.pageLines = kHeaderLines;
    }
    if (!readListedRecord(run, j)) return;
    for (int i = 1; i <= store::definedFields(slot); ++i)
      if (selection.print[i]) addField(run, i);
    addLines(run, {rule}, kNotReady);
    run.pageLines = static_cast<uint8_t>(run.pageLines + linesPerRecord);
    if (!sendFullBlock(run) || cancelledByEscape(run)) return;
  }
  finishListedRecords(run);
}

}  // namespace filora::print
