// Every end of a program passes through here: deep code throws ProgramExit,
// main() catches it, runs the exit handlers and restores the terminal.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct ProgramExit {
  int code = 0;
  std::string report;  // run-time error text for stderr, empty otherwise
};

[[noreturn]] void endProgram(int code);
// A file operation whose result was not tested failed: end with its code.
[[noreturn]] void runtimeError(int code, const std::string& what);

// Termination signals (SIGTERM, SIGHUP) are noted here by the terminal
// backend and turned into a ProgramExit at the next key read or delay.
void noteTerminationRequest();
bool terminationRequested();
void clearTerminationRequest();

}  // namespace platform
