// The display-and-keyboard seam. The console (console.h) owns the 80x25 cell
// memory; a backend only shows it and supplies keys, time and sound.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kCellBytes = kScreenCols * kScreenRows * 2;  // 4000

// One key as the PC keyboard delivers it: a character code, or 0 with a scan
// code for an extended key (function keys, cursor keys, Alt combinations).
struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Mirror the cell memory and the cursor to the display. Called before every
  // blocking key read and before every delay.
  virtual void present(const uint8_t* cells, int cursorCol, int cursorRow, bool cursorVisible) = 0;
  // Blocks until a key arrives. May end the program (ProgramExit) when a
  // termination signal arrives or, headless, when the key script is used up.
  virtual Key readKey() = 0;
  // Never blocks and never consumes.
  virtual bool keyWaiting() = 0;
  virtual void delay(int ms) = 0;
  virtual void sound(int hz) = 0;
  virtual void noSound() = 0;
  // Video mode 7: a monochrome display.
  virtual bool monochrome() const = 0;
  // Give the terminal back to the shell (idempotent).
  virtual void shutdown() {}
};

}  // namespace platform
