/*
 * Edits one text held in a buffer whose characters sit at indexes 1..255, mapping each index to a
 * screen cell by folding its column into the current window's width. editLine loads and draws the
 * text, then loops over key presses. Typing, cursor and word moves, Del, Backspace and Ins go to
 * LineEditor, while EditorBehaviour decides which keys leave and with which exit code. The field
 * and comment editors differ only in that table. On leaving, the buffer's first length characters
 * go back into the caller's text.
 */
#include "screen/field_editor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "screen/confirm_box.h"
#include "screen/help_viewer.h"
#include "screen/primitives.h"
#include "screen/screen_print.h"

namespace filora {
namespace {

// A key that leaves the line in navigation mode, with its exit code.
struct LeavingKey {
  uint8_t scan;
  uint8_t exitCode;
};

// How one caller's line editor differs from the others; the editing itself
// is shared.
struct EditorBehaviour {
  bool startsFresh;    // the first printable key replaces the whole text
  bool escapeLeaves;   // Esc leaves with code 2
  bool entryFormKeys;  // F6 delete, PgDn comment pages, Alt-P screen print
  std::span<const LeavingKey> leavingKeys;
};

// Each code is the exitcode constant for its key: Up Previous, Down Next, F8 Leave, Home
// PrevRecord, End NextRecord, F10 Accept.
constexpr LeavingKey kFieldLeavingKeys[] = {
    {scan::Up, 0}, {scan::Down, 1}, {scan::F8, 2}, {scan::Home, 3}, {scan::End, 4}, {scan::F10, 5},
};
// PgDn leaves here with 4, and this behaviour has entryFormKeys off, so a comment line never calls
// onPageDown.
constexpr LeavingKey kCommentLeavingKeys[] = {
    {scan::Up, 0},   {scan::Down, 1}, {scan::PgUp, 3},
    {scan::PgDn, 4}, {scan::AltY, 5}, {scan::AltN, 6},
};

constexpr EditorBehaviour kFieldBehaviour{true, true, true, kFieldLeavingKeys};
constexpr EditorBehaviour kCommentBehaviour{false, false, false, kCommentLeavingKeys};

constexpr int kMaxText = 255;
constexpr int kCommentHelpTopic = 6;
constexpr int kDeleteHelpTopic = 5;
constexpr int kBellHz = 800;

// What a key types: the characters of code page 437 that are letters,
// digits, signs and the line and block pieces (not the control pictures of
// 0..31, the house of 127 or the blank-looking 255).
bool isTypable(uint8_t code) {
  return (code >= 32 && code <= 126) || (code >= 128 && code <= 254);
}

// A typed character that code page 437 cannot hold types nothing: the
// terminal's bell says so.
void refuseCharacter() {
  platform::sound(kBellHz);
  platform::noSound();
}

bool isWordChar(char c) {
  auto b = static_cast<uint8_t>(c);
  // Bytes 48..57 are digits and 65..122 spans both letter ranges, so the six signs 91..96 between
  // them also count as word characters.
  return (b >= 48 && b <= 57) || (b >= 65 && b <= 122);
}

struct LineEditor {
  std::array<char, kMaxText + 2> buf{};  // characters at 1..255; one spare for shifting
  int length = 0;
  int maxLength = 1;
  int pos = 1;
  int startCol = 1, startRow = 1;  // window-relative
  int width = 80, height = 25;
  // Cleared by any cursor or word move and by Del, not by Backspace.
  bool fresh = false;

  char& at(int k) { return buf[static_cast<size_t>(k)]; }

  // Column and row of index k, folded into the window's width.
  void screenPos(int k, int& col, int& row) const {
    // Example: startCol 75 in an 80-wide window puts index 10 at column 84, folded to column 4 of
    // the next row.
    col = startCol + k - 1;
    row = startRow;
    while (col > width) {
      col -= width;
      ++row;
    }
  }
  void cursorTo(int k) const {
    int col, row;
    screenPos(k, col, row);
    platform::gotoXY(col, row);
  }
  // Writes indexes from..to at their screen positions (wrapping as the console does).
  void writeRange(int from, int to) {
    if (from > to) return;
    cursorTo(from);
    platform::writeText(std::string_view(&at(from), static_cast<size_t>(to - from + 1)));
  }
  bool atBottomRight() const { return platform::whereX() == width && platform::whereY() == height; }

  // The cursor stands in the window's bottom-right cell: scroll the window up
  // one line so the text can go on in a new last row.
  void scroll() {
    const int col = platform::whereX(), row = platform::whereY();
    platform::writeLineEnd();
    if (height > 1) {
      // startRow drops by one so screenPos keeps mapping indexes onto the scrolled text; it can go
      // below 1 once the text's first row has scrolled off.
      --startRow;
      platform::gotoXY(col, row - 1);
    } else {
      platform::gotoXY(col, row);  // a one-row window has no row above
    }
  }

  void typeChar(char c, bool insert) {
    if (fresh) {
      fresh = false;
      cursorTo(1);
      // Blanks as many cells as the old text covered, then starts the text afresh at index 1.
      platform::writeText(std::string(static_cast<size_t>(length), ' '));
      length = 0;
      pos = 1;
      cursorTo(1);
    }
    if (!insert) {
      if (atBottomRight()) scroll();
      at(pos) = c;
      cursorTo(pos);
      platform::writeText(std::string_view(&c, 1));
      if (pos > length) ++length;
      // At maxLength the cursor stays put, so further typing keeps overwriting the last character.
      if (pos < maxLength) ++pos;
    } else {
      // When the text's last character sits in the window's last column, inserting pushes it onto
      // a new row, which on the bottom row must first be made by scrolling.
      const bool endAtEdge = (startCol + length - 1) % width == 0;
      const bool pastEndInLastCol = pos > length && platform::whereX() == width;
      if ((endAtEdge || pastEndInLastCol) && platform::whereY() == height && length < maxLength)
        scroll();
      // A full text drops its last character: with maxLength 5, "abcde" and the cursor on b,
      // typing x gives "axbcd".
      for (int i = maxLength - 1; i >= pos; --i) at(i + 1) = at(i);
      at(pos) = c;
      const int oldPos = pos;
      if (pos < maxLength) ++pos;
      if (length < maxLength) ++length;
      writeRange(oldPos, length);
    }
    cursorTo(pos);
  }

  void backspace() {
    if (pos <= 1) return;
    // On the last character, Backspace blanks that character; elsewhere it blanks the one before
    // the cursor without closing the gap. Example: with "abc", a cursor past the end blanks c and
    // leaves length 2, while a cursor on b blanks a and length stays 3.
    const int i = pos == length ? pos : pos - 1;
    at(i) = ' ';
    cursorTo(i);
    platform::writeText(" ");
    if (pos >= length) --length;
    --pos;
    cursorTo(pos);
  }

  void deleteAtCursor() {
    if (pos > length || length == 0) return;
    fresh = false;
    for (int i = pos; i < length; ++i) at(i) = at(i + 1);
    --length;
    writeRange(pos, length);
    // The trailing blank goes over the cell the old last character held. That cell is right after
    // the rewritten tail, or pos itself when the deleted character was the last and nothing was
    // rewritten.
    if (pos > length) cursorTo(pos);
    platform::writeText(" ");
    cursorTo(pos);
  }

  void left() {
    if (pos <= 1) return;
    fresh = false;
    // Steps from the console's cursor rather than from screenPos, wrapping to the last column of
    // the row above.
    int col = platform::whereX() - 1, row = platform::whereY();
    if (col < 1) {
      col = width;
      --row;
    }
    platform::gotoXY(col, row);
    --pos;
  }

  void right() {
    if (pos > length || pos >= maxLength) return;
    fresh = false;
    if (atBottomRight()) scroll();
    int col = platform::whereX() + 1, row = platform::whereY();
    if (col > width) {
      col = 1;
      if (height > 1) ++row;
    }
    platform::gotoXY(col, row);
    ++pos;
  }

  void wordRight() {
    fresh = false;
    if (atBottomRight()) scroll();
    int lastNonBlank = 0;
    bool found = false;
    for (int i = pos; i <= length && !found; ++i) {
      // Stops at the first word that starts after a non-word character; for example, "ab cd" from
      // index 1 gives index 4.
      if (i < length && !isWordChar(at(i)) && isWordChar(at(i + 1))) {
        pos = i + 1;
        found = true;
      }
      if (at(i) != ' ') lastNonBlank = i;
    }
    if (!found) {
      if (lastNonBlank > 0 && lastNonBlank < length)
        pos = lastNonBlank + 1;
      else if (length < maxLength)
        pos = length + 1;
    }
    cursorTo(pos);
  }

  void wordLeft() {
    fresh = false;
    bool allBlank = true;
    // allBlank says whether only blanks lie from the cursor's left neighbour to the end. If so,
    // the move goes to just after the last non-blank before the cursor instead of to a word start.
    for (int i = pos == 1 ? 1 : pos - 1; i <= length; ++i)
      if (at(i) != ' ') allBlank = false;
    bool found = false;
    for (int i = pos - 1; i >= 1 && !found; --i) {
      if (i > 1 && !allBlank && !isWordChar(at(i - 1)) && isWordChar(at(i))) {
        pos = i;
        found = true;
      } else if (allBlank && at(i) != ' ') {
        pos = i + 1;
        found = true;
      }
    }
    if (!found) pos = 1;
    cursorTo(pos);
  }
};

void showHelpTopic(int topic) {
  // Topics 1..30 belong to the main help file and higher ones to the define file, so 33 shows
  // define topic 3. The cursor is shown again because the help page leaves it hidden.
  if (topic <= 30)
    showHelp(topic);
  else
    showDefineHelp(topic - 30);
  setCursor(true);
}

void editLine(std::string& text, int length, int maxLength, uint8_t& insertMode, bool plain,
              uint8_t& exitCode, int helpTopic, const EditorBehaviour& how,
              const std::function<void()>& onPageDown) {
  LineEditor ed;
  ed.maxLength = std::clamp(maxLength, 1, kMaxText);
  // The caller's length rules; a text shorter than it is taken as blank-padded.
  ed.length = std::clamp(length, 0, kMaxText);
  std::fill(ed.buf.begin(), ed.buf.end(), ' ');
  std::copy_n(text.begin(), std::min<size_t>(text.size(), static_cast<size_t>(ed.length)),
              ed.buf.begin() + 1);
  const platform::WindowRect w = platform::currentWindow();
  ed.width = w.x2 - w.x1 + 1;
  ed.height = w.y2 - w.y1 + 1;
  ed.startCol = platform::whereX();
  ed.startRow = platform::whereY();
  ed.fresh = how.startsFresh;
  ed.pos = 1;
  ed.writeRange(1, ed.length);
  platform::gotoXY(ed.startCol, ed.startRow);
  setCursor(true);
  // Only plain-mode Enter leaves without setting the code, so it returns 7; every other way out
  // overwrites it.
  exitCode = 7;

  for (bool leave = false; !leave;) {
    const KeyPress k = readKeyPress();
    if (!k.extended) {
      if (isTypable(k.code)) {
        ed.typeChar(static_cast<char>(k.code), insertMode == 1);
      } else if (k.code == 8) {
        ed.backspace();
      } else if (k.code == 27) {
        if (how.escapeLeaves) {
          exitCode = 2;
          // In plain mode Esc empties the text by returning zero characters.
          if (plain) ed.length = 0;
          leave = true;
        }
      } else if (k.code == 13) {
        if (!plain) exitCode = 1;
        leave = true;
      }
      continue;
    }
    // These keys work in every mode, plain included, and never leave the line. Ins flips the
    // caller's insertMode, so the mode carries over to the next call.
    switch (k.code) {
      case platform::kUntypableScan:
        refuseCharacter();
        continue;
      case scan::Del:
        ed.deleteAtCursor();
        continue;
      case scan::Left:
        ed.left();
        continue;
      case scan::Right:
        ed.right();
        continue;
      case scan::CtrlRight:
        ed.wordRight();
        continue;
      case scan::CtrlLeft:
        ed.wordLeft();
        continue;
      case scan::Ins:
        insertMode = insertMode == 0 ? 1 : 0;
        continue;
      case scan::F1:
        showHelpTopic(helpTopic);
        continue;
      default:
        break;
    }
    if (plain) continue;
    for (const LeavingKey& lk : how.leavingKeys)
      if (k.code == lk.scan) {
        exitCode = lk.exitCode;
        leave = true;
      }
    // A matching leaving key has ended the line by now, and the comment behaviour stops here too,
    // so F6, PgDn and Alt-P act only in the field editor.
    if (leave || !how.entryFormKeys) continue;
    if (k.code == scan::F6) {
      if (askYesNo("Delete Record: Are you Sure?", kDeleteHelpTopic)) {
        exitCode = 6;
        leave = true;
      }
    } else if (k.code == scan::PgDn) {
      if (onPageDown) {
        onPageDown();
        // The editing colours 0 on 15 are set again after the callback, before typing goes on.
        setColors(0, 15);
      }
    } else if (k.code == scan::AltP) {
      printScreen();
    }
  }
  setCursor(false);
  // The text comes back as exactly length characters, trailing blanks inside that length included.
  text.assign(&ed.at(1), static_cast<size_t>(ed.length));
}

}  // namespace

void editField(std::string& text, int length, int maxLength, uint8_t& insertMode, bool plain,
               uint8_t& exitCode, int helpTopic, const std::function<void()>& onPageDown) {
  editLine(text, length, maxLength, insertMode, plain, exitCode, helpTopic, kFieldBehaviour,
           onPageDown);
}

void editCommentLine(std::string& text, int length, int maxLength, uint8_t& insertMode, bool plain,
                     uint8_t& exitCode) {
  editLine(text, length, maxLength, insertMode, plain, exitCode, kCommentHelpTopic,
           kCommentBehaviour, {});
}

}  // namespace filora
