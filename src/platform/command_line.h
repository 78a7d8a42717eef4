// The command lines of the three programs, read with the C library's
// getopt_long: -h/--help, -V/--version, "--" ends the options, and a usage
// error is one line and a hint on stderr with exit code 2. Handled before
// the terminal is taken, so a refused command line draws nothing and
// creates nothing.
//
//   const int code = platform::handleCommandLine(argc, argv, kFiloraCommand, stdout, stderr);
//   if (code != platform::kRunProgram) return code;
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One option a program takes. Options without a short form use ids above 255.
struct OptionDef {
  const char* longName;  // "printer"
  int id;                // the short letter ('C'), or an id of its own
  bool takesValue;
};

// The options and operands of a command line, in the order given.
struct ParsedOptions {
  std::vector<std::pair<int, std::string>> options;  // id, value
  std::vector<std::string> operands;
  std::string problem;  // a usage error: "unknown option --colour"
};

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionDef>& known);

// The usage error's two lines on `err`; returns kExitUsage.
int usageError(std::FILE* err, const char* program, const std::string& problem);

struct ProgramCommand {
  const char* name;         // "filora"
  const char* description;  // what the program does, for --help
  bool takesDirectory;      // filora [DIR]
  bool takesPrinter;        // --printer DEST
};

inline constexpr int kRunProgram = -1;

// What a command line asks for; no side effect.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError, kBadDirectory };
  Action action = Action::kRun;
  std::string directory;  // kRun: the directory to start in ("" keeps the current one)
  bool printerGiven = false;
  std::string printer;  // --printer DEST
  std::string problem;  // kUsageError, kBadDirectory: what is wrong
};

CommandLine parseCommandLine(const ProgramCommand& program, const std::vector<std::string>& args);
std::string usageText(const ProgramCommand& program);

// Makes `dir` the current directory; false with the reason when it is
// missing, no directory, or cannot be entered.
bool enterDirectory(const std::string& dir, std::string& problem);

// Prints help or the version (to `out`, exit code 0) or a refusal (to `err`,
// exit code 2), or sets the print destination and enters the directory asked
// for and returns kRunProgram.
int handleCommandLine(int argc, char** argv, const ProgramCommand& program, std::FILE* out,
                      std::FILE* err);

// True when the stream is a terminal (a person typing, not a file or a pipe).
bool isTerminal(std::FILE* stream);

}  // namespace platform
