/*
 * Edits a record's two comment screens in place, in the workspace's comment buffer, over the whole
 * console. editComments saves the console cells and the cursor position and clamps every stored
 * line length. It draws screen 1 and then loops: each pass hands the current line's text to
 * editCommentLine, stores the result back, and acts on the exit code returned, by moving, changing
 * screen, deleting or inserting a line, or leaving. lineOf maps a screen and a line, both counted
 * from 1, onto the flat buffer, and drawCommentScreen and writeLinesFrom repaint from it. On
 * leaving, the saved cells and cursor are put back.
 */
#include "comments/comment_pages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "screen/field_editor.h"
#include "screen/primitives.h"

namespace filora {
namespace {

constexpr int kFirstLineRow = 4;  // line l of a screen stands on row l + 3
constexpr int kCaptionChars = 43;
constexpr char kRule = static_cast<char>(196);

// Row 2 is put together from these pieces. Screen 1 writes kRow2Start, one of the two tails and
// kRow2End; screen 2 writes kRow2Screen2 and kRow2End.
constexpr const char* kRow2Start = "PgUp = Exit  PgDn =more Comments";
constexpr const char* kRow2OpeningTail = "       (Alt-Y= delete line, ";
constexpr const char* kRow2AgainTail = "       (Alt-Y=delete line, ";
constexpr const char* kRow2Screen2 = "PgUp = Exit        (Alt-Y=delete line, ";
constexpr const char* kRow2End = "Alt-N= insert line)";

// The two wordings of screen 1's row 2: the one shown on opening and the one
// after coming back from screen 2.
enum class Arrival { Opening, BackFromScreen2 };

using CommentLine = std::array<uint8_t, kCommentLineBytes>;

CommentLine& lineOf(int screen, int line) {
  return ws().commentBuffer.lines[static_cast<size_t>((screen - 1) * kCommentLines + line - 1)];
}

// A length byte from disk may claim more than the 80 characters there are.
std::string textOf(const CommentLine& l) {
  // Byte 0 holds the length and the characters follow it, so at most kCommentLineBytes - 1 of them
  // can be read.
  const size_t n = std::min<size_t>(l[0], kCommentLineBytes - 1);
  return std::string(reinterpret_cast<const char*>(&l[1]), n);
}

// Longer text is cut to the line's room. Bytes past the new length keep their old contents; only
// the length byte says how many count.
void storeText(CommentLine& l, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kCommentLineBytes - 1);
  l[0] = static_cast<uint8_t>(n);
  std::memcpy(&l[1], text.data(), n);
}

// Clears only the rows from this line down to the last comment row, through a narrowed window. The
// window is then widened again so writeAt can place the lines, which leaves the rows above
// untouched.
void writeLinesFrom(int screen, int line) {
  setColors(ws().textColor, ws().backColor);
  platform::setWindow(1, line + kFirstLineRow - 1, platform::kScreenCols,
                      kFirstLineRow + kCommentLines - 1);
  platform::clearScreen();
  platform::wholeScreenWindow();
  for (int l = line; l <= kCommentLines; ++l)
    writeAt(1, l + kFirstLineRow - 1, textOf(lineOf(screen, l)));
}

// Repaints everything: a two-row header in its own fixed colours, rules on rows 3 and 25, and the
// screen's lines from row 4. The cursor is left on the first line.
void drawCommentScreen(FileSlot slot, std::string_view caption, int screen, Arrival arrival) {
  platform::wholeScreenWindow();
  setColors(ws().textColor, ws().backColor);
  platform::clearScreen();
  platform::setWindow(1, 1, platform::kScreenCols, 2);
  setColors(0, 7);
  platform::clearScreen();
  platform::wholeScreenWindow();

  platform::gotoXY(1, 1);
  platform::writeText("Filora! ");
  // A slot outside 0..kSlots-1 shows no title.
  if (slot >= 0 && slot < kSlots) platform::writeText(ws().db[static_cast<size_t>(slot)].fileTitle);
  platform::writeText(" Comments: ");
  platform::writeText(caption.substr(0, kCaptionChars));
  writeAt(75, 1, "Pg." + std::to_string(screen));

  platform::gotoXY(1, 2);
  if (screen == 1) {
    platform::writeText(kRow2Start);
    platform::writeText(arrival == Arrival::Opening ? kRow2OpeningTail : kRow2AgainTail);
  } else {
    platform::writeText(kRow2Screen2);
  }
  platform::writeText(kRow2End);

  setColors(ws().textColor, ws().backColor);
  writeAt(1, 3, std::string(79, kRule));
  writeAt(1, 25, std::string(78, kRule));
  for (int l = 1; l <= kCommentLines; ++l)
    writeAt(1, l + kFirstLineRow - 1, textOf(lineOf(screen, l)));
  platform::gotoXY(1, kFirstLineRow);
}

// Alt-Y: the lines below move up and the last one is emptied.
void deleteLine(int screen, int line) {
  // Each line takes the one below it, top down. The last line keeps its old bytes but gets length
  // 0.
  for (int l = line; l < kCommentLines; ++l) lineOf(screen, l) = lineOf(screen, l + 1);
  lineOf(screen, kCommentLines)[0] = 0;
}

// Alt-N: the lines from here move down; the last one's text is lost.
void insertLine(int screen, int line) {
  // Lines are copied bottom up so each is moved before it is overwritten. The line at the cursor
  // then reads as empty.
  for (int l = kCommentLines; l > line; --l) lineOf(screen, l) = lineOf(screen, l - 1);
  lineOf(screen, line)[0] = 0;
}

}  // namespace

void editComments(FileSlot slot, std::string_view caption) {
  const int keptX = platform::whereX(), keptY = platform::whereY();
  ScreenSave saved;
  std::memcpy(saved.data(), platform::cellMemory(), saved.size());

  // A length from disk may exceed what the editor allows. Clamping to kCommentLineMax keeps every
  // line within the editor's limit.
  for (CommentLine& l : ws().commentBuffer.lines) l[0] = std::min<uint8_t>(l[0], kCommentLineMax);

  int screen = 1, line = 1;
  drawCommentScreen(slot, caption, screen, Arrival::Opening);
  // Starts at 7, which no case handles. The loop ends once exitCode is 2, which PgUp on screen 1
  // sets.
  for (uint8_t exitCode = 7; exitCode != 2;) {
    std::string text = textOf(lineOf(screen, line));
    platform::gotoXY(1, line + kFirstLineRow - 1);
    editCommentLine(text, static_cast<int>(text.size()), kCommentLineMax, ws().insertMode, false,
                    exitCode);
    // Stored before any move, so leaving a line by any key keeps its edits.
    storeText(lineOf(screen, line), text);
    switch (exitCode) {
      case 0:  // Up
        if (line > 1) --line;
        break;
      case 1:  // Down, Enter
        if (line < kCommentLines) ++line;
        break;
      case 3:  // PgUp
        if (screen == 2) {
          screen = 1;
          line = 1;
          // Coming back from screen 2 uses the second wording of row 2.
          drawCommentScreen(slot, caption, screen, Arrival::BackFromScreen2);
        } else {
          exitCode = 2;
        }
        break;
      case 4:  // PgDn
        // PgDn on screen 2 does nothing.
        if (screen == 1) {
          screen = 2;
          line = 1;
          drawCommentScreen(slot, caption, screen, Arrival::Opening);
        }
        break;
      case 5:  // Alt-Y
        deleteLine(screen, line);
        // Only the changed line and those below it are repainted.
        writeLinesFrom(screen, line);
        break;
      case 6:  // Alt-N
        insertLine(screen, line);
        writeLinesFrom(screen, line);
        break;
      default:
        break;
    }
  }

  std::memcpy(platform::cellMemory(), saved.data(), saved.size());
  setCursor(true);
  platform::gotoXY(keptX, keptY);
}

}  // namespace filora
