/*
 * Turns a program's argument list into one action. getopt_long scans the list against the options
 * the program knows, and the options and operands are then checked; for a run, the directory is
 * tested. handleCommandLine prints help, the version or a usage error itself. Otherwise it enters
 * the directory, sets the print destination and returns kRunProgram so the caller goes on.
 * parseOptions resets getopt's global scan state before and after its loop, so it can be called
 * again in the same process.
 */
#include "platform/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/printer.h"
#include "platform/program_exit.h"
#include "platform/version.h"

namespace platform {
namespace {

// The reason a directory cannot be started in, or "" when it can.
std::string directoryProblem(const std::string& dir) {
  // The error_code form never throws; a status that cannot be read is not known to exist and is
  // reported as a missing directory.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(dir, ec);
  if (!std::filesystem::exists(st)) return dir + ": no such directory";
  if (!std::filesystem::is_directory(st)) return dir + ": not a directory";
  return {};
}

const OptionDef* optionWithId(const std::vector<OptionDef>& known, int id) {
  for (const OptionDef& s : known)
    if (s.id == id) return &s;
  return nullptr;
}

// How the user wrote an option: "-C" or "--directory".
std::string optionName(const OptionDef& def, const std::string& written) {
  // An option with no short letter can only have been written in the long form.
  if (written.rfind("--", 0) == 0 || def.id > 255) return std::string("--") + def.longName;
  return std::string("-") + static_cast<char>(def.id);
}

constexpr int kOptHelp = 'h';
constexpr int kOptVersion = 'V';
constexpr int kOptPrinter = 256;

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionDef>& known) {
  ParsedOptions parsed;
  // getopt_long reorders the pointers, never the texts: work on copies.
  std::vector<std::string> texts;
  texts.reserve(args.size() + 1);
  // getopt_long treats element 0 as the program name and skips it, so a placeholder goes in front
  // of the real arguments.
  texts.emplace_back("program");
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);

  // ':' first: a missing value is told apart from an unknown option.
  std::string shorts = ":";
  std::vector<option> longs;
  for (const OptionDef& s : known) {
    // Only ids that fit in a character get a short letter, each followed by ':' when it needs a
    // value.
    if (s.id <= 255) {
      shorts.push_back(static_cast<char>(s.id));
      if (s.takesValue) shorts.push_back(':');
    }
    // Every option, with or without a short letter, gets a long form that returns its id.
    longs.push_back({s.longName, s.takesValue ? required_argument : no_argument, nullptr, s.id});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  const int argc = static_cast<int>(texts.size());
  optind = 0;  // a fresh scan, also for a second command line in the same process
  opterr = 0;  // the messages are ours
  for (;;) {
    const int c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr);
    if (c == -1) break;
    if (c == '?' || c == ':') {
      // The word that held the refused option.
      const int at = optind - 1;
      // The bounds and null checks give an empty word rather than reading outside argv.
      const std::string written = at >= 1 && at < argc && argv[at] ? argv[at] : "";
      const OptionDef* def = optopt ? optionWithId(known, optopt) : nullptr;
      if (c == ':' && def) {
        parsed.problem = "option " + optionName(*def, written) + " needs a value";
      } else if (def && written.rfind("--", 0) == 0) {
        parsed.problem = "option " + optionName(*def, written) + " takes no value";
      } else if (optopt && optopt <= 255) {
        parsed.problem = std::string("unknown option -") + static_cast<char>(optopt);
      } else {
        // An unknown long option leaves optopt at 0; the written word is shown up to any '=', so
        // --colour=red is reported as --colour.
        parsed.problem = "unknown option " + written.substr(0, written.find('='));
      }
      return parsed;
    }
    // Options without a value are stored with an empty string.
    parsed.options.emplace_back(c, optarg ? optarg : "");
  }
  // getopt_long has moved the operands behind the options, and "--" ends the options, so
  // everything from optind on is an operand.
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
  optind = 0;
  return parsed;
}

int usageError(std::FILE* err, const char* program, const std::string& problem) {
  std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", program, problem.c_str(),
               program);
  return kExitUsage;
}

CommandLine parseCommandLine(const ProgramCommand& program, const std::vector<std::string>& args) {
  CommandLine line;
  // --help and --version are known to every program, and --printer only to programs that print.
  std::vector<OptionDef> known = {{"help", kOptHelp, false}, {"version", kOptVersion, false}};
  if (program.takesPrinter) known.push_back({"printer", kOptPrinter, true});
  const ParsedOptions parsed = parseOptions(args, known);
  const auto refuse = [&](std::string problem) {
    line.action = CommandLine::Action::kUsageError;
    line.problem = std::move(problem);
    return line;
  };
  if (!parsed.problem.empty()) return refuse(parsed.problem);
  for (const auto& [id, value] : parsed.options) {
    if (id == kOptHelp) line.action = CommandLine::Action::kHelp;
    // A --help anywhere wins over --version, whichever of the two comes first.
    if (id == kOptVersion && line.action != CommandLine::Action::kHelp)
      line.action = CommandLine::Action::kVersion;
    if (id == kOptPrinter) {
      // --printer= gives getopt_long an empty value, and that value is refused here.
      if (value.empty()) return refuse("option --printer needs a destination");
      line.printerGiven = true;
      line.printer = value;
    }
  }
  // Help and version ignore operands, so a surplus of arguments after --help still prints the
  // help.
  if (line.action != CommandLine::Action::kRun) return line;
  // At most one operand, the directory, is allowed, and none for a program without one; an "x"
  // given to such a program is refused as "unexpected argument x".
  const size_t most = program.takesDirectory ? 1 : 0;
  if (parsed.operands.size() > most) return refuse("unexpected argument " + parsed.operands[most]);
  if (!parsed.operands.empty()) {
    line.directory = parsed.operands[0];
    // The directory is only tested here; handleCommandLine enters it later.
    line.problem = directoryProblem(line.directory);
    if (!line.problem.empty()) line.action = CommandLine::Action::kBadDirectory;
  }
  return line;
}

bool enterDirectory(const std::string& dir, std::string& problem) {
  problem = directoryProblem(dir);
  // The checks run before chdir, so a missing directory gets its own message; errno is read right
  // after chdir fails.
  if (problem.empty() && ::chdir(dir.c_str()) != 0) problem = dir + ": " + std::strerror(errno);
  return problem.empty();
}

std::string usageText(const ProgramCommand& program) {
  const std::string name = program.name;
  std::string text = "Usage: " + name + (program.takesPrinter ? " [--printer DEST]" : "") +
                     (program.takesDirectory ? " [DIR]\n" : "\n");
  text += "       " + name + " --help | --version\n\n";
  text += program.description;
  text += "\n\n";
  if (program.takesPrinter)
    text +=
        "  --printer DEST  print on the spooler's destination DEST (\"default\": the\n"
        "                  default one) in place of the file LPT1\n";
  text += "  -h, --help      show this help and exit\n";
  text += "  -V, --version   show the program's name and version and exit\n\n";
  text += "See " + name + "(1).\n";
  return text;
}

int handleCommandLine(int argc, char** argv, const ProgramCommand& program, std::FILE* out,
                      std::FILE* err) {
  std::vector<std::string> args;
  // argv[0] is the program's own path, not an argument.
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
    case CommandLine::Action::kBadDirectory:
      return usageError(err, program.name, line.problem);
    case CommandLine::Action::kRun:
      break;
  }
  std::string problem;
  // Entering can still fail after parsing succeeded, because chdir itself may be refused.
  if (!line.directory.empty() && !enterDirectory(line.directory, problem))
    return usageError(err, program.name, problem);
  // The print destination is set only once the directory has been entered.
  if (line.printerGiven) setPrintDestination(line.printer);
  return kRunProgram;
}

bool isTerminal(std::FILE* stream) {
  // A null stream counts as no terminal; isatty returns 1 only for a terminal descriptor.
  return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

}  // namespace platform
