#include "print/record_layout.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// What a selected field prints around its value, worked out once a print:
// the label (with a line end when the value starts on the next line), or
// the indent of a continuation value; the value's width and first piece.
struct FieldPrint {
  int field = 0;
  std::string lead;
  size_t width = 0;
  size_t firstPiece = kLineChars;
};

std::vector<FieldPrint> fieldPrints(FileSlot slot, const FieldSelection& selection) {
  std::vector<FieldPrint> prints;
  for (int i = 1; i <= store::definedFields(slot); ++i) {
    if (!selection.print[i]) continue;
    const FieldDef& def = ws().db[slot].fieldDefs[i];
    FieldPrint f;
    f.field = i;
    if (!isContinuationField(slot, i)) {
      const std::string name = def.name();
      f.lead =
          std::string(static_cast<size_t>(std::max<int>(kLabelColumns - name.size(), 0)), ' ') +
          name + ": ";
      if (def.valueColumn == kOwnLine) f.lead += "\r\n";
    } else if (def.valueColumn == kBesideLabel) {
      f.lead = std::string(kBesideLabel - 1, ' ');
    }
    f.width = def.width;
    if (def.valueColumn == kBesideLabel) f.firstPiece = kFirstPieceBesideLabel;
    prints.push_back(std::move(f));
  }
  return prints;
}

// The lead and the value, padded with blanks to the field's width, in
// pieces of a line each.
void addField(PrintRun& run, const FieldPrint& f) {
  addText(run, f.lead, kNotReady);
  const std::string& text = ws().db[run.slot].fieldValues[f.field];
  const size_t length = std::max(f.width, text.size());
  size_t start = 0;
  size_t piece = f.firstPiece;
  // At least one line, so that what is printed matches fieldLines().
  for (int n = 0; n < kMostPieces && (start < length || n == 0); ++n) {
    const size_t end = std::min(start + piece, length);
    if (start < text.size())
      addText(run, std::string_view(text).substr(start, end - start), kNotReady);
    if (end > std::max(start, text.size()))
      addBlanks(run, end - std::max(start, text.size()), kNotReady);
    addText(run, "\r\n", kNotReady);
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
                  int linesPerRecord, std::string_view layout) {
  PrintRun run(slot, listTitle, layout);
  addHeader(run, kNotReady);
  run.pageLines = kHeaderLines;
  if (!openListedRecords(run)) return;

  const std::string rule = std::string(79, '-') + "\r\n";
  const std::vector<FieldPrint> fields = fieldPrints(slot, selection);
  for (int j = 1; j <= listedCount(); ++j) {
    // A record is not split over two pages (unless it is longer than a page).
    if (run.pageLines + linesPerRecord > kPageEnd) {
      addFormFeed(run, kNotReadyAfterBreak);
      addHeader(run, kNotReadyAfterBreak);
      run.pageLines = kHeaderLines;
    }
    if (!readListedRecord(run, j)) return;
    for (const FieldPrint& f : fields) addField(run, f);
    addText(run, rule, kNotReady);
    run.pageLines = static_cast<uint8_t>(run.pageLines + linesPerRecord);
    if (!sendFullBlock(run) || cancelledByEscape(run)) return;
  }
  finishListedRecords(run);
}

}  // namespace filora::print
