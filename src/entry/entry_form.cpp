/*
 * Runs the record entry form. drawForm paints the title, the key line and the field labels.
 * RecordEntryForm then empties or loads the record and edits one field at a time with editField,
 * writing every value again before each edit. The exit code of each edit picks the next step:
 * moving between fields with wrap-around, storing, deleting, leaving, or paging to the
 * neighbouring record of displayList. Storing runs inside one store::ChangeSet, so the record, its
 * comment page and any re-sort of the index are committed together. listPositionOf and
 * indexPositionOf translate between index positions and displayList places, which both paging and
 * the record list rely on.
 */
#include "entry/entry_form.h"

#include <algorithm>
#include <string>

#include "comments/comment_pages.h"
#include "platform/console.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/key_order.h"
#include "store/record_store.h"

namespace filora {
namespace {

constexpr int kHelpTopic = 5;
constexpr uint8_t kHorizontalLine = 196;

// Sets the attribute of `count` cells from (x, y) on, wrapping at column 80.
void paintCells(int x, int y, int count, uint8_t attr) {
  // Only the second byte of each cell's two-byte pair (offset * 2 + 1) changes, so the characters
  // stay. Example: (1, 2) on an 80-column screen is cell 80, whose attribute byte is 161.
  uint8_t* cells = platform::cellMemory();
  for (int i = 0; i < count; ++i) {
    const int offset = (x - 1 + i) + (y - 1) * platform::kScreenCols;
    // Stops at the last cell of the screen instead of writing past it; a run that goes past column
    // 80 carries on at the start of the next row.
    if (offset < 0 || offset >= platform::kScreenCols * platform::kScreenRows) break;
    cells[offset * 2 + 1] = attr;
  }
}

void drawForm(FileSlot slot, int mode) {
  Workspace& w = ws();
  platform::wholeScreenWindow();
  setColors(w.lineColor, w.backColor);
  platform::clearScreen();
  platform::gotoXY(1, 1);
  platform::writeText("Filora!  " + w.db[slot].fileTitle + ":");
  // On a monochrome display the key line keeps the normal background; otherwise it gets background
  // 3.
  setColors(w.textColor, platform::isMonochrome() ? w.backColor : 3);
  // Add mode only ends the title line; the other modes show the Home and End paging keys, which
  // only they honour.
  if (mode == kAddMode)
    platform::writeLineEnd();
  else
    platform::writeText("                    Home = last record   End = Next record ");
  writeLine("F1 Help     F10 Accept     Escape     F6 Delete   ");
  writeAt(51, 2, "  PgDn= comments  ALT-P= PRINT");

  setColors(w.lineColor, w.backColor);
  writeAt(1, 3, std::string(80, static_cast<char>(kHorizontalLine)));
  writeAt(30, 3, "[ F10 to Accept ]");

  setColors(w.labelColor, w.backColor);
  for (int i = 1; i <= w.db[slot].fieldCount; ++i) {
    const FieldDef& f = w.db[slot].fieldDefs[i];
    const std::string name = f.name();
    // Fields named exactly "same" get no label, but writeValues still writes their values.
    if (name == "same") continue;
    // Labels are right-aligned in 16 columns before ": "; for example "Name" gets 12 blanks, and a
    // name of 16 or more characters gets none.
    const size_t pad = name.size() < 16 ? 16 - name.size() : 0;
    writeAt(f.labelColumn, f.labelRow, std::string(pad, ' ') + name + ": ");
  }
}

void writeValues(FileSlot slot, int mode) {
  Workspace& w = ws();
  for (int i = 1; i <= w.db[slot].fieldCount; ++i) {
    const FieldDef& f = w.db[slot].fieldDefs[i];
    platform::gotoXY(f.valueColumn, f.valueRow);
    // Search-edit mode writes each value with its search terms marked; the other modes write plain
    // text.
    if (mode == kSearchEditMode) {
      showFieldWithHighlights(slot, i);
    } else {
      setColors(w.textColor, w.backColor);
      platform::writeText(w.db[slot].fieldValues[i]);
    }
  }
}

void emptyRecord(FileSlot slot) {
  Workspace& w = ws();
  for (int i = 1; i <= w.db[slot].fieldCount; ++i) w.db[slot].fieldValues[i].clear();
  // Each comment line begins with its length byte, so zeroing that byte empties the line.
  for (auto& line : w.commentBuffer.lines) line[0] = 0;
}

}  // namespace

void showFieldWithHighlights(FileSlot slot, int field) {
  Workspace& w = ws();
  const std::string& text = w.db[slot].fieldValues[field];
  const platform::WindowRect win = platform::currentWindow();
  // whereX and whereY are relative to the current window, so they are turned into screen
  // coordinates for paintCells.
  const int startX = win.x1 + platform::whereX() - 1, startY = win.y1 + platform::whereY() - 1;
  setColors(w.textColor, w.backColor);
  platform::writeText(text);
  // Terms are matched against the lower-cased text, and only the first occurrence of each term is
  // marked.
  const std::string folded = foldLower(text);
  // Only letters 'b' up to lastTermLetter are used, and never past 'z'; letter c uses
  // searchTerms[c - 'a'].
  for (char letter = 'b'; letter <= w.lastTermLetter && letter <= 'z'; ++letter) {
    const std::string& term = w.searchTerms[letter - 'a'];
    if (term.empty()) continue;
    const size_t at = folded.find(term);
    if (at == std::string::npos) continue;
    const int count = static_cast<int>(std::min(term.size(), text.size() - at));
    paintCells(startX + static_cast<int>(at), startY, count, kBarAttr);
  }
}

int listPositionOf(FileSlot slot, int pos) {
  const Workspace& w = ws();
  int found = 0;
  // The count is clamped so that a bad displayCount cannot read past the list. The loop does not
  // stop at a match, so the last match wins, and 0 means the record is not listed.
  const int n = std::clamp(w.displayCount, 0, kMaxRecords);
  for (int j = 1; j <= n; ++j)
    if (w.displayList[j] == w.db[slot].recordIndex[pos]) found = j;
  return found;
}

int indexPositionOf(FileSlot slot, int j) {
  const Workspace& w = ws();
  int found = 0;
  // Same scan in the other direction, clamped to kMaxRecords; 0 means none.
  const int n = std::clamp<int>(w.db[slot].recordCount, 0, kMaxRecords);
  for (int i = 1; i <= n; ++i)
    if (w.db[slot].recordIndex[i] == w.displayList[j]) found = i;
  return found;
}

void RecordEntryForm(FileSlot& slot, int mode, int& pos, uint8_t& recordsChanged, int startField) {
  Workspace& w = ws();
  // At least one field is assumed, so the wrap-around below always lands on a real field.
  const int fieldCount = std::clamp<int>(w.db[slot].fieldCount, 1, kMaxFields);
  for (;;) {
    drawForm(slot, mode);
    if (mode == kAddMode)
      emptyRecord(slot);
    else
      loadRecord(slot, pos);
    // The key (field 1) as loaded; after Accept it is compared with the new key to decide whether
    // the index must be re-sorted.
    const std::string savedKey = w.db[slot].fieldValues[1];
    int field = std::clamp(startField, 1, fieldCount);
    uint8_t exitCode = 0;
    bool done = false;

    for (;;) {
      const FieldDef& f = w.db[slot].fieldDefs[field];
      // The edit works on a copy, which is stored back only after trailing blanks are trimmed.
      std::string buffer = w.db[slot].fieldValues[field];
      writeValues(slot, mode);
      paintCells(f.valueColumn, f.valueRow, f.width, kBarAttr);
      setColors(0, 7);
      platform::gotoXY(f.valueColumn, f.valueRow);
      // The callback given to editField opens the comment pages for the key that field 1 holds at
      // that moment.
      editField(buffer, static_cast<int>(buffer.size()), f.width, w.insertMode, false, exitCode,
                kHelpTopic, [&] { editComments(slot, w.db[slot].fieldValues[1]); });
      trimBlanks(buffer);
      w.db[slot].fieldValues[field] = buffer;

      // The unhighlighted attribute: the low three bits of the background in the high nibble and
      // the text colour below them. For example, back 9 and text 15 give 1 * 16 + 15 = 31.
      const uint8_t normal = static_cast<uint8_t>((w.backColor & 7) * 16 + w.textColor);
      switch (exitCode) {
        case exitcode::Accept:
          // Accept with an empty key stores nothing and stays on the same field.
          if (w.db[slot].fieldValues[1].empty()) {
            showMessage("First field must have data");
            break;
          }
          setColors(w.textColor + 128, w.backColor);
          writeAt(30, 2, "PLEASE WAIT");
          if (mode == kAddMode) pos = w.db[slot].recordCount;
          {
            // The record, its comment page and the re-sorted index are one
            // change on disk.
            store::ChangeSet changes(store::journalFileName(slot));
            saveRecord(slot, mode, pos, changes);
            recordsChanged = 0;
            // The comparison ignores case, so changing only the case of the key does not re-sort
            // the index.
            if (foldLower(w.db[slot].fieldValues[1]) != foldLower(savedKey))
              sortIndexByKey(slot, recordsChanged, changes);
            commitOrExit(slot, changes);
          }
          done = true;
          // Set after the store step, so an added record always marks the caller's list stale,
          // even though recordsChanged was reset to 0 above.
          if (mode == kAddMode) recordsChanged = 1;
          break;
        case exitcode::Previous:
          paintCells(f.valueColumn, f.valueRow, f.width, normal);
          // Moving back from field 1 wraps to the last field, and moving on from the last field
          // wraps to field 1.
          field = field > 1 ? field - 1 : fieldCount;
          break;
        case exitcode::Next:
          paintCells(f.valueColumn, f.valueRow, f.width, normal);
          field = field < fieldCount ? field + 1 : 1;
          break;
        case exitcode::Leave:
          done = true;
          break;
        case exitcode::Delete:
          done = true;
          // In add mode Delete just leaves, and the store is not touched.
          if (mode != kAddMode) {
            recordsChanged = 1;
            deleteRecord(slot, pos);
          }
          break;
        default:
          break;
      }
      if (done) return;
      // In add mode the paging codes fall through the switch, and editing goes on.
      if (mode != kAddMode &&
          (exitCode == exitcode::PrevRecord || exitCode == exitcode::NextRecord))
        break;
    }

    // Home and End page along the list; the record is read anew either way.
    int j = listPositionOf(slot, pos);
    // Paging stops at either end of displayList. If the record is not listed, j is 0 and pos
    // stays, so the same record is loaded again.
    if (exitCode == exitcode::PrevRecord && j > 1) --j;
    if (exitCode == exitcode::NextRecord && j < w.displayCount) ++j;
    if (j >= 1) {
      const int next = indexPositionOf(slot, j);
      if (next >= 1) pos = next;
    }
  }
}

}  // namespace filora
