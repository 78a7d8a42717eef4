// filora: the database program. It keeps its files in the directory it is
// started in, or in the directory named on its command line.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/dir_lock.h"
#include "platform/last_words.h"
#include "platform/program_exit.h"
#include "platform/terminal_backend.h"
#include "platform/termination.h"
#include "shell/app.h"

namespace {

constexpr platform::ProgramCommand kCommand = {
    "filora",
    "Runs the Filora database with its files in DIR (by default the current\n"
    "directory): up to four databases, entry form, record list, search, print.",
    true, true};

}  // namespace

int main(int argc, char** argv) {
  const int code = platform::handleCommandLine(argc, argv, kCommand, stdout, stderr);
  if (code != platform::kRunProgram) return code;
  // One program per directory, before any file is read or written.
  platform::DirLock lock;
  const std::string refusal = platform::lockCurrentDirectory(lock);
  if (!refusal.empty()) {
    std::fprintf(stderr, "filora: %s\n", refusal.c_str());
    return platform::kExitFailure;
  }
  filora::RunResult result;
  try {
    platform::TerminalBackend terminal;
    try {
      terminal.start();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "filora: %s\n", e.what());
      return platform::kExitFailure;
    }
    platform::attachBackend(&terminal);
    result = filora::runFilora();
    terminal.shutdown();
    platform::attachBackend(nullptr);
  } catch (...) {
    // The last resort: the terminal is back (the backend's destructor), and
    // the user learns what happened.
    platform::attachBackend(nullptr);
    std::fprintf(stderr, "filora: stopped by an unexpected failure: %s\n",
                 platform::describeCurrentException().c_str());
    return platform::kExitFailure;
  }
  if (!result.report.empty()) std::fprintf(stderr, "filora: %s\n", result.report.c_str());
  platform::printLastWords("filora", result.exitCode, stderr);
  return result.exitCode;
}
