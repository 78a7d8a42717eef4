#include "platform/screen_renderer.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr int kCells = kScreenRows * kScreenCols;
constexpr uint8_t kBlank = 32;
// PC colour numbers in the terminal's (ANSI) order.
constexpr std::array<int8_t, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// A gap of unchanged cells longer than this is never sent again to move.
constexpr int kLongestGap = 8;

bool looksBlank(uint8_t b) {
  return b == 0 || b == kBlank || b == 255;
}

// One update in the making: the wanted looks and the terminal's state.
struct Update {
  const TermCaps& caps;
  const GlyphTable& glyphs;
  TermScreen& s;
  std::string& out;
  std::array<Look, kCells> want{};

  bool colored() const { return caps.colors != ColorMode::kMono; }

  // Whether a cell of look `l` written now shows as `l`.
  bool penFits(const Look& l) const {
    if (s.reverse != (l.reverse ? 1 : 0)) return false;
    if (colored() && s.bg != l.bg) return false;
    if (l.glyph == kBlank) return true;
    if (s.bold != (l.bold ? 1 : 0) || s.blink != (l.blink ? 1 : 0)) return false;
    if (colored() && s.fg != l.fg) return false;
    return s.lineDrawing == (glyphs[l.glyph].lineDrawing ? 1 : 0);
  }

  void resetPen() {
    out += caps.sgr0;
    s.bold = s.blink = s.reverse = 0;
    s.fg = s.bg = -1;  // the terminal's own colours, which are none of ours
    if (!caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos) s.lineDrawing = 0;
  }

  // The least change of attributes that makes the next cell show as `l`.
  void setPen(const Look& l) {
    const bool blank = l.glyph == kBlank;
    const bool turnOff = (s.reverse != 0 && !l.reverse) ||
                         (!blank && ((s.bold != 0 && !l.bold) || (s.blink != 0 && !l.blink)));
    if (turnOff) resetPen();
    if (l.reverse && s.reverse != 1) out += caps.rev, s.reverse = 1;
    if (!blank && l.bold && s.bold != 1) out += caps.bold, s.bold = 1;
    if (!blank && l.blink && s.blink != 1) out += caps.blink, s.blink = 1;
    if (colored()) {
      if (!blank && s.fg != l.fg) out += caps.setaf[l.fg], s.fg = l.fg;
      if (s.bg != l.bg) out += caps.setab[l.bg], s.bg = l.bg;
    }
    if (!blank) {
      const int lineDrawing = glyphs[l.glyph].lineDrawing ? 1 : 0;
      if (s.lineDrawing != lineDrawing) {
        out += lineDrawing ? caps.smacs : caps.rmacs;
        s.lineDrawing = lineDrawing;
      }
    }
  }

  // The cells from column `from` up to `to` (excluding) of a row sent again,
  // when the terminal already shows them and the pen draws them as they are.
  bool gapText(int row, int from, int to, std::string& text) const {
    if (to - from > kLongestGap) return false;
    for (int c = from; c < to; ++c) {
      const int i = row * kScreenCols + c;
      if (!s.known[i] || !(s.cells[i] == want[i]) || !penFits(want[i])) return false;
      // A blank sent again stays plain, as the terminal keeps it.
      if (want[i].glyph == kBlank && (s.bold == 1 || s.blink == 1)) return false;
      text += glyphs[want[i].glyph].bytes;
    }
    return true;
  }

  // The cheapest way there: an absolute move, a move along the row or the
  // column, a carriage return, a step, or the cells in between again.
  void moveTo(int col, int row) {
    if (s.row == row && s.col == col) return;
    std::string best = caps.cup[row * kScreenCols + col];
    auto consider = [&best](const std::string& way) {
      if (!way.empty() && way.size() < best.size()) best = way;
    };
    if (row == 0 && col == 0) consider(caps.home);
    if (s.row == row) {
      if (s.col >= 0) {
        consider(caps.hpa[col]);
        if (col > s.col) {
          consider(caps.cuf[col - s.col]);
          std::string gap;
          if (gapText(row, s.col, col, gap)) consider(gap);
        }
        if (col < s.col && s.col - col <= 4 && !caps.cub1.empty()) {
          std::string back;
          for (int k = col; k < s.col; ++k) back += caps.cub1;
          consider(back);
        }
      }
      if (!caps.cr.empty()) {
        if (col == 0)
          consider(caps.cr);
        else if (!caps.cuf[col].empty())
          consider(caps.cr + caps.cuf[col]);
      }
    }
    if (s.col == col && s.row >= 0) {
      consider(caps.vpa[row]);
      if (row == s.row + 1) consider(caps.cud1);
      if (row == s.row - 1) consider(caps.cuu1);
    }
    if (s.row >= 0 && row == s.row + 1 && col == 0 && !caps.cr.empty() && !caps.cud1.empty())
      consider(caps.cr + caps.cud1);
    out += best;
    s.col = col;
    s.row = row;
  }

  // The cursor after a cell written at `col`: past the last column it waits
  // at the margin, where only a carriage return or an absolute move is safe.
  void advance(int col, int n) {
    s.col = col + n < kScreenCols ? col + n : -1;
    // Without the margin glitch the cursor has gone on to the next row.
    if (s.col < 0 && caps.lastCellScrolls) s.row = -1;
  }

  void clearScreen() {
    resetPen();
    if (s.lineDrawing != 0 && !caps.rmacs.empty()) out += caps.rmacs;
    s.lineDrawing = 0;
    Look filled{};
    filled.glyph = kBlank;
    bool filledKnown = !colored();  // monochrome: cleared is plain blank
    if (colored() && caps.backgroundErase) {
      // Cleared in the background most blanks want.
      std::array<int, 8> count{};
      for (const Look& l : want)
        if (l.glyph == kBlank && !l.reverse) count[static_cast<size_t>(l.bg)]++;
      const auto most = std::max_element(count.begin(), count.end()) - count.begin();
      filled.bg = static_cast<int8_t>(most);
      out += caps.setab[static_cast<size_t>(most)];
      s.bg = filled.bg;
      filledKnown = true;
    }
    out += caps.clear;
    s.cells.fill(filled);
    s.known.fill(filledKnown);
    s.row = 0;
    s.col = 0;
  }

  // Erase to the end of the row shows the blank `l` where the terminal
  // fills erased cells with the current background (or, monochrome, plain).
  bool eraseShows(const Look& l) const {
    if (caps.el.empty() || l.glyph != kBlank) return false;
    return colored() ? caps.backgroundErase : !l.reverse;
  }

  bool changed(int i) const { return !s.known[i] || !(s.cells[i] == want[i]); }

  void sendCells() {
    for (int row = 0; row < kScreenRows; ++row) {
      // From this column on, the row is blanks of one look.
      int tail = kScreenCols;
      while (tail > 0 &&
             want[row * kScreenCols + tail - 1] == want[row * kScreenCols + kScreenCols - 1])
        --tail;
      for (int col = 0; col < kScreenCols; ++col) {
        const int i = row * kScreenCols + col;
        const int rowEnd =
            caps.lastCellScrolls && row == kScreenRows - 1 ? kScreenCols - 1 : kScreenCols;
        if (col >= rowEnd || !changed(i)) continue;
        const Look& l = want[i];
        if (col >= tail && eraseShows(l)) {
          int changes = 0;
          for (int k = i; k < (row + 1) * kScreenCols; ++k) changes += changed(k) ? 1 : 0;
          if (changes > static_cast<int>(caps.el.size())) {
            moveTo(col, row);
            setPen(l);
            out += caps.el;
            for (int k = i; k < (row + 1) * kScreenCols; ++k) s.cells[k] = l, s.known[k] = true;
            break;
          }
        }
        moveTo(col, row);
        setPen(l);
        const std::string& bytes = glyphs[l.glyph].bytes;
        // The last cell of the same look that needs sending, in a run.
        int run = 1, last = 1;
        while (col + run < rowEnd && want[i + run] == l) {
          ++run;
          if (changed(i + run - 1)) last = run;
        }
        // Repeated only where every terminal that says it repeats does:
        // a one-byte glyph (some repeat no UTF-8 character).
        const std::string& repeat = caps.repeat[last - 1];
        if (last > 1 && !repeat.empty() && bytes.size() == 1 &&
            bytes.size() + repeat.size() < bytes.size() * static_cast<size_t>(last)) {
          out += bytes;
          out += repeat;
        } else {
          last = 1;
          out += bytes;
        }
        for (int k = i; k < i + last; ++k) s.cells[k] = l, s.known[k] = true;
        advance(col, last);
        col += last - 1;
      }
    }
  }
};

}  // namespace

GlyphTable utf8Glyphs(bool (*oneColumn)(char32_t)) {
  GlyphTable table;
  for (int b = 0; b < 256; ++b) {
    Glyph& g = table[static_cast<size_t>(b)];
    const char32_t cp = cp437ToUnicode(static_cast<uint8_t>(b));
    g.blank = looksBlank(static_cast<uint8_t>(b));
    if (g.blank)
      g.bytes = " ";
    else if (!oneColumn(cp))
      g.bytes = "?";
    else
      appendUtf8(g.bytes, cp);
  }
  return table;
}

GlyphTable asciiGlyphs(std::string_view acsc) {
  GlyphTable table;
  for (int b = 0; b < 256; ++b) {
    Glyph& g = table[static_cast<size_t>(b)];
    const uint8_t byte = static_cast<uint8_t>(b);
    g.blank = looksBlank(byte);
    g.bytes = std::string(1, g.blank ? ' ' : cp437ToAscii(byte));
    if (const char name = cp437LineDrawing(byte); name != 0 && !g.blank) {
      for (size_t k = 0; k + 1 < acsc.size(); k += 2)
        if (acsc[k] == name && static_cast<unsigned char>(acsc[k + 1]) >= 32 &&
            static_cast<unsigned char>(acsc[k + 1]) < 127) {
          g.bytes = std::string(1, acsc[k + 1]);
          g.lineDrawing = true;
          break;
        }
    }
  }
  return table;
}

Look lookOf(uint8_t ch, uint8_t attr, const TermCaps& caps, const GlyphTable& glyphs) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  Look l;
  l.glyph = glyphs[ch].blank ? kBlank : ch;
  l.blink = (attr & 0x80) != 0 && !caps.blink.empty();
  switch (caps.colors) {
    case ColorMode::kSixteen:
      l.fg = static_cast<int8_t>(kAnsi[fg & 7] + (fg & 8));
      l.bg = kAnsi[bg];
      break;
    case ColorMode::kEight:
      l.fg = kAnsi[fg & 7];
      l.bold = (fg & 8) != 0 && !caps.bold.empty();
      l.bg = kAnsi[bg];
      break;
    case ColorMode::kMono:
      l.reverse = (fg & 7) == 0 && bg == 7 && !caps.rev.empty();
      if ((fg & 7) == 0 && bg == 0) l.glyph = kBlank;
      l.bold = (fg & 8) != 0 && !caps.bold.empty();
      break;
  }
  if (l.glyph == kBlank) l.fg = 0, l.bold = false, l.blink = false;
  return l;
}

void renderUpdate(const TermCaps& caps, const GlyphTable& glyphs, TermScreen& shown,
                  const uint8_t* cells, CursorPlace cursor, std::string& out) {
  Update u{caps, glyphs, shown, out};
  for (int i = 0; i < kCells; ++i) u.want[i] = lookOf(cells[2 * i], cells[2 * i + 1], caps, glyphs);
  if (!cursor.visible && shown.cursorShown != 0) {
    out += caps.civis;
    shown.cursorShown = 0;
  }
  if (std::none_of(shown.known.begin(), shown.known.end(), [](bool k) { return k; }))
    u.clearScreen();
  u.sendCells();
  if (cursor.visible) {
    u.moveTo(std::clamp(cursor.col, 1, kScreenCols) - 1,
             std::clamp(cursor.row, 1, kScreenRows) - 1);
    if (shown.cursorShown != 1) out += caps.cnorm;
    shown.cursorShown = 1;
  }
}

void forgetScreen(TermScreen& shown) {
  shown = TermScreen{};
}

}  // namespace platform
