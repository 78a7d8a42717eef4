// The text console: one 80x25 cell memory (character byte in code page 437,
// attribute byte), a text window, a cursor and a current attribute, in the
// manner of the PC text mode. Everything that draws, draws here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace platform {

struct WindowRect {
  int x1 = 1, y1 = 1, x2 = kScreenCols, y2 = kScreenRows;
};

// The backend that shows the cells and supplies keys. Must be attached before
// any key, delay or sound call. resetConsole() puts the console in its power-on
// state (whole-screen window, attribute 7, blank cells, cursor visible).
void attachBackend(Backend* backend);
Backend* attachedBackend();
void resetConsole();

// Cell memory: cell (x, y) is at byte (y - 1) * 160 + (x - 1) * 2.
uint8_t* cellMemory();
uint8_t cellChar(int x, int y);
uint8_t cellAttr(int x, int y);

// Window and cursor; positions are 1-based and relative to the window.
void setWindow(int x1, int y1, int x2, int y2);
void wholeScreenWindow();
WindowRect currentWindow();
void gotoXY(int x, int y);
int whereX();
int whereY();
void clearScreen();     // clears the window in the current attribute
void clearToLineEnd();  // from the cursor to the window's right edge

// Attribute: foreground above 15 blinks; a background keeps its low 3 bits.
void setForeground(int color);
void setBackground(int color);
uint8_t textAttr();
void setTextAttr(uint8_t attr);

// Writes bytes at the cursor; every byte is a glyph (no control codes).
void writeText(std::string_view text);
void writeLineEnd();  // carriage return and line feed, scrolling at the bottom

// Keyboard: a character, or 0 followed on the next call by a scan code.
int readKey();
bool keyPressed();

void delayMs(int ms);
void sound(int hz);
void noSound();

// Cursor shape by scan lines; a start line of 0x20 hides the cursor.
void setCursorShape(int startLine, int endLine);
bool cursorVisible();

// Video mode 7.
bool isMonochrome();

}  // namespace platform
