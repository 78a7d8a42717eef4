/*
 * Emulates a terminal screen from the bytes a program writes. feed reads one byte at a time:
 * escape sequences and multi-byte UTF-8 characters build up in pending_ until complete, a finished
 * CSI goes to csi, and printable characters go to put. csi parses the parameters and then moves
 * the cursor, erases, sets the pen through sgr, or repeats the last glyph. put stamps the current
 * pen into cells_ and advances the cursor, wrapping either at once or on the next glyph. An error
 * is recorded in error_, with a later error replacing an earlier one, and feeding goes on.
 */
#include "terminal/mini_terminal.h"

#include <cstdlib>

namespace terminal_test {

MiniTerminal::MiniTerminal(int cols, int rows, bool backgroundErase, bool wrapsAtOnce)
    : cols_(cols),
      rows_(rows),
      bce_(backgroundErase),
      wrapsAtOnce_(wrapsAtOnce),
      cells_(cols * rows) {}

void MiniTerminal::erase(int from, int to) {
  ShownCell blank;
  // With bce only the background is taken from the pen; the other attributes are reset.
  if (bce_) blank.bg = pen_.bg;
  for (int i = from; i < to; ++i) cells_[i] = blank;
}

void MiniTerminal::put(char32_t ch) {
  // A wrap deferred at the margin is taken only when the next glyph arrives.
  if (pendingWrap_) {
    pendingWrap_ = false;
    col_ = 0;
    if (++row_ >= rows_) error_ = "scrolled past the last row";
  }
  // After scrolling past the bottom, glyphs are dropped so that no write lands outside cells_.
  if (row_ >= rows_) return;
  const bool lineDrawing = shiftOut_ ? g1LineDrawing_ : g0LineDrawing_;
  ShownCell c = pen_;
  c.ch = ch;
  // A space never counts as line drawing, so blanks compare the same in either character set.
  c.lineDrawing = lineDrawing && ch != U' ';
  cells_[row_ * cols_ + col_] = c;
  last_ = ch;
  lastLineDrawing_ = lineDrawing;
  // On an 80-column screen, a glyph at column 79 either leaves the cursor at 79 with a wrap
  // pending or moves it straight to column 0 of the next row.
  if (col_ < cols_ - 1) {
    ++col_;
  } else if (!wrapsAtOnce_) {
    pendingWrap_ = true;
  } else {
    col_ = 0;
    if (++row_ >= rows_) error_ = "scrolled past the last row";
  }
}

void MiniTerminal::sgr(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) {
      pen_ = ShownCell{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n >= 30 && n <= 37) {
      pen_.fg = n - 30;
    } else if (n >= 40 && n <= 47) {
      pen_.bg = n - 40;
    } else if (n >= 90 && n <= 97) {
      pen_.fg = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      pen_.bg = n - 100 + 8;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? pen_.fg : pen_.bg) = p[i + 2];
      i += 2;
    } else if (n == 39) {
      pen_.fg = -1;
    } else if (n == 49) {
      pen_.bg = -1;
    } else {
      error_ = "unknown SGR " + std::to_string(n);
    }
  }
}

void MiniTerminal::csi(const std::string& params, char final) {
  const bool priv = !params.empty() && params[0] == '?';
  std::vector<int> p;
  std::string digits;
  // Parameters are split on ';', and an empty one counts as 0; "" gives {0}.
  for (char c : priv ? params.substr(1) : params) {
    if (c == ';') {
      p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
      digits.clear();
    } else {
      digits += c;
    }
  }
  p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
  // A missing or zero parameter takes the default, so ESC[H and ESC[0;0H both go home.
  auto arg = [&](size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
  if (priv) {
    if (final == 'h' || final == 'l') {
      for (int mode : p)
        if (mode == 25) cursorVisible_ = final == 'h';
      return;
    }
    if (final == 'c') return;  // the linux console's cursor shape
    error_ = "unknown private sequence";
    return;
  }
  const int before = row_ * cols_ + col_;
  switch (final) {
    case 'H':
      row_ = arg(0, 1) - 1, col_ = arg(1, 1) - 1;
      break;
    case 'G':
      col_ = arg(0, 1) - 1;
      break;
    case 'd':
      row_ = arg(0, 1) - 1;
      break;
    case 'C':
      col_ += arg(0, 1);
      break;
    case 'D':
      col_ -= arg(0, 1);
      break;
    case 'A':
      row_ -= arg(0, 1);
      break;
    case 'B':
      row_ += arg(0, 1);
      break;
    case 'J':
      // Only modes 0 (from the cursor) and 2 (the whole screen) erase.
      if (p[0] == 2 || p[0] == 0) erase(p[0] == 2 ? 0 : before, cols_ * rows_);
      break;
    case 'K':
      erase(before, (row_ + 1) * cols_);
      // Unlike the moves, erase-line keeps any wrap pending at the margin.
      return;  // the margin state stays
    case 'm':
      sgr(p);
      return;
    case 'b':
      // The repeated glyph uses the character set it was drawn with: G0 is switched on for it for
      // a moment and then put back.
      for (int k = 0; k < arg(0, 1); ++k) {
        const bool saved = g0LineDrawing_;
        g0LineDrawing_ = lastLineDrawing_ && !shiftOut_;
        put(last_);
        g0LineDrawing_ = saved;
      }
      return;
    case 'h':  // modes (screen's cursor shape), the window, the scroll region
    case 'l':
    case 't':
    case 'r':
      return;
    default:
      error_ = std::string("unknown sequence ending ") + final;
      return;
  }
  // Every cursor move cancels a pending wrap and must stay on screen.
  pendingWrap_ = false;
  if (col_ < 0 || col_ >= cols_ || row_ < 0 || row_ >= rows_) error_ = "moved off the screen";
}

void MiniTerminal::feed(const std::string& bytes) {
  for (char byte : bytes) {
    const unsigned char b = static_cast<unsigned char>(byte);
    if (!pending_.empty()) {
      pending_ += byte;
      const unsigned char first = static_cast<unsigned char>(pending_[0]);
      if (first == 0x1b) {
        if (pending_.size() == 2 && pending_[1] != '[' && pending_[1] != '(') {
          // ESC 7 / ESC 8: save and restore the cursor (xterm-mono's smcup).
          if (pending_[1] != '7' && pending_[1] != '8') error_ = "unknown escape";
          pending_.clear();
        } else if (pending_.size() == 3 && pending_[1] == '(') {
          g0LineDrawing_ = pending_[2] == '0';
          pending_.clear();
        } else if (pending_.size() >= 3 && pending_[1] == '[' && b >= 0x40 && b <= 0x7e) {
          csi(pending_.substr(2, pending_.size() - 3), static_cast<char>(b));
          pending_.clear();
        }
      } else {
        // The lead byte gives the length: 110xxxxx means 2 bytes, 1110xxxx means 3, and otherwise
        // 4. For example, C3 A9 gives (3 << 6) | 0x29 = U+00E9.
        const size_t need = (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : 4;
        if (pending_.size() == need) {
          char32_t cp = need == 2 ? first & 0x1f : need == 3 ? first & 0x0f : first & 0x07;
          for (size_t k = 1; k < need; ++k) cp = cp << 6 | (pending_[k] & 0x3f);
          pending_.clear();
          put(cp);
        }
      }
      continue;
    }
    // A stray continuation byte (0x80 to 0xBF) falls through to the control-byte error.
    if (b == 0x1b || b >= 0xc0) {
      pending_ = std::string(1, byte);
    } else if (b == '\r') {
      col_ = 0, pendingWrap_ = false;
    } else if (b == '\n') {
      if (++row_ >= rows_) error_ = "scrolled";
      pendingWrap_ = false;
    } else if (b == '\b') {
      if (col_ > 0) --col_;
      pendingWrap_ = false;
    } else if (b == 0x0e || b == 0x0f) {
      // SO selects G1 (line drawing) and SI selects G0 again.
      shiftOut_ = b == 0x0e;
    } else if (b == 0x07) {
    } else if (b >= 0x20 && b < 0x7f) {
      put(b);
    } else {
      error_ = "control byte " + std::to_string(b) + " sent";
    }
  }
}

}  // namespace terminal_test
