/*
 * Supplies the dialog machinery shared by the define screens: the framed dialog window, single-key
 * and text questions, the hint pair at the foot of the screen, and the placement arithmetic. That
 * arithmetic turns a field's width and a layout-line counter s into label and value rows.
 * Questions are written at the cursor inside the window that drawDialogScreen sets. A caller draws
 * that screen first, then calls paintAnswered to repaint earlier rows before each question. The
 * counter s is passed by reference from question to question and grows by the rows each field
 * takes.
 */
#include "define/define_helpers.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "screen/field_editor.h"
#include "screen/help_viewer.h"
#include "screen/primitives.h"
#include "store/key_order.h"

namespace filora {
namespace {

// Definition records of a slot that may be read, whatever fieldCount holds.
int usableFieldCount(FileSlot slot) {
  // Negative counts read nothing, and counts above kMaxFields stop at the table's end.
  return std::clamp<int>(ws().db[slot].fieldCount, 0, kMaxFields);
}

// The hint rows take at most 79 characters so that nothing scrolls them.
std::string_view hintRow(std::string_view line) {
  // substr clamps its count, so shorter lines pass whole.
  return line.substr(0, 79);
}

// One extra row for each row boundary that a span of this many cells passes.
int extraRows(int cells) {
  // cells counts columns on the 80-column form: 81..160 adds one row, 161..240 two, more than 240
  // three. A 200-character value beside its name spans 218 cells and takes two extra rows.
  return (cells > 80) + (cells > 160) + (cells > 240);
}

void setTextColors() {
  setColors(ws().textColor, ws().backColor);
}

}  // namespace

void showHintLines(std::string_view first, std::string_view second) {
  // The caller's window, cursor and attribute are saved because the hint window replaces them.
  const platform::WindowRect keptWindow = platform::currentWindow();
  const int keptX = platform::whereX(), keptY = platform::whereY();
  const uint8_t keptAttr = platform::textAttr();

  // The two foot rows become the window, so clearScreen blanks only them.
  platform::setWindow(1, 24, 80, 25);
  setColors(0, 15);
  platform::clearScreen();
  platform::gotoXY(1, 1);
  platform::writeText(hintRow(first));
  platform::writeLineEnd();
  platform::writeText(hintRow(second));

  platform::setWindow(keptWindow.x1, keptWindow.y1, keptWindow.x2, keptWindow.y2);
  platform::gotoXY(keptX, keptY);
  platform::setTextAttr(keptAttr);
}

void paintAnswered() {
  const int cursorRow = platform::whereY();
  // With the cursor on the dialog's first row nothing above it has been answered, so nothing is
  // repainted.
  if (cursorRow <= 1) return;
  // setColors computes the answered attribute and it is read back; the caller's attribute is then
  // put back for the text still to come.
  const uint8_t keptAttr = platform::textAttr();
  setColors(ws().labelColor, ws().backColor);
  const uint8_t answered = platform::textAttr();
  platform::setTextAttr(keptAttr);

  // Dialog row r is screen row kDialogTop + r - 1. With the cursor on row 5, screen rows 6..10 are
  // repainted, never past row 19.
  const int lastRow = std::min(kDialogTop + cursorRow - 1, kDialogBottom);
  uint8_t* cells = platform::cellMemory();
  // Each screen cell is two bytes, the character and then its attribute, so a row is 160 bytes.
  // Only the attribute byte is written.
  for (int y = kDialogTop; y <= lastRow; ++y)
    for (int x = kDialogLeft; x <= kDialogRight; ++x)
      cells[(y - 1) * 160 + (x - 1) * 2 + 1] = answered;
}

bool isContinuationName(std::string_view name) {
  // The name is folded first, so "Same" and "SAME" also mark a continuation.
  return foldLower(name) == "same";
}

int countSearchFields(FileSlot slot) {
  int count = 0;
  // Any nonzero flag counts here, while chooseSearchFields counts only flags equal to 1.
  for (int i = 1; i <= usableFieldCount(slot); ++i) {
    const FieldDef& f = ws().db[slot].fieldDefs[i];
    if (f.searchField != 0 && !isContinuationName(f.name())) ++count;
  }
  return std::min(count, 255);
}

int linesUsed(FileSlot slot) {
  // The last field's end decides the lines; with fieldCount 0 this reads entry 0, the file entry.
  const FieldDef& last = ws().db[slot].fieldDefs[usableFieldCount(slot)];
  // 16-bit arithmetic, as the layout was always measured.
  const auto span = static_cast<int16_t>(last.valueColumn + last.width - 2);
  // Value row less 2, plus the rows the span wraps. With valueRow 10, valueColumn 19 and width 70,
  // the span is 87, 87 / 80 = 1, so 10 + 1 - 2 = 9 lines.
  return static_cast<int16_t>(last.valueRow + span / 80 - 2);
}

void drawDialogScreen(std::string_view heading, std::string_view fileLine) {
  Workspace& w = ws();
  platform::wholeScreenWindow();
  setTextColors();
  platform::clearScreen();
  writeAt(20, 2, heading);
  writeAt(20, 4, fileLine);
  // Frame colour 11 from (10,5) to (70,20); the dialog window below sits one cell inside it.
  drawBox(11, 10, 5, 70, 20);
  platform::setWindow(kDialogLeft, kDialogTop, kDialogRight, kDialogBottom);
  setColors(w.textColor, w.backColor);
  platform::clearScreen();
  platform::writeLineEnd();
}

char askKey(std::string_view letters, int helpTopic) {
  for (;;) {
    const KeyPress key = readKeyPress();
    // F1 asks for help; any other scan code counts as the character it equals.
    if (key.isScan(scan::F1)) {
      // Topics above 30 belong to the define help file and are renumbered from 1, so 33 shows its
      // topic 3.
      if (helpTopic > 30)
        showDefineHelp(helpTopic - 30);
      else
        showHelp(helpTopic);
      continue;
    }
    char c = static_cast<char>(key.code);
    // Lower-case letters are raised by 32 so 'y' answers as 'Y'; a code of 0 never matches.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != 0 && letters.find(c) != std::string_view::npos) return c;
  }
}

void waitForAnyKey() {
  readKeyPress();
}

std::string askText(int x, int y, int maxLength, int helpTopic) {
  Workspace& w = ws();
  platform::gotoXY(x, y);
  platform::setTextAttr(kBarAttr);
  platform::writeText(std::string(static_cast<size_t>(maxLength), ' '));
  platform::gotoXY(x, y);
  std::string answer;
  uint8_t exitCode = 0;
  // Editing starts empty at position 0. The exit code is not read, so the result is whatever text
  // editField leaves.
  editField(answer, 0, maxLength, w.insertMode, true, exitCode, helpTopic);
  // The bar's attribute is replaced so later dialog text is not written in it.
  setTextColors();
  trimBlanks(answer);
  return answer;
}

int askFieldWidth(int row, int lo, int hi) {
  // Three input cells only when hi reaches 100: 1..255 allows three digits, and 1..50 allows two.
  const int digits = hi >= 100 ? 3 : 2;
  const std::string question =
      "Field Length:    (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  for (;;) {
    platform::gotoXY(1, row);
    paintAnswered();
    platform::clearToLineEnd();
    showHintLines(kHintLength1, kHintLength2);
    platform::writeText(question);
    const std::string answer = askText(15, row, digits, 33);
    // 0 tells the caller that no width was given.
    if (answer.empty()) return 0;
    // Any whole number counts, a signed or a "$" hexadecimal one too, as in
    // the other numeric answers of the define screens.
    int32_t width = 0;
    if (!parseWholeNumber(answer, width)) continue;
    // Numbers outside lo..hi re-ask; 300 with hi 255 loops.
    if (width >= lo && width <= hi) return width;
  }
}

void placeField(FieldDef& field, int& s, bool sameLine) {
  field.labelColumn = 1;
  // Layout line s is form row s + 3, and the label starts there at column 1.
  field.labelRow = static_cast<uint8_t>(s + 3);
  if (sameLine) {
    // The value starts at column 19 beside the label, so the wrap is counted on width + 18.
    field.valueColumn = 19;
    field.valueRow = static_cast<uint8_t>(s + 3);
    s += 1 + extraRows(field.width + 18);
  } else {
    // The value goes a row below its label at column 1, and the field takes two lines plus its
    // wraps: width 100 at s = 5 puts the label on row 8, the value on row 9, and s becomes 8.
    field.valueColumn = 1;
    field.valueRow = static_cast<uint8_t>(s + 4);
    s += 2 + extraRows(field.width);
  }
}

void placeContinuation(FieldDef& field, const FieldDef& previous, int& s) {
  // Width, flags and columns come from the previous field; only the name and the rows differ.
  field = previous;
  field.setName("same");
  if (previous.labelRow != previous.valueRow) {
    // Keeps the label row 3 above the value row, as the insert command expects.
    field.labelRow = static_cast<uint8_t>(s);
    field.valueRow = static_cast<uint8_t>(s + 3);
    // Only the value rows are counted here, since no separate label line is shown.
    s += 1 + extraRows(field.width);
  } else {
    // The previous value sat beside its label, so the continuation stays on one row and counts its
    // wrap from width + 18.
    field.labelRow = static_cast<uint8_t>(s + 3);
    field.valueRow = static_cast<uint8_t>(s + 3);
    s += 1 + extraRows(field.width + 18);
  }
}

void askPlacement(FieldDef& field, int& s) {
  platform::gotoXY(1, 7);
  paintAnswered();
  showHintLines(kHintSameLine1, kHintSameLine2);
  platform::writeText("Field on same line?  <Y>es   <N>o");
  const char answer = askKey("YN", 38);
  // The answer is echoed at column 40 of row 7, the question's row.
  writeAt(40, 7, std::string(1, answer));
  platform::writeLineEnd();
  placeField(field, s, answer == 'Y');
}

void askSearchField(FieldDef& field, int& runningCount) {
  paintAnswered();
  showHintLines(kHintSearch1, kHintSearch2);
  const int row = platform::whereY();
  platform::writeText("Search on this Field?: <Y>es  <N>o");
  const char answer = askKey("YN", 39);
  // exactMatch is cleared whatever the answer.
  field.exactMatch = 0;
  // runningCount holds the flags already set in this file, so the eleventh Y is turned into N.
  if (answer == 'Y' && runningCount >= kMaxSearchFields) {
    showHintLines(kHintSearchLimit1, kHintSearchLimit2);
    platform::writeLineEnd();
    writeLine("Only 10 search fields allowed");
    platform::writeText("press any key..");
    waitForAnyKey();
    // The forced N is not echoed; the limit text stands in its place.
    field.searchField = 0;
    return;
  }
  field.searchField = answer == 'Y' ? 1 : 0;
  if (answer == 'Y') ++runningCount;
  writeAt(40, row, std::string(1, answer));
}

}  // namespace filora
