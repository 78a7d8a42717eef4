// Test-only program: runs the terminal backend and the console and writes
// every key it decodes as "#nnn ch scan" on a scrolling log, so a test can
// type into it through a terminal and read back what the program would get.
// Row 1 shows glyphs in colour for the rendering checks; Ctrl-Q ends.
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/program_exit.h"
#include "platform/terminal_backend.h"

namespace {

void writeAt(int x, int y, const std::string& text, uint8_t attr) {
  platform::setTextAttr(attr);
  platform::gotoXY(x, y);
  platform::writeText(text);
}

void drawHeader() {
  // Box corners and edge, heart, house, then a word in yellow on blue and
  // one in black on light grey (the highlight of menus).
  writeAt(1, 1, "\xC9\xCD\xBB\x03\x7F", 0x0F);
  writeAt(7, 1, "YELLOWONBLUE", 0x1E);
  writeAt(20, 1, "BAR", 0x70);
  writeAt(24, 1, "pid " + std::to_string(getpid()), 0x07);
  writeAt(1, 2, "Ctrl-Q ends", 0x07);
}

int run(platform::TerminalBackend& terminal) {
  terminal.start();
  platform::attachBackend(&terminal);
  platform::resetConsole();
  drawHeader();
  platform::setWindow(1, 3, platform::kScreenCols, platform::kScreenRows);
  platform::setTextAttr(0x07);
  for (int n = 1;; ++n) {
    int ch = platform::readKey();
    int scan = ch == 0 ? platform::readKey() : 0;
    char line[32];
    std::snprintf(line, sizeof line, "#%03d %d %d", n % 1000, ch, scan);
    platform::writeText(line);
    platform::writeLineEnd();
    if (ch == 17) return 0;
  }
}

}  // namespace

int main() {
  platform::TerminalBackend terminal;
  int code = 0;
  try {
    code = run(terminal);
  } catch (const platform::ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    terminal.shutdown();
    std::fprintf(stderr, "keyprobe: %s\n", e.what());
    return 1;
  }
  terminal.shutdown();
  return code;
}
