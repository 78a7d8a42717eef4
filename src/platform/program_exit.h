// Every end of a program passes through here: deep code throws ProgramExit,
// main() catches it, runs the exit handlers and restores the terminal.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Exit codes of both programs. A run-time error ends with its error number.
inline constexpr int kExitSuccess = 0;  // Quit, or nothing asked of the program failed
inline constexpr int kExitFailure = 1;  // a stop on a failure, after its message
inline constexpr int kExitUsage = 2;    // a command line the program does not take

struct ProgramExit {
  int code = 0;
  std::string report;  // run-time error text for stderr, empty otherwise
};

[[noreturn]] void endProgram(int code);
// A file operation whose result was not tested failed: end with its code.
[[noreturn]] void runtimeError(int code, const std::string& what);

// Shared store code reports a failed file operation through the I/O-error
// exit, which in filora shows its message box and waits for Enter. A program
// without a screen installs a handler here that ends the program at once
// (it must not return); with none installed the exit goes on as in filora.
using IoFailureHandler = void (*)();
void setIoFailureHandler(IoFailureHandler handler);
void runIoFailureHandler();

// The file and the system's reason behind a failure, kept for one line on
// stderr once the screen is given back ("filora: file1.idx: Permission
// denied"). Lower layers note what failed where it failed; the program's
// main() prints the note after the terminal is restored. A later note
// replaces an earlier one: the last failure is the one that stopped things.
void noteFailure(const std::string& file, const std::string& reason);
// The same with the reason of a system error number (strerror).
void noteFailureErrno(const std::string& file, int err);
// "file1.idx: Permission denied", or "" when nothing failed.
std::string failureNote();
void clearFailureNote();

// A termination signal that arrives during a quiet wait (termination.h) is
// noted here and turned into a ProgramExit by the wait.
void noteTerminationRequest();
bool terminationRequested();
void clearTerminationRequest();

}  // namespace platform
