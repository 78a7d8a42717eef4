// The shared command-line reader: what getopt_long makes of a command line
// for filora, and the print destination that --printer sets.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer.h"

namespace platform {
namespace {

// The two programs differ only in the third value; the cases below show docprint refusing a
// directory operand that filora accepts.
constexpr ProgramCommand kFilora = {"filora", "", true, true};
constexpr ProgramCommand kDocprint = {"docprint", "", false, true};

using Action = CommandLine::Action;

// Each case gives the action, then the directory when the action is kRun or the problem text
// otherwise, and the printer.
TEST(CommandLine, OptionsOperandsAndProblems) {
  const struct {
    const ProgramCommand* program;
    std::vector<std::string> args;
    Action action;
    std::string directoryOrProblem;
    std::string printer;  // "" : not given
  } cases[] = {
      {&kFilora, {}, Action::kRun, "", ""},
      {&kFilora, {"-h"}, Action::kHelp, "", ""},
      {&kFilora, {"-V", "--help"}, Action::kHelp, "", ""},
      {&kFilora, {"--vers"}, Action::kVersion, "", ""},  // a long option may be shortened
      {&kFilora, {"--printer", "lab", "."}, Action::kRun, ".", "lab"},
      {&kFilora, {".", "--printer=lab"}, Action::kRun, ".", "lab"},
      {&kFilora, {"--", "-h"}, Action::kBadDirectory, "-h: no such directory", ""},
      {&kFilora, {"--printer="}, Action::kUsageError, "option --printer needs a destination", ""},
      {&kFilora, {"--printer"}, Action::kUsageError, "option --printer needs a value", ""},
      {&kFilora, {"--help=x"}, Action::kUsageError, "option --help takes no value", ""},
      {&kFilora, {"-hx"}, Action::kUsageError, "unknown option -x", ""},
      {&kFilora, {"--colour=red"}, Action::kUsageError, "unknown option --colour", ""},
      {&kFilora, {".", "."}, Action::kUsageError, "unexpected argument .", ""},
      {&kDocprint, {"."}, Action::kUsageError, "unexpected argument .", ""},
      {&kDocprint, {"--printer", "lab"}, Action::kRun, "", "lab"},
  };
  for (const auto& c : cases) {
    std::string line = c.program->name;
    for (const std::string& a : c.args) line += " " + a;
    // The trace rebuilds the command line, so a failing case names itself.
    SCOPED_TRACE(line);
    const CommandLine parsed = parseCommandLine(*c.program, c.args);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.action == Action::kRun ? parsed.directory : parsed.problem,
              c.directoryOrProblem);
    // printerGiven must be true exactly when the table expects a printer; an empty "--printer=" is
    // a usage error, so it counts as not given.
    EXPECT_EQ(parsed.printerGiven, !c.printer.empty());
    EXPECT_EQ(parsed.printer, c.printer);
  }
}

TEST(CommandLine, PrinterOptionSetsThePrintDestination) {
  // The print destination is shared by the whole process, so it is cleared before and after the
  // test and nothing carries over to other tests.
  setPrintDestination("");
  std::string docprint = "docprint", option = "--printer=lab printer";
  // handleCommandLine takes char*, so argv points into mutable strings; the value with a space
  // stays one argument, and argv ends with nullptr as a real one does.
  char* argv[] = {docprint.data(), option.data(), nullptr};
  EXPECT_EQ(handleCommandLine(2, argv, kDocprint, stdout, stderr), kRunProgram);
  EXPECT_EQ(printDestination(), "lab printer");
  setPrintDestination("");
}

}  // namespace
}  // namespace platform
