// The command lines of both programs: --help and --version, and for filora
// the directory to start in. Handled before the terminal is taken, so a
// refused command line draws nothing and creates nothing.
//
//   const int code = platform::handleCommandLine(argc, argv, kFiloraCommand, stdout, stderr);
//   if (code != platform::kRunProgram) return code;
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

struct ProgramCommand {
  const char* name;         // "filora"
  const char* description;  // what the program does, for --help
  bool takesDirectory;      // filora [DIR]
};

inline constexpr int kRunProgram = -1;

// What a command line asks for; no side effect.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError, kBadDirectory };
  Action action = Action::kRun;
  std::string directory;  // kRun: the directory to start in ("" keeps the current one)
  std::string problem;    // kUsageError, kBadDirectory: what is wrong
};

CommandLine parseCommandLine(const ProgramCommand& program, const std::vector<std::string>& args);
std::string usageText(const ProgramCommand& program);

// Makes `dir` the current directory; false with the reason when it is
// missing, no directory, or cannot be entered.
bool enterDirectory(const std::string& dir, std::string& problem);

// Prints help or the version (to `out`, exit code 0) or a refusal (to `err`,
// exit code 2), or enters the directory asked for and returns kRunProgram.
int handleCommandLine(int argc, char** argv, const ProgramCommand& program, std::FILE* out,
                      std::FILE* err);

}  // namespace platform
