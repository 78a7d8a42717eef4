/*
 * Keeps one process-wide console state and draws into it: the cell memory, window, cursor,
 * attribute, cursor shape and a pending scan code. The attached backend sees the cells only when
 * present() runs, just before a key read or a delay. Window bounds are absolute screen columns and
 * rows, while the cursor is relative to the window, so each write adds the window origin.
 * resetConsole keeps the attached backend and resets everything else.
 */
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

struct ConsoleState {
  std::array<uint8_t, kCellBytes> cells{};
  WindowRect window;
  int curX = 1;  // window-relative
  int curY = 1;
  uint8_t attr = 7;
  int cursorStart = 6;
  int cursorEnd = 7;
  // -1 when no scan code is pending; otherwise the scan code of an extended key whose 0 byte
  // readKey has already returned.
  int pendingScan = -1;
  Backend* backend = nullptr;
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

int windowWidth() {
  return state().window.x2 - state().window.x1 + 1;
}
int windowHeight() {
  return state().window.y2 - state().window.y1 + 1;
}

uint8_t* cellAt(int x, int y) {
  // Each row is 160 bytes, two per cell, so cell (2, 3) is at byte 2 * 160 + 1 * 2 = 322.
  return &state().cells[(y - 1) * 160 + (x - 1) * 2];
}

void fillRow(int y, int x1, int x2, uint8_t attr) {
  for (int x = x1; x <= x2; ++x) {
    uint8_t* c = cellAt(x, y);
    c[0] = ' ';
    c[1] = attr;
  }
}

void scrollWindowUp() {
  ConsoleState& s = state();
  for (int y = s.window.y1; y < s.window.y2; ++y)
    std::memmove(cellAt(s.window.x1, y), cellAt(s.window.x1, y + 1), windowWidth() * 2);
  fillRow(s.window.y2, s.window.x1, s.window.x2, s.attr);
}

void lineFeed() {
  ConsoleState& s = state();
  // At the window's last row a line feed scrolls instead of moving the cursor.
  if (s.curY >= windowHeight())
    scrollWindowUp();
  else
    ++s.curY;
}

void present() {
  ConsoleState& s = state();
  if (s.backend)
    s.backend->present(s.cells.data(), s.window.x1 + s.curX - 1, s.window.y1 + s.curY - 1,
                       cursorVisible());
}

Backend& backend() {
  // Dereferences the attached backend, so the key, delay and sound calls need a backend attached
  // first.
  return *state().backend;
}

}  // namespace

void attachBackend(Backend* b) {
  state().backend = b;
}
Backend* attachedBackend() {
  return state().backend;
}

void resetConsole() {
  Backend* b = state().backend;
  state() = ConsoleState{};
  state().backend = b;
  // Every cell becomes a blank in attribute 7.
  for (int y = 1; y <= kScreenRows; ++y) fillRow(y, 1, kScreenCols, 7);
}

uint8_t* cellMemory() {
  return state().cells.data();
}
uint8_t cellChar(int x, int y) {
  return cellAt(x, y)[0];
}
uint8_t cellAttr(int x, int y) {
  return cellAt(x, y)[1];
}

void setWindow(int x1, int y1, int x2, int y2) {
  // Like the PC console: a window that does not fit is ignored.
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  state().window = {x1, y1, x2, y2};
  state().curX = 1;
  state().curY = 1;
}

void wholeScreenWindow() {
  setWindow(1, 1, kScreenCols, kScreenRows);
}
WindowRect currentWindow() {
  return state().window;
}

void gotoXY(int x, int y) {
  // A position outside the window leaves the cursor where it was.
  if (x < 1 || y < 1 || x > windowWidth() || y > windowHeight()) return;
  state().curX = x;
  state().curY = y;
}

int whereX() {
  return state().curX;
}
int whereY() {
  return state().curY;
}

void clearScreen() {
  ConsoleState& s = state();
  for (int y = s.window.y1; y <= s.window.y2; ++y) fillRow(y, s.window.x1, s.window.x2, s.attr);
  s.curX = 1;
  s.curY = 1;
}

void clearToLineEnd() {
  ConsoleState& s = state();
  fillRow(s.window.y1 + s.curY - 1, s.window.x1 + s.curX - 1, s.window.x2, s.attr);
}

void setForeground(int color) {
  uint8_t& a = state().attr;
  if (color > 15)
    a = static_cast<uint8_t>((a & 0x70) | (color & 15) | 0x80);
  else
    a = static_cast<uint8_t>((a & 0x70) | (color & 15));
}

void setBackground(int color) {
  uint8_t& a = state().attr;
  // Keeps the blink and foreground bits; only three bits of colour fit, so 9 gives background 1.
  a = static_cast<uint8_t>((a & 0x8F) | ((color & 7) << 4));
}

uint8_t textAttr() {
  return state().attr;
}
void setTextAttr(uint8_t attr) {
  state().attr = attr;
}

void writeText(std::string_view text) {
  ConsoleState& s = state();
  for (char ch : text) {
    uint8_t* c = cellAt(s.window.x1 + s.curX - 1, s.window.y1 + s.curY - 1);
    c[0] = static_cast<uint8_t>(ch);
    c[1] = s.attr;
    // Wraps at the window's right edge, which may scroll the window.
    if (++s.curX > windowWidth()) {
      s.curX = 1;
      lineFeed();
    }
  }
}

void writeLineEnd() {
  state().curX = 1;
  lineFeed();
}

int readKey() {
  ConsoleState& s = state();
  // The second half of an extended key is returned without presenting or calling the backend.
  if (s.pendingScan >= 0) {
    int scan = s.pendingScan;
    s.pendingScan = -1;
    return scan;
  }
  present();
  Key k = backend().readKey();
  if (k.ch != 0) return k.ch;
  s.pendingScan = k.scan;
  return 0;
}

bool keyPressed() {
  // A scan code that readKey still owes counts as a waiting key.
  if (state().pendingScan >= 0) return true;
  return backend().keyWaiting();
}

void delayMs(int ms) {
  present();
  backend().delay(ms);
}

void sound(int hz) {
  backend().sound(hz);
}
void noSound() {
  backend().noSound();
}

void setCursorShape(int startLine, int endLine) {
  state().cursorStart = startLine;
  state().cursorEnd = endLine;
}

bool cursorVisible() {
  // Only bit 0x20 of the start line is tested; the end line plays no part.
  return (state().cursorStart & 0x20) == 0;
}

bool isMonochrome() {
  return state().backend && state().backend->monochrome();
}

}  // namespace platform
