// filora: the database program. It takes no command-line arguments and keeps
// its files in the current directory.
#include <cstdio>
#include <exception>

#include "platform/console.h"
#include "platform/terminal_backend.h"
#include "shell/app.h"

int main() {
  filora::RunResult result;
  {
    platform::TerminalBackend terminal;
    try {
      terminal.start();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "filora: %s\n", e.what());
      return 1;
    }
    platform::attachBackend(&terminal);
    result = filora::runFilora();
    terminal.shutdown();
    platform::attachBackend(nullptr);
  }
  if (!result.report.empty()) std::fprintf(stderr, "filora: %s\n", result.report.c_str());
  return result.exitCode;
}
