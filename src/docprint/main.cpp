// docprint: prints the manual "filora.doc" on the printer "LPT1". It takes no
// command-line arguments and ends with exit code 0.
#include <cstdio>
#include <exception>

#include "docprint/docprint.h"
#include "platform/console.h"
#include "platform/terminal_backend.h"

int main() {
  int code = 0;
  {
    platform::TerminalBackend terminal;
    try {
      terminal.start();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "docprint: %s\n", e.what());
      return 1;
    }
    platform::attachBackend(&terminal);
    code = docprint::runDocprint();
    terminal.shutdown();
    platform::attachBackend(nullptr);
  }
  return code;
}
