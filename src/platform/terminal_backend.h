// The backend for a real terminal: mirrors the 80x25 cell memory through our
// own renderer over the terminal database (screen_renderer.h: code page 437
// glyphs, PC colours, blink; one write per update) and turns the terminal's
// keys into PC key codes. Owns the terminal between start() and shutdown():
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
// anywhere else at once (termination.h); a crash signal gives the terminal
// back before the process dies of it. A terminal smaller than 80x25 (LINES
// and COLUMNS win where set) shows a request to enlarge it, with its size,
// and takes no keys until it is, but Esc or Ctrl-C, which end the program
// as a hang-up in a key wait does. Glyphs follow the locale: UTF-8, or
// ASCII and the terminal's line drawing (no byte above 127 is sent).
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
  // (alternate screen, raw keys from termios, the settings kept to be put
  // back exactly). Only one backend may run at a time. The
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
