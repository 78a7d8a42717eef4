// The backend for a real terminal: mirrors the 80x25 cell memory with curses
// (code page 437 glyphs, PC colours, blink) and turns the terminal's keys into
// PC key codes. Owns the terminal between start() and shutdown():
//
//   platform::TerminalBackend terminal;
//   terminal.start();                  // throws std::runtime_error without a terminal
//   platform::attachBackend(&terminal);
//   ... run; every end unwinds to main() ...
//   terminal.shutdown();               // also done by the destructor
//
// While it runs: Ctrl-C is an ordinary key (3); Ctrl-Z suspends to the shell
// and the screen comes back on resume; SIGTERM, SIGHUP and SIGINT end the
// program: during a key wait or a delay through ProgramExit with code 0,
// anywhere else at once (termination.h); a terminal smaller than 80x25 shows
// a request to enlarge it and takes no keys until it is.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Installs the signal handlers, then takes the terminal on stdin/stdout
  // (alternate screen, raw keys). Only one backend may run at a time. The
  // first present, key read or delay starts it if nobody has; after
  // shutdown() it stays stopped.
  void start();
  bool running() const;

  void present(const uint8_t* cells, int cursorCol, int cursorRow, bool cursorVisible) override;
  Key readKey() override;
  bool keyWaiting() override;
  void delay(int ms) override;
  void sound(int hz) override;
  void noSound() override;
  bool monochrome() const override;
  // Gives the terminal back as it was (main screen, cooked mode, cursor shown)
  // and puts back the signal handlers that were there before start().
  void shutdown() override;

 private:
  void ensureStarted();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
