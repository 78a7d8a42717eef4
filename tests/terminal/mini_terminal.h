// A small terminal for tests: it takes the bytes a program sends (the ANSI
// and DEC sequences of the terminfo entries the tests use) and keeps the
// cells, as tmux or an xterm would, so that a test can read what the screen
// shows without a pty. Sequences it does not know are errors, not ignored.
#pragma once

#include <string>
#include <vector>

namespace terminal_test {

struct ShownCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // terminal colour numbers; -1: the terminal's own
  bool bold = false, blink = false, reverse = false;
  bool lineDrawing = false;  // ch is a line-drawing name ('q', 'x', ...)
};

class MiniTerminal {
 public:
  // `backgroundErase`: erasing fills with the current background (bce);
  // `wrapsAtOnce`: a glyph in the last column moves the cursor on to the next
  // row at once (am without xenl), where others wait at the margin.
  MiniTerminal(int cols, int rows, bool backgroundErase, bool wrapsAtOnce = false);
  void feed(const std::string& bytes);
  const ShownCell& at(int col, int row) const { return cells_[row * cols_ + col]; }  // 0-based
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursorVisible() const { return cursorVisible_; }
  // What went wrong, or "" (an unknown sequence, a move off the screen).
  const std::string& error() const { return error_; }

 private:
  void put(char32_t ch);
  void csi(const std::string& params, char final);
  void sgr(const std::vector<int>& p);
  void erase(int from, int to);  // cell indexes [from, to)
  int cols_, rows_;
  bool bce_;
  bool wrapsAtOnce_;
  std::vector<ShownCell> cells_;
  int col_ = 0, row_ = 0;
  bool pendingWrap_ = false;
  ShownCell pen_;
  bool g0LineDrawing_ = false, shiftOut_ = false, g1LineDrawing_ = true;
  bool cursorVisible_ = true;
  char32_t last_ = U' ';
  bool lastLineDrawing_ = false;
  std::string error_;
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
};

}  // namespace terminal_test
