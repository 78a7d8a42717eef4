/*
 * Low-level screen and keyboard helpers built on the platform console. A key is read whole: a zero
 * from readKey announces an extended key whose scan code comes on the next read. Boxes are drawn
 * from code page 437 line characters and leave the cursor at the box's top-left corner. saveScreen
 * copies the visible text cells into the workspace buffer, and restoreScreen copies them back. The
 * two string helpers fold and trim typed text.
 */
#include "screen/primitives.h"

#include <cstring>

#include "model/workspace.h"
#include "platform/console.h"

namespace filora {

KeyPress readKeyPress() {
  int c = platform::readKey();
  // A nonzero code is an ordinary character. A zero means the second read is the extended key's
  // scan code.
  if (c != 0) return {false, static_cast<uint8_t>(c)};
  return {true, static_cast<uint8_t>(platform::readKey())};
}

void discardWaitingKeys() {
  while (platform::keyPressed()) readKeyPress();
}

void drawBox(uint8_t color, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // Monochrome displays always get white (15) lines, whatever colour is asked for.
  platform::setForeground(platform::isMonochrome() ? 15 : color);
  platform::setBackground(ws().backColor);
  platform::wholeScreenWindow();
  const char tl = static_cast<char>(kBoxTopLeft), tr = static_cast<char>(kBoxTopRight),
             bl = static_cast<char>(kBoxBottomLeft), br = static_cast<char>(kBoxBottomRight);
  writeAt(x1, y1, {&tl, 1});
  writeAt(x2, y1, {&tr, 1});
  writeAt(x1, y2, {&bl, 1});
  writeAt(x2, y2, {&br, 1});
  const char h = static_cast<char>(kBoxHorizontal), v = static_cast<char>(kBoxVertical);
  // Edges stop one cell short of each end so the corners drawn above stay. A box with x2 == x1 + 1
  // gets no horizontal fill.
  for (int y : {int(y1), int(y2)})
    for (int x = x1 + 1; x <= x2 - 1; ++x) writeAt(x, y, {&h, 1});
  for (int x : {int(x1), int(x2)})
    for (int y = y1 + 1; y <= y2 - 1; ++y) writeAt(x, y, {&v, 1});
  platform::gotoXY(x1, y1);
}

void setCursor(bool visible) {
  // The shape (0x20, 0) is used to hide the cursor. Visible shapes differ between monochrome and
  // colour displays.
  if (!visible)
    platform::setCursorShape(0x20, 0);
  else if (platform::isMonochrome())
    platform::setCursorShape(12, 13);
  else
    platform::setCursorShape(6, 7);
}

void writeLine(std::string_view text) {
  platform::writeText(text);
  platform::writeLineEnd();
}

void writeAt(int x, int y, std::string_view text) {
  platform::gotoXY(x, y);
  platform::writeText(text);
}

void setColors(int foreground, int background) {
  platform::setForeground(foreground);
  platform::setBackground(background);
}

void saveScreen() {
  // 4000 bytes is 80 × 25 cells of two bytes each (character and attribute).
  std::memcpy(ws().screenSave.data(), platform::cellMemory(), 4000);
}
void restoreScreen() {
  std::memcpy(platform::cellMemory(), ws().screenSave.data(), 4000);
}

std::string foldLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<uint8_t>(c);
    // Bytes 65..95 cover 'A'..'Z' and also '[', '\\', ']', '^', '_'. These last five become '{',
    // '|', '}', '~' and byte 127.
    if (b >= 65 && b <= 95) c = static_cast<char>(b + 32);
  }
  return out;
}

void trimBlanks(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text is cleared.
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  // Example: "  ab  " gives first 2 and last 3, so substr(2, 2) is "ab".
  text = text.substr(first, last - first + 1);
}

}  // namespace filora
