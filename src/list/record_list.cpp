/*
 * Shows the set in displayList as pages of up to 20 lines, one field per record, and runs the key
 * loop that moves the highlight, turns pages, shows other fields, sorts, prints and opens the
 * entry form. A ListScreen holds the page state: firstEntry is the displayList place of the page's
 * first line and currentLine is the highlighted line, so currentPlace is firstEntry + currentLine
 * - 1. showPage refills each page from the data file through fillPage and redraws the page bar,
 * and showPageOfPlace finds the page that holds a given place. The loop ends on Escape or when the
 * entry form reports that the set is stale.
 */
#include "list/record_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "entry/entry_form.h"
#include "list/sort_by_field.h"
#include "platform/console.h"
#include "print/print_options.h"
#include "screen/help_viewer.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/key_order.h"
#include "store/record_store.h"
#include "store/store_file.h"

namespace filora {
namespace {

constexpr int kListHelpTopic = 3;
constexpr int kLongestListedNumber = 10;
constexpr int kNumberColumns = 11;
constexpr int kRuleLength = 75;
constexpr int kPageCounterColumn = 60;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kWhite = 15;
constexpr std::string_view kListKeys =
    "F1=Help PgDn  PgUp  F3  Enter  Escape  ALT-P=PRINT  Alt-S=sort";

struct ListScreen {
  uint8_t lineColor = 15;
  int listColumn = 25;
  int firstRow = 4;
  FileSlot slot = 0;
  int mode = 1;
  std::string title;
  // The displayList place of the page's first line; it is always 1 more than a multiple of 20 once
  // set through showPageOfPlace.
  int firstEntry = 1;
  int lineCount = 0;
  int currentLine = 1;
  int sortField = 1;
  // The field shown for the highlighted line; every redraw or highlight move sets it back to
  // sortField.
  int viewField = 1;
  uint8_t savedBackground = 0;
  std::array<std::string, kListPageLines + 1> lines{};  // [1..20]
};

int shownCount() {
  return std::clamp(ws().displayCount, 0, kMaxRecords);
}
int fieldTotal(FileSlot slot) {
  return store::definedFields(slot);
}
int currentPlace(const ListScreen& s) {
  return s.firstEntry + s.currentLine - 1;
}
int rowOf(const ListScreen& s, int line) {
  return s.firstRow + line - 1;
}

std::string padOrCut(std::string text) {
  // resize pads with blanks or cuts, so every line is exactly kListLineChars wide.
  text.resize(kListLineChars, ' ');
  return text;
}

std::string viewedValue(const std::string& value) {
  return padOrCut(value.empty() ? "(blank)" : value);
}

// Text that starts at column x and must not run past column 80 (a long
// title or name would otherwise wrap onto the rows below).
void writeClipped(int x, int y, const std::string& text) {
  // Example: x = 60 leaves 21 columns, and any x past 81 leaves none.
  const size_t room = static_cast<size_t>(std::max(0, platform::kScreenCols - x + 1));
  writeAt(x, y, std::string_view(text).substr(0, room));
}

void fillPage(ListScreen& s) {
  const Workspace& w = ws();
  const FieldSlice slice = fieldSlice(s.slot, s.sortField);
  // The data file is opened for each fill and closed again before returning.
  store::ScopedRecordFile data(dataFileName(s.slot), 1);
  store::requireOk(platform::openForReading(data.file));
  int k = 1;
  for (; k <= kListPageLines && s.firstEntry + k - 1 <= shownCount(); ++k)
    s.lines[k] = formatListLine(
        readFieldPrefix(data.file, s.slot, w.displayList[s.firstEntry + k - 1], slice));
  store::requireOk(platform::closeFile(data.file));
  s.lineCount = k - 1;
}

void clearRow(const ListScreen& s, int row) {
  setColors(s.lineColor, s.savedBackground);
  platform::gotoXY(1, row);
  platform::clearToLineEnd();
}

void drawLine(const ListScreen& s, int line, bool highlighted) {
  if (highlighted)
    setColors(0, 7);
  else
    setColors(s.lineColor, s.savedBackground);
  writeAt(s.listColumn, rowOf(s, line), s.lines[line]);
}

void putCursor(const ListScreen& s) {
  platform::gotoXY(s.listColumn, rowOf(s, s.currentLine));
}

// Row 3: the rule, the page counter and the sort field, in this order.
void drawPageBar(const ListScreen& s) {
  const Workspace& w = ws();
  setColors(w.textColor, w.backColor);
  writeAt(1, 3, std::string(kRuleLength, static_cast<char>(kBoxHorizontal)));
  const int page = (s.firstEntry - 1) / kListPageLines + 1;
  // Example: firstEntry 21 gives page 2, and 45 records give (44 / 20) + 1 = 3 pages.
  const int pages = (shownCount() - 1) / kListPageLines + 1;
  writeAt(kPageCounterColumn, 3,
          "[Pge " + std::to_string(page) + " of " + std::to_string(pages) + "]    ");
  // Written after the counter, so a long field name can overwrite the counter; the text is clipped
  // at column 80.
  writeClipped(2, 3, "Sorted by: " + w.db[s.slot].fieldDefs[s.sortField].name() + " ");
}

void drawHeader(const ListScreen& s) {
  const Workspace& w = ws();
  platform::wholeScreenWindow();
  setColors(w.textColor, w.backColor);
  platform::clearScreen();
  platform::setBackground(platform::isMonochrome() ? w.backColor : kCyan);
  writeClipped(1, 1, w.db[s.slot].fileTitle + ": " + std::string(kListKeys));
  setColors(w.textColor, w.backColor);
  writeClipped(1, 2, s.title);
}

// Fills the page that starts at firstEntry and shows it with `line`
// highlighted. wholeScreen redraws the header too; otherwise only the rows
// of the list are cleared.
void showPage(ListScreen& s, int line, bool wholeScreen) {
  s.viewField = s.sortField;
  if (wholeScreen) {
    drawHeader(s);
  } else {
    // A partial redraw clears only the rows from firstRow to the bottom of the screen, leaving the
    // header.
    for (int row = s.firstRow; row <= platform::kScreenRows; ++row) clearRow(s, row);
  }
  drawPageBar(s);
  fillPage(s);
  s.currentLine = std::clamp(line, 1, std::max(s.lineCount, 1));
  for (int k = 1; k <= s.lineCount; ++k) drawLine(s, k, k == s.currentLine);
}

void showPageOfPlace(ListScreen& s, int place, bool wholeScreen) {
  place = std::clamp(place, 1, shownCount());
  s.firstEntry = (place - 1) / kListPageLines * kListPageLines + 1;
  showPage(s, place - s.firstEntry + 1, wholeScreen);
}

void moveHighlight(ListScreen& s, int step) {
  const int target = s.currentLine + step;
  // The highlight does not wrap and does not turn pages, so Down on the last line does nothing.
  if (target < 1 || target > s.lineCount) return;
  // The whole row is cleared first, which also removes a field label written to the left of the
  // list.
  clearRow(s, rowOf(s, s.currentLine));
  drawLine(s, s.currentLine, false);
  s.currentLine = target;
  drawLine(s, s.currentLine, true);
  s.viewField = s.sortField;
}

void turnPage(ListScreen& s, int firstEntry, bool wholeScreen) {
  s.firstEntry = firstEntry;
  showPage(s, 1, wholeScreen);
}

// Left and Right: another field of the highlighted record, its name in
// parentheses ending two columns left of the list.
void viewField(ListScreen& s, int step) {
  const Workspace& w = ws();
  const int fields = std::max(fieldTotal(s.slot), 1);
  s.viewField += step;
  // The field number wraps around at both ends of the defined fields.
  if (s.viewField < 1) s.viewField = fields;
  if (s.viewField > fields) s.viewField = 1;

  std::string value;
  {
    store::ScopedRecordFile data(dataFileName(s.slot), 1);
    store::requireOk(platform::openForReading(data.file));
    value = readFieldPrefix(data.file, s.slot, w.displayList[currentPlace(s)],
                            fieldSlice(s.slot, s.viewField));
    store::requireOk(platform::closeFile(data.file));
  }

  const int row = rowOf(s, s.currentLine);
  setColors(kWhite, w.backColor);
  platform::gotoXY(1, row);
  platform::clearToLineEnd();
  // A name too long for the room left of the list is cut, keeping the
  // parentheses and the place where the label ends.
  const std::string name = w.db[s.slot].fieldDefs[s.viewField].name();
  // The label always ends at column listColumn - 2. With listColumn 25 it has 23 columns, so a
  // 30-character name is cut to 21 characters inside the parentheses.
  const int room = std::max(s.listColumn - 2, 0);
  std::string label = "(" + name + ")";
  if (static_cast<int>(label.size()) > room)
    label = room >= 2 ? "(" + name.substr(0, room - 2) + ")" : "";
  if (!label.empty()) writeAt(s.listColumn - 1 - static_cast<int>(label.size()), row, label);
  setColors(0, 7);
  writeAt(s.listColumn, row, viewedValue(value));
}

void showSearchFields(FileSlot slot) {
  const Workspace& w = ws();
  const int keptX = platform::whereX(), keptY = platform::whereY();
  saveScreen();
  drawBox(w.labelColor, 20, 10, 50, 23);
  writeAt(25, 10, " Search fields ");
  setColors(0, 7);
  platform::setWindow(21, 11, 49, 22);
  platform::clearScreen();
  platform::wholeScreenWindow();
  writeAt(25, 10, " Search fields ");
  // At most 10 search fields are shown, on rows 11..20 inside the frame.
  const int count = std::clamp(w.searchFieldCount, 0, 10);
  for (int i = 1; i <= count; ++i) {
    const int field = w.searchFields[i];
    const std::string name =
        field >= 1 && field <= fieldTotal(slot) ? w.db[slot].fieldDefs[field].name() : "";
    // Kept inside the frame.
    writeAt(22, 10 + i, (std::to_string(i) + "  " + name).substr(0, 28));
  }
  if (count == 0) writeAt(22, 14, "No search fields currently");
  writeAt(25, 22, "Press Enter to continue");
  // An extended key counts by its scan code, as the whole key read.
  for (;;) {
    const KeyPress key = readKeyPress();
    // Only Enter (13) or Escape (27) closes the box.
    if (key.code == 13 || key.code == 27) break;
  }
  restoreScreen();
  platform::gotoXY(keptX, keptY);
}

// Enter. Returns true when the entry form made the set stale.
bool openHighlighted(ListScreen& s, uint8_t& recordsChanged) {
  int pos = indexPositionOf(s.slot, currentPlace(s));
  // A place that has no valid index position is passed to store::badIndexPlace.
  if (pos < 1 || pos > store::indexedCount(s.slot)) store::badIndexPlace(s.slot, pos);
  recordsChanged = 0;
  RecordEntryForm(s.slot, s.mode, pos, recordsChanged, s.sortField);
  // A stale set makes the caller's loop stop instead of redrawing a list that is out of date.
  if (recordsChanged != 0) return true;
  // The form may have paged to another record of the set.
  int place = currentPlace(s);
  if (pos >= 1 && pos <= store::indexedCount(s.slot)) {
    const int found = listPositionOf(s.slot, pos);
    // If the record the form ended on is not in the list, the old place is kept.
    if (found >= 1 && found <= shownCount()) place = found;
  }
  // The whole screen is redrawn because the form has painted over it.
  showPageOfPlace(s, place, true);
  return false;
}

void sortList(ListScreen& s) {
  int chosen = 0;
  uint8_t sorted = 0;
  int place = currentPlace(s);
  sortRecordList(chosen, s.slot, sorted, place);
  // After Exit or Escape the page stays as it is, and the sort field stays the same.
  if (sorted == 0) return;
  s.sortField = chosen;
  showPageOfPlace(s, place, false);
}

}  // namespace

std::string formatListLine(const std::string& value) {
  std::string line = value.substr(0, kListLineChars);
  int32_t number = 0;
  // Whole numbers of up to 10 characters are right-aligned in 11 columns; for example "42" gets 9
  // leading blanks.
  if (line.size() <= kLongestListedNumber && parseWholeNumber(line, number))
    line.insert(0, kNumberColumns - line.size(), ' ');
  if (line.empty()) line = "(blank)";
  return padOrCut(line);
}

void openRecordList(uint8_t lineColor, uint8_t listColumn, int firstRow, uint8_t& recordsChanged,
                    FileSlot& slot, const std::string& title, int mode) {
  Workspace& w = ws();
  // The opening order is kept, and sortDisplayListByField restores it before each sort so that
  // ties keep it.
  w.savedDisplayList = w.displayList;
  recordsChanged = 0;
  // An empty set returns at once, with recordsChanged at 0.
  if (shownCount() < 1) return;  // nothing to show

  ListScreen s{.lineColor = lineColor,
               .listColumn = listColumn,
               .firstRow = firstRow,
               .slot = slot,
               .mode = mode,
               .title = title.substr(0, 255),
               .savedBackground = w.backColor};
  showPage(s, 1, true);
  putCursor(s);

  for (;;) {
    const KeyPress key = readKeyPress();
    if (!key.extended) {
      // Cleared on each plain key, so only an Enter that opens the form can report a stale set.
      recordsChanged = 0;
      if (key.code == 27) break;
      if (key.code == 13 && openHighlighted(s, recordsChanged)) break;
      continue;
    }
    const int count = shownCount();
    switch (key.code) {
      case scan::F1:
        showHelp(kListHelpTopic);
        break;
      case scan::F3:
        showSearchFields(s.slot);
        break;
      case scan::AltS:
        sortList(s);
        break;
      case scan::AltP:
        printingOptions(s.slot, s.sortField, s.title);
        break;
      case scan::Left:
        viewField(s, -1);
        break;
      case scan::Right:
        viewField(s, +1);
        break;
      case scan::PgDn:
        // Example: with 40 records and firstEntry 21, 41 > 40, so PgDn does nothing.
        if (s.firstEntry + kListPageLines <= count)
          turnPage(s, s.firstEntry + kListPageLines, false);
        break;
      case scan::PgUp:
        if (s.firstEntry - kListPageLines >= 1) turnPage(s, s.firstEntry - kListPageLines, false);
        break;
      case scan::CtrlPgDn:
        // Jumps to the first entry of the last page; 45 records give 41.
        turnPage(s, (count - 1) / kListPageLines * kListPageLines + 1, true);
        break;
      case scan::CtrlPgUp:
        turnPage(s, 1, true);
        break;
      case scan::Down:
      // End and Home move the highlight one line, just as Down and Up do.
      case scan::End:
        moveHighlight(s, +1);
        break;
      case scan::Up:
      case scan::Home:
        moveHighlight(s, -1);
        break;
      default:
        break;
    }
    putCursor(s);
  }
  // The slot is handed back to the caller's currentSlot.
  slot = s.slot;
}

}  // namespace filora
