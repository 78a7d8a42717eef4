// What to send a terminal so that it shows the 80x25 cells: a pure function
// of what the terminal shows now, what it should show, and the terminal's
// capabilities (read from terminfo by terminfo.h). It sends only the cells
// whose look changed, with the cheapest cursor motion and the least change
// of attributes, and keeps track of what the terminal then shows.
//
//   TermScreen shown;                 // nothing known: the first update clears
//   std::string out;
//   renderUpdate(caps, glyphs, shown, cells, {col, row, visible}, out);
//   write(fd, out)                    // one write
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

enum class ColorMode { kMono, kEight, kSixteen };

// The terminal's capabilities, every string ready to send (parameters filled
// in, padding removed); an empty string is a capability the terminal lacks.
struct TermCaps {
  ColorMode colors = ColorMode::kMono;
  bool backgroundErase = false;  // bce: erasing fills with the current background
  bool lastCellScrolls = false;  // am without xenl: the bottom right cell is never written
  std::array<std::string, kScreenRows * kScreenCols> cup;  // [row * 80 + col], 0-based
  std::array<std::string, kScreenCols> hpa;                // [col]
  std::array<std::string, kScreenRows> vpa;                // [row]
  std::array<std::string, kScreenCols> cuf;                // [n] right by n (cuf1 for 1)
  std::array<std::string, kScreenCols> repeat;             // [n]: after a glyph, n more of it (rep)
  std::string home, cr, cud1, cuu1, cub1;
  std::string clear, el;
  std::string sgr0, bold, blink, rev, smacs, rmacs;
  std::array<std::string, 16> setaf;  // terminal colour numbers (ANSI order)
  std::array<std::string, 8> setab;
  std::string civis, cnorm, smcup, rmcup, bel;
  std::string acsc;  // pairs: line-drawing name, the character that shows it
};

// What a code page 437 byte is sent as: UTF-8 in a UTF-8 locale, else ASCII
// or a character of the terminal's line-drawing set.
struct Glyph {
  std::string bytes;
  bool lineDrawing = false;
  bool blank = false;  // looks like nothing: only its background shows
};
using GlyphTable = std::array<Glyph, 256>;

// `oneColumn` says whether the locale shows a code point in one column; a
// glyph that it does not is sent as '?', so that no row shifts.
GlyphTable utf8Glyphs(bool (*oneColumn)(char32_t));
GlyphTable asciiGlyphs(std::string_view acsc);

// What the eye sees of a cell on this terminal: the glyph, and those
// attributes that show (a blank's foreground and blink do not; bright and
// blink only where the terminal has them; monochrome as the PC's monochrome
// adapter: dark on light is reverse, black on black nothing, bright bold).
struct Look {
  uint8_t glyph = 0;  // the cell byte, or 32 for every blank
  int8_t fg = 0;      // terminal colour number; 0 where colours do not show
  int8_t bg = 0;
  bool bold = false, blink = false, reverse = false;
  bool operator==(const Look&) const = default;
};
Look lookOf(uint8_t ch, uint8_t attr, const TermCaps& caps, const GlyphTable& glyphs);

// What the terminal shows, as far as we know it (-1: not known).
struct TermScreen {
  std::array<Look, kScreenRows * kScreenCols> cells{};
  std::array<bool, kScreenRows * kScreenCols> known{};  // all false: clear first
  int col = -1, row = -1;                               // 0-based
  int fg = -1, bg = -1, bold = -1, blink = -1, reverse = -1, lineDrawing = -1;
  int cursorShown = -1;
};

struct CursorPlace {
  int col = 1, row = 1;  // 1-based, as the console keeps it
  bool visible = true;
};

// Appends what brings the terminal from `shown` to `cells` and the cursor,
// and makes `shown` what the terminal then shows. A screen that is not known
// at all is cleared first.
void renderUpdate(const TermCaps& caps, const GlyphTable& glyphs, TermScreen& shown,
                  const uint8_t* cells, CursorPlace cursor, std::string& out);

// Forgets everything: the next update clears the screen and sends it whole
// (after a resize, Ctrl-Z and fg, or output of others).
void forgetScreen(TermScreen& shown);

}  // namespace platform
