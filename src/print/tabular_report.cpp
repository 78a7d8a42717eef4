/*
 * Prints the listed records as a table. reportColumns places the chosen fields side by side, each
 * column starting at the sum of the widths before it. printTabularReport refuses a layout wider
 * than kWidestReport before any print run opens. Each page opens with the header built by
 * addHeader and then takes one line per record, with whole numbers right-aligned in their column.
 */
#include "print/tabular_report.h"

#include <algorithm>
#include <cstdint>

#include "print/print_run.h"
#include "screen/message.h"
#include "store/key_order.h"
#include "store/store_file.h"

namespace filora::print {
namespace {

// The lines addHeader adds: two blanks, field 0's name, a blank, the heading and a blank.
constexpr int kHeaderLines = 6;
// Counting starts at 6, so after the 51st record the count is 57 and the next record starts a new
// page.
constexpr int kPageEnd = 56;  // a page breaks once it holds more lines than this
constexpr int kNumberColumns = 11;

// For a field 8 wide named "Address", max(8, 7) + 2 gives 10.
int columnWidth(const FieldDef& def) {
  return std::max<int>(def.width, static_cast<int>(def.name().size())) + 2;
}

std::string headingLine(FileSlot slot, const std::vector<ReportColumn>& columns) {
  std::string line;
  for (const ReportColumn& c : columns) {
    // Each start is at least the previous start plus that column's name length plus 2, so resizing
    // only pads with blanks.
    line.resize(static_cast<size_t>(c.start), ' ');
    line += ws().db[slot].fieldDefs[c.field].name();
  }
  return line;
}

void addHeader(PrintRun& run, const std::vector<ReportColumn>& columns, const char* message) {
  addLines(run,
           {"", "", ws().db[run.slot].fieldDefs[0].name(), "", headingLine(run.slot, columns), ""},
           message);
}

}  // namespace

std::vector<ReportColumn> reportColumns(FileSlot slot, const FieldSelection& selection) {
  std::vector<ReportColumn> columns;
  int start = 0;
  for (int i = 1; i <= store::definedFields(slot); ++i) {
    if (!selection.print[i]) continue;
    columns.push_back({i, start});
    start += columnWidth(ws().db[slot].fieldDefs[i]);
  }
  return columns;
}

int reportWidth(FileSlot slot, const FieldSelection& selection) {
  int total = 0;
  for (int i = 1; i <= store::definedFields(slot); ++i)
    if (selection.print[i]) total += columnWidth(ws().db[slot].fieldDefs[i]);
  return total;
}

std::string alignedReportValue(const std::string& text, int width) {
  int32_t number = 0;
  // Example: "42" in a field 6 wide becomes "    42"; in a field 15 wide it is padded to 11
  // characters. A text as long as the limit, or one parseWholeNumber rejects, comes back
  // unchanged.
  const size_t columns = static_cast<size_t>(std::min(width, kNumberColumns));
  if (text.size() < columns && parseWholeNumber(text, number))
    return std::string(columns - text.size(), ' ') + text;
  return text;
}

void printTabularReport(FileSlot slot, const FieldSelection& selection) {
  if (reportWidth(slot, selection) > kWidestReport) {
    showMessage("Line too wide");
    return;
  }
  const std::vector<ReportColumn> columns = reportColumns(slot, selection);
  PrintRun run(slot, "", "Tabular Report");
  addHeader(run, columns, kNotReady);
  run.pageLines = kHeaderLines;
  if (!openListedRecords(run)) return;

  for (int j = 1; j <= listedCount(); ++j) {
    if (run.pageLines > kPageEnd) {
      addFormFeed(run, kNotReadyAfterBreak);
      addHeader(run, columns, kNotReadyAfterBreak);
      run.pageLines = kHeaderLines;
    }
    if (!readListedRecord(run, j)) return;
    size_t printed = 0;  // characters on the line so far
    for (const ReportColumn& c : columns) {
      const std::string text = alignedReportValue(ws().db[slot].fieldValues[c.field],
                                                  ws().db[slot].fieldDefs[c.field].width);
      const size_t start = static_cast<size_t>(c.start);
      // Blanks fill up to the column's start. A value longer than its column pushes the rest of
      // the line right, because printed is then already past the next start and no blanks are
      // added.
      if (printed < start) addText(run, std::string(start - printed, ' '), kNotReady);
      printed = std::max(printed, start);
      addText(run, text, kNotReady);
      printed += text.size();
    }
    run.pageLines = static_cast<uint8_t>(run.pageLines + 1);
    addLines(run, {""}, kNotReady);
    // A printer failure or Esc ends the print at once, without finishListedRecords.
    if (!sendFullBlock(run) || cancelledByEscape(run)) return;
  }
  finishListedRecords(run);
}

}  // namespace filora::print
