/*
 * Implements the define commands that change a slot's record layout: rename, insert, lengthen,
 * shorten and delete a field. Each command picks a field with chooseField and asks its questions.
 * The restructure helpers then rewrite the data into a ChangeSet on the slot's journal. Only when
 * they report ok does the command update fieldDefs, shift the rows of later fields and recompute
 * recordLength. The definition is then saved into the same change set and committed with
 * commitOrExit; rename alone saves directly.
 */
#include "define/field_commands.h"

#include <algorithm>
#include <string>

#include "define/define_helpers.h"
#include "define/field_chooser.h"
#include "define/restructure.h"
#include "platform/console.h"
#include "screen/confirm_box.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/key_order.h"
#include "store/record_store.h"

namespace filora {
namespace {

int fieldCountOf(FileSlot slot) {
  return std::clamp<int>(ws().db[slot].fieldCount, 0, kMaxFields);
}

std::string fileLine(FileSlot slot) {
  // Entry 0 of fieldDefs holds the file's name.
  return "File: " + ws().db[slot].fieldDefs[0].name();
}

// The black-on-light-grey panel of columns 1..30, rows 10..15.
void drawPanel() {
  platform::setWindow(1, 10, 30, 15);
  setColors(0, 15);
  platform::clearScreen();
  platform::wholeScreenWindow();
}

// A white-on-black bar at (1, row) and the field editor on it in plain mode.
std::string askOnBar(int row, int cells, std::string initial, int helpTopic) {
  Workspace& w = ws();
  setColors(15, 0);
  writeAt(1, row, std::string(static_cast<size_t>(cells), ' '));
  platform::gotoXY(1, row);
  // The starting text is cut to the bar, and editing begins at its end.
  initial.resize(std::min(initial.size(), static_cast<size_t>(cells)));
  uint8_t exitCode = 0;
  const int length = static_cast<int>(initial.size());
  editField(initial, length, cells, w.insertMode, true, exitCode, helpTopic);
  setColors(0, 15);
  return initial;
}

// Rows of fields from..fieldCount move by delta on the entry form.
void moveFields(FileSlot slot, int from, int delta) {
  // Entry 0 is never moved; the rows are computed in int and stored back as bytes.
  for (int j = std::max(from, 1); j <= fieldCountOf(slot); ++j) {
    FieldDef& f = ws().db[slot].fieldDefs[j];
    f.labelRow = static_cast<uint8_t>(f.labelRow + delta);
    f.valueRow = static_cast<uint8_t>(f.valueRow + delta);
  }
}

// Asks for a new width on the panel until the answer is usable. Returns 0
// when the command should leave without change.
enum class WidthChange { Longer, Shorter };
int askNewWidth(const FieldDef& field, WidthChange change) {
  const int old = field.width;
  const int c = field.valueColumn;
  // The end column is taken modulo 80, with 0 shown as 80: width 62 at column 19 ends at 80.
  const int endColumn = (old + c - 1) % 80;
  const std::string range = change == WidthChange::Longer
                                ? "(" + std::to_string(old) + " to 255)"
                                : "(1 to " + std::to_string(old - 1) + ")";
  const int helpTopic = change == WidthChange::Longer ? 18 : 19;
  drawPanel();
  for (;;) {
    setColors(0, 15);
    platform::gotoXY(1, 10);
    writeLine("old length: " + std::to_string(old));
    writeLine("old length ends at column: " + std::to_string(endColumn == 0 ? 80 : endColumn));
    writeLine("Enter new length: " + range);
    // Three cells are enough for 255.
    std::string answer = askOnBar(13, 3, "", helpTopic);
    trimBlanks(answer);
    if (answer.empty()) return 0;
    int32_t value = 0;
    // A non-number or a value above 255 asks again.
    if (!parseWholeNumber(answer, value) || value > 255) continue;
    if (change == WidthChange::Shorter && value < 1) continue;
    // An answer that does not change the width in the asked direction leaves the command: with old
    // 20, Longer returns 0 for 15 or 20, and Shorter returns 0 for 20 or more.
    if (change == WidthChange::Longer ? value <= old : value >= old) return 0;
    return value;
  }
}

// The new-field dialog of Insert Field; false when it ends without a field.
bool askNewField(FileSlot slot, int k, FieldDef& field) {
  Workspace& w = ws();
  const FieldDef& before = w.db[slot].fieldDefs[k];
  int startRow = before.labelRow;
  // When the displaced field is a continuation whose value lies three rows under its label, the
  // new field starts at that value row. The name is compared exactly here.
  if (before.name() == "same" && before.valueRow == before.labelRow + 3) startRow += 3;
  // s counts layout lines, which are form rows less 3; placeField adds the 3 back.
  int s = startRow - 3;
  int runningCount = countSearchFields(slot);
  field = FieldDef{};

  std::string name;
  for (;;) {
    platform::clearScreen();
    for (int i = 0; i < 3; ++i) platform::writeLineEnd();
    paintAnswered();
    showHintLines(kHintNextName1, kHintNextName2);
    platform::writeText("Field Name: ");
    // A continuation copies field k - 1, so before field 1 it would copy the file entry and before
    // field 2 the key field. Both are refused, and the name is asked again.
    if (k <= 2) writeAt(13, 3, "Cannot use \"same\" in field " + std::to_string(k));
    name = askText(13, 4, 16, 32);
    if (name.empty()) return false;
    if (!(isContinuationName(name) && k <= 2)) break;
  }
  writeAt(1, 1, "Lines left: " + std::to_string(kLayoutLines - s));
  platform::gotoXY(1, 5);

  if (isContinuationName(name)) {
    placeContinuation(field, w.db[slot].fieldDefs[k - 1], s);
  } else {
    field.setName(name);
    // Continuations skip the width, placement and search questions because they copy all of these.
    const int width = askFieldWidth(6, 1, 255);
    if (width == 0) return false;
    field.width = static_cast<uint16_t>(width);
    askPlacement(field, s);
    askSearchField(field, runningCount);
  }
  platform::writeLineEnd();
  return true;
}

}  // namespace

int lastLineOfField(FileSlot slot, int k) {
  const int n = fieldCountOf(slot);
  // Only a non-continuation owns the continuations right after it: with fields 4 and 5 named
  // "same" and 6 not, k = 3 gives 5. A continuation or an out-of-range k returns k itself.
  if (k < 1 || k > n || isContinuationName(ws().db[slot].fieldDefs[k].name())) return k;
  int last = k;
  while (last < n && isContinuationName(ws().db[slot].fieldDefs[last + 1].name())) ++last;
  return last;
}

int linesTaken(const FieldDef& field) {
  // Value below its label: width 100 gives 99 / 80 + 2 = 3 lines. Otherwise the value shares the
  // label's row: column 19 and width 70 give 87 / 80 + 1 = 2.
  if (field.labelRow != field.valueRow && field.name() != "same") return (field.width - 1) / 80 + 2;
  return (field.valueColumn + field.width - 2) / 80 + 1;
}

void renameField(FileSlot slot) {
  Workspace& w = ws();
  const FieldListText text = FieldListText{"Filora!        TITLE CHANGE    (F1=Help)",
                                           {fileLine(slot), "Choose field title to change"}};
  bool changed = false;
  int choice = 1;
  for (;;) {
    const int k = chooseField(slot, text, true, 12, choice);
    if (k == 0) break;
    FieldDef& field = w.db[slot].fieldDefs[k];
    drawPanel();
    for (;;) {
      setColors(0, 15);
      writeAt(1, 10, "old title: " + field.name());
      writeAt(1, 11, "Enter new title: ");
      // The editor starts on the old name, so Enter alone keeps it.
      const std::string answer = askOnBar(13, 16, field.name(), 12);
      std::string trimmed = answer;
      trimBlanks(trimmed);
      // The trimmed word "same" would turn the field into a continuation, so the title is asked
      // again.
      if (trimmed == "same") {
        showMessage("cannot change to \"same\"");
        continue;
      }
      if (!trimmed.empty()) {
        // A blank answer keeps the old title.
        field.setName(answer);
        changed = true;
      }
      break;
    }
  }
  // The definition is saved once after every rename in the session.
  if (changed) saveDefinition(slot);
}

void insertField(FileSlot slot) {
  Workspace& w = ws();
  int choice = 1;
  const int k = chooseField(slot,
                            FieldListText{"Filora!       INSERT FIELD         (F1=Help)",
                                          {fileLine(slot), "Choose field to Insert Before"}},
                            false, 14, choice);
  if (k == 0) return;
  drawDialogScreen("Filora!       INSERT FIELD         (F1 = Help)",
                   "For file " + w.db[slot].fileTitle);
  FieldDef field;
  if (!askNewField(slot, k, field)) {
    platform::wholeScreenWindow();
    return;
  }

  // The rows the new field takes are also the shift for every field after it.
  const int rows = linesTaken(field);
  // The definition table has room for 23 fields, whatever the lines say.
  if (linesUsed(slot) + rows >= kLayoutLines || fieldCountOf(slot) >= kMaxFields) {
    showMessage("No space in Record");
    return;
  }
  // "PLEASE WAIT" stands in the dialog, as in Add Field.
  bool ok = false;
  // The data is rewritten first, into the slot's journal change set; the definition joins the same
  // set below.
  store::ChangeSet changes(store::journalFileName(slot));
  insertFieldInData(slot, k, field, ok, &changes);
  platform::wholeScreenWindow();
  if (!ok) return;
  // fieldCountOf still gives the old count here, so n is the new one.
  const int n = fieldCountOf(slot) + 1;
  w.db[slot].fieldCount = static_cast<int16_t>(n);
  // Entries move up one, starting from the top, so none is overwritten before it is copied: with n
  // = 6 and k = 3 the copies are 5→6, 4→5, 3→4.
  for (int j = n; j >= k + 1; --j) w.db[slot].fieldDefs[j] = w.db[slot].fieldDefs[j - 1];
  // The entries from k + 1 on are the old field k and everything after it.
  moveFields(slot, k + 1, rows);
  w.db[slot].fieldDefs[k] = field;
  w.db[slot].recordLength = computeRecordLength(slot);
  // Nothing is committed when the definition cannot be saved.
  if (saveDefinition(slot, &changes)) commitOrExit(slot, changes);
}

void lengthenField(FileSlot slot) {
  Workspace& w = ws();
  int choice = 1;
  const int k = chooseField(slot,
                            FieldListText{"Filora!        LONGER FIELD        (F1=Help)",
                                          {fileLine(slot), "Choose field to make longer"}},
                            false, 18, choice);
  if (k == 0) return;
  FieldDef& field = w.db[slot].fieldDefs[k];
  if (field.width >= 255) {
    showMessage("Field already 255 chars.");
    return;
  }
  const int old = field.width, c = field.valueColumn;
  const int width = askNewWidth(field, WidthChange::Longer);
  if (width == 0) return;
  // The extra rows are the difference in wrapped rows of the value's span: at column 19, widening
  // from 60 to 100 gives 117 / 80 - 77 / 80 = 1 - 0 = 1.
  const int extra = (c + width - 2) / 80 - (old + c - 2) / 80;
  // The layout may grow to exactly kLayoutLines lines.
  if (linesUsed(slot) + extra > kLayoutLines) {
    showMessage("Record too large");
    return;
  }
  bool ok = false;
  store::ChangeSet changes(store::journalFileName(slot));
  lengthenFieldInData(slot, k, width, ok, &changes);
  if (!ok) return;
  w.db[slot].fieldDefs[k].width = static_cast<uint16_t>(width);
  moveFields(slot, k + 1, extra);
  w.db[slot].recordLength = computeRecordLength(slot);
  if (saveDefinition(slot, &changes)) commitOrExit(slot, changes);
}

void shortenField(FileSlot slot) {
  Workspace& w = ws();
  int choice = 1;
  const int k = chooseField(slot,
                            FieldListText{"Filora!      SHORTER FIELD        (F1=Help)",
                                          {fileLine(slot), "Warning:Leads to loss of data!",
                                           "Choose field to make SHORTER"}},
                            false, 19, choice);
  if (k == 0) return;
  FieldDef& field = w.db[slot].fieldDefs[k];
  if (field.width <= 1) {
    showMessage("Field only has 1 char.");
    return;
  }
  const int old = field.width, c = field.valueColumn;
  const int width = askNewWidth(field, WidthChange::Shorter);
  if (width == 0) return;
  // The confirmation comes after the width, since data past the new width is lost.
  const bool yes = askYesNo("Make Field Shorter?", 19);
  setCursor(false);
  if (!yes) return;
  // Computed like extra in lengthenField: at column 19, narrowing from 100 to 60 frees 1 row.
  const int fewer = (old + c - 2) / 80 - (c + width - 2) / 80;
  bool ok = false;
  store::ChangeSet changes(store::journalFileName(slot));
  shortenFieldInData(slot, k, width, ok, &changes);
  if (!ok) return;
  w.db[slot].fieldDefs[k].width = static_cast<uint16_t>(width);
  moveFields(slot, k + 1, -fewer);
  w.db[slot].recordLength = computeRecordLength(slot);
  if (saveDefinition(slot, &changes)) commitOrExit(slot, changes);
}

void deleteField(FileSlot slot) {
  Workspace& w = ws();
  int choice = 1;
  const int k =
      chooseField(slot,
                  FieldListText{"Filora!         DELETE FIELD       (F1=Help)",
                                {"WARNING", "_______", "DELETE FIELD will cause",
                                 "any data in the field", "to be lost", "", fileLine(slot),
                                 "Choose field to Delete", "  or Escape to exit"}},
                  false, 15, choice);
  if (k == 0) return;
  const bool yes = askYesNo("DELETE FIELD?", 15);
  setCursor(false);
  if (!yes) return;
  const int n = fieldCountOf(slot);
  // The continuations after field k go together with it.
  const int last = lastLineOfField(slot, k);
  // Field 1 is never a continuation: a key field whose every other field
  // continues it cannot go.
  if (k == 1 && last == n) return;
  bool ok = false;
  store::ChangeSet changes(store::journalFileName(slot));
  deleteFieldsFromData(slot, k, last, ok, &changes);
  if (!ok) return;
  int rows = 0;
  // The rows are summed before the entries shift over them.
  for (int j = k; j <= last; ++j) rows += linesTaken(w.db[slot].fieldDefs[j]);
  const int gone = last - k + 1;
  // Entries after last move down by gone: with n = 8, k = 3 and last = 4 the copies are 5→3
  // through 8→6.
  for (int j = k; j + gone <= n; ++j) w.db[slot].fieldDefs[j] = w.db[slot].fieldDefs[j + gone];
  w.db[slot].fieldCount = static_cast<int16_t>(n - gone);
  // Entry k is now the first field after the deleted ones, so the upward shift starts there.
  moveFields(slot, k, -rows);
  w.db[slot].recordLength = computeRecordLength(slot);
  if (!saveDefinition(slot, &changes)) return;
  // A new first field is a new key: the index follows it, in the same commit.
  if (k == 1) {
    uint8_t recordsChanged = 0;
    // The sort writes into the same change set, so the index and the definition are committed
    // together.
    sortIndexByKey(slot, recordsChanged, changes);
  }
  commitOrExit(slot, changes);
}

}  // namespace filora
