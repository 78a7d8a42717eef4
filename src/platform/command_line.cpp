#include "platform/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/program_exit.h"
#include "platform/version.h"

namespace platform {
namespace {

// The reason a directory cannot be started in, or "" when it can.
std::string directoryProblem(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(dir, ec);
  if (!std::filesystem::exists(st)) return dir + ": no such directory";
  if (!std::filesystem::is_directory(st)) return dir + ": not a directory";
  return {};
}

}  // namespace

CommandLine parseCommandLine(const ProgramCommand& program, const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return line;
  const std::string& first = args[0];
  if (args.size() == 1 && first == "--help") {
    line.action = CommandLine::Action::kHelp;
  } else if (args.size() == 1 && first == "--version") {
    line.action = CommandLine::Action::kVersion;
  } else if (args.size() == 1 && program.takesDirectory && !first.empty() && first[0] != '-') {
    line.directory = first;
    line.problem = directoryProblem(first);
    if (!line.problem.empty()) line.action = CommandLine::Action::kBadDirectory;
  } else {
    line.action = CommandLine::Action::kUsageError;
    if (!first.empty() && first[0] == '-' && first != "--help" && first != "--version")
      line.problem = "unknown option " + first;
    else
      line.problem = "unexpected argument " + args[args.size() > 1 ? 1 : 0];
  }
  return line;
}

bool enterDirectory(const std::string& dir, std::string& problem) {
  problem = directoryProblem(dir);
  if (problem.empty() && ::chdir(dir.c_str()) != 0) problem = dir + ": " + std::strerror(errno);
  return problem.empty();
}

std::string usageText(const ProgramCommand& program) {
  const std::string name = program.name;
  std::string text = "Usage: " + name + (program.takesDirectory ? " [DIR]\n" : "\n");
  text += "       " + name + " --help | --version\n\n";
  text += program.description;
  text += "\n\n  --help     show this help and exit\n";
  text += "  --version  show the program's name and version and exit\n\n";
  text += "See " + name + "(1).\n";
  return text;
}

int handleCommandLine(int argc, char** argv, const ProgramCommand& program, std::FILE* out,
                      std::FILE* err) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLine line = parseCommandLine(program, args);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(usageText(program).c_str(), out);
      return kExitSuccess;
    case CommandLine::Action::kVersion:
      std::fprintf(out, "%s %s\n", program.name, kVersion);
      return kExitSuccess;
    case CommandLine::Action::kUsageError:
      std::fprintf(err, "%s: %s\n%s", program.name, line.problem.c_str(),
                   usageText(program).c_str());
      return kExitUsage;
    case CommandLine::Action::kBadDirectory:
      std::fprintf(err, "%s: %s\n", program.name, line.problem.c_str());
      return kExitUsage;
    case CommandLine::Action::kRun:
      break;
  }
  std::string problem;
  if (!line.directory.empty() && !enterDirectory(line.directory, problem)) {
    std::fprintf(err, "%s: %s\n", program.name, problem.c_str());
    return kExitUsage;
  }
  return kRunProgram;
}

}  // namespace platform
