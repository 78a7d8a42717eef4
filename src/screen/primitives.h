// Shared screen primitives: boxes, cursor, save/restore, text helpers, keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace filora {

// Box characters of code page 437.
inline constexpr uint8_t kBoxTopLeft = 201, kBoxTopRight = 187, kBoxBottomLeft = 200,
                         kBoxBottomRight = 188, kBoxHorizontal = 205, kBoxVertical = 186;
// Input bars and the highlighted item: black on light grey.
inline constexpr uint8_t kBarAttr = 112;

// Scan codes of the extended keys.
namespace scan {
inline constexpr uint8_t F1 = 59, F3 = 61, F6 = 64, F8 = 66, F10 = 68, Home = 71, Up = 72,
                         PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82,
                         Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlPgDn = 118, CtrlPgUp = 132,
                         AltP = 25, AltS = 31, AltY = 21, AltN = 49;
}

// One key read whole: a character, or an extended key with its scan code.
struct KeyPress {
  bool extended = false;
  uint8_t code = 0;
  bool is(uint8_t ch) const { return !extended && code == ch; }
  bool isScan(uint8_t sc) const { return extended && code == sc; }
};
KeyPress readKeyPress();
// Reads every key that is waiting.
void discardWaitingKeys();

void drawBox(uint8_t color, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void setCursor(bool visible);
void writeLine(std::string_view text);
void writeAt(int x, int y, std::string_view text);
void setColors(int foreground, int background);
void saveScreen();
void restoreScreen();
std::string foldLower(std::string_view text);
void trimBlanks(std::string& text);

}  // namespace filora
