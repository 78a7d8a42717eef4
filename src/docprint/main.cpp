// docprint: prints the manual "filora.doc" on the printer "LPT1" of the
// current directory. The manual is taken from the current directory, else
// from where the programs' shared files are installed.
#include <cstdio>
#include <exception>

#include "docprint/docprint.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/help_location.h"
#include "platform/last_words.h"
#include "platform/program_exit.h"
#include "platform/terminal_backend.h"
#include "platform/termination.h"

namespace {

constexpr platform::ProgramCommand kCommand = {
    "docprint",
    "Prints the Filora manual, filora.doc, on the printer LPT1 of the current\n"
    "directory in pages of 66 lines, after asking whether the printer is ready.",
    false, true};

}  // namespace

int main(int argc, char** argv) {
  const int code = platform::handleCommandLine(argc, argv, kCommand, stdout, stderr);
  if (code != platform::kRunProgram) return code;
  int result = platform::kExitSuccess;
  try {
    platform::TerminalBackend terminal;
    try {
      terminal.start();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "docprint: %s\n", e.what());
      return platform::kExitFailure;
    }
    platform::attachBackend(&terminal);
    result = docprint::runDocprint(platform::locateSharedFile(docprint::kManualFile));
    terminal.shutdown();
    platform::attachBackend(nullptr);
  } catch (...) {
    // The last resort: the terminal is back (the backend's destructor), and
    // the user learns what happened.
    platform::attachBackend(nullptr);
    std::fprintf(stderr, "docprint: stopped by an unexpected failure: %s\n",
                 platform::describeCurrentException().c_str());
    return platform::kExitFailure;
  }
  platform::printLastWords("docprint", result, stderr);
  return result;
}
