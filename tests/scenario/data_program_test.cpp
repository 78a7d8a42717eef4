// The filora-data program itself: its exact command line, exit codes 0, 1
// and 2, and nothing on standard output but data or the check's report.
#include "data/data_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/version.h"
#include "support/data_run.h"
#include "support/database_state.h"
#include "support/fixtures.h"
#include "support/sweep.h"

namespace filora::test {
namespace {

// Each case runs the built binary in a sandbox where File 1 holds one record, "Ann", and the
// directory "sub" is empty. The table ties exit code 0 to success, 1 to a refusal about the data
// or its files, and 2 to a mistake on the command line.
TEST(DataProgram, CommandLinesAndTheirExitCodes) {
  fixture::Sandbox box;
  fixture::define(0, "People", {{"Name", 8}});
  fixture::addRecord(0, {"Ann"});
  // "sub" holds no Filora files, so every "-C sub" spelling must end in the same "no Filora files
  // in sub" refusal. Usage errors must also leave it empty.
  std::filesystem::create_directory("sub");
  const std::string version = std::string("filora-data ") + platform::kVersion + "\n";
  // The hint begins with a newline, so a usage error is one message line followed by this second
  // line, as the newline count below expects.
  const std::string tryHelp = "\nTry 'filora-data --help' for more information.\n";
  const std::string noFilesInSub = "filora-data: no Filora files in sub\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;     // exact
    // errHas is matched as a part because some messages, such as "No such file", may go on with
    // more text after it.
    std::string errHas;  // a part of standard error ("" for none at all)
  } cases[] = {
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"export", "1"}, 0, "Name\r\nAnn\r\n", ""},
      {{"export", "1", "--format", "jsonl"}, 0, "{\"record\": 1, \"fields\": [\"Ann\"]}\n", ""},
      {{"--format=tsv", "export", "1"}, 0, "Name\nAnn\n", ""},
      {{"-C", "sub", "export", "1"}, 1, "", "filora-data: File 1 is not defined\n"},
      {{"-C", "sub", "check"}, 1, "", noFilesInSub},
      {{"-Csub", "check"}, 1, "", noFilesInSub},
      {{"--directory=sub", "check"}, 1, "", noFilesInSub},
      {{"--directory", "sub", "check"}, 1, "", noFilesInSub},
      {{"check", "-C", "sub"}, 1, "", noFilesInSub},
      {{"import", "1"}, 1, "", "filora-data: -: the header is missing\n"},
      {{"import", "1", "missing.csv"}, 1, "", "filora-data: missing.csv: No such file"},
      {{"import", "1", "--", "-odd.csv"}, 1, "", "filora-data: -odd.csv: No such file"},
      {{}, 2, "", "filora-data: no command" + tryHelp},
      {{"export"}, 2, "", "filora-data: export needs a SLOT, 1 to 4" + tryHelp},
      {{"export", "0"}, 2, "", "SLOT must be 1, 2, 3 or 4, not 0" + tryHelp},
      {{"export", "1", "--format", "xml"},
       2,
       "",
       "unknown format xml (csv, tsv or jsonl)" + tryHelp},
      {{"import", "1", "--format", "jsonl"}, 2, "", "unknown format jsonl (csv or tsv)"},
      {{"import", "1", "--comments"}, 2, "", "--comments is only for export"},
      {{"import", "1", "a.csv", "b.csv"}, 2, "", "unexpected argument b.csv"},
      {{"check", "1"}, 2, "", "unexpected argument 1"},
      {{"-C"}, 2, "", "filora-data: option -C needs a value" + tryHelp},
      {{"--directory"}, 2, "", "filora-data: option --directory needs a value" + tryHelp},
      {{"-C", "nowhere", "check"}, 2, "", "filora-data: nowhere: no such directory" + tryHelp},
      {{"export", "1", "--colour"}, 2, "", "filora-data: unknown option --colour" + tryHelp},
      {{"-x", "check"}, 2, "", "filora-data: unknown option -x" + tryHelp},
      {{"--comments=yes", "export", "1"}, 2, "", "option --comments takes no value"},
      {{"--", "--help"}, 2, "", "unknown command --help"},
      {{"fix"}, 2, "", "unknown command fix"},
  };
  for (const auto& c : cases) {
    std::string line;
    // The rebuilt command line goes into the trace, so a failure names the case that broke.
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("filora-data" + line);
    // The snapshot is compared only for exit code 2: a usage error must not create, change or
    // remove any file.
    const auto before = directoryFiles();
    // Standard input is empty, which is why "import 1" with no FILE reads "-" and finds no header.
    const DataRun r = runDataBinary(c.args, "");
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    if (c.errHas.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    if (c.code == 2) {
      // Exactly two newlines: the message line and the hint line, nothing more.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one line and the hint";
      EXPECT_EQ(directoryFiles(), before);
      EXPECT_TRUE(std::filesystem::is_empty("sub"));
    }
  }
}

// FILE is named from where the command was started; -C moves only the
// data directory.
TEST(DataProgram, FileIsNamedFromTheStartingDirectory) {
  fixture::Sandbox box;
  std::filesystem::create_directory("d3");
  // Both directories hold a rows.csv; the import must read the one beside the starting directory,
  // not the one in d3.
  writeFileBytes("rows.csv", "Name\r\nAnn\r\n");
  writeFileBytes("d3/rows.csv", "Name\r\nNot this one\r\n");
  // The definition is made while inside d3, so d3 is the data directory that -C then points to.
  std::filesystem::current_path("d3");
  fixture::define(0, "People", {{"Name", 12}});
  std::filesystem::current_path("..");
  // "-C d3" moves only the data directory, so rows.csv still names the copy holding "Ann".
  DataRun r = runDataBinary({"-C", "d3", "import", "1", "rows.csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "imported 1 record\n");
  r = runDataBinary({"-Cd3", "export", "1"});
  EXPECT_EQ(r.out, "Name\r\nAnn\r\n");
  // A refusal names the input as the user typed it.
  writeFileBytes("bad.csv", "Name\r\nAnn,x\r\n");
  // The refusal names "bad.csv" as typed, not a path made from d3.
  r = runDataBinary({"--directory=d3", "import", "1", "bad.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "filora-data: bad.csv:2:2: 2 columns where the header has 1\n");
}

TEST(DataProgram, HelpGoesToStandardOutput) {
  fixture::Sandbox box;
  // The short and long help options must print the same text.
  EXPECT_EQ(runDataBinary({"-h"}).out, runDataBinary({"--help"}).out);
  // --help after a command still prints help and succeeds, with nothing on standard error.
  const DataRun r = runDataBinary({"export", "1", "--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // rfind with position 0 is a starts-with test: standard output must open with this usage block.
  EXPECT_EQ(r.out.rfind("Usage: filora-data [-C DIR] export SLOT [--format csv|tsv|jsonl] "
                        "[--comments]\n       filora-data [-C DIR] import SLOT [FILE|-] "
                        "[--format csv|tsv]\n       filora-data [-C DIR] check\n"
                        "       filora-data --help | --version\n",
                        0),
            0u)
      << r.out;
}

TEST(DataProgram, ImportFromAFileAndFromStandardInput) {
  fixture::Sandbox box;
  fixture::define(0, "People", {{"Name", 8}, {"City", 6}});
  writeFileBytes("rows.tsv", "Name\tCity\nAnn\tOslo\n");
  // --format may come after FILE; this TSV uses bare newlines.
  DataRun r = runDataBinary({"import", "1", "rows.tsv", "--format", "tsv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "imported 1 record\n");
  // "-" reads standard input, here CSV with CRLF endings; "Abe," yields an empty City.
  r = runDataBinary({"import", "1", "-"}, "Name,City\r\nBob,Rome\r\nAbe,\r\n");
  EXPECT_EQ(r.err, "imported 2 records\n");
  r = runDataBinary({"export", "1", "--format", "tsv"});
  // Export lists records by key (Abe, Ann, Bob), not in import order, and writes the empty City as
  // an empty column.
  EXPECT_EQ(r.out, "Name\tCity\nAbe\t\nAnn\tOslo\nBob\tRome\n");
}

// Standard input from a terminal: the user is told how the input ends
// before the import waits for it.
TEST(DataProgram, ImportFromATerminalSaysHowToEndTheInput) {
  fixture::Sandbox box;
  fixture::define(0, "People", {{"Name", 8}});
  // A pseudo-terminal pair is opened. Its master is granted and unlocked so that the slave named
  // by ptsname can be opened as a terminal input.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::FILE* terminal = std::fopen(::ptsname(master), "r");
  ASSERT_NE(terminal, nullptr);
  // Typed ahead: two lines, then Ctrl-D on an empty line ends the input.
  const std::string typed = "Name\nAnn\n\x04";
  // The keys are written to the master before the run, so the import finds them already typed
  // ahead.
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  // runFiloraData is called in-process rather than as the binary, so its input stream can be the
  // terminal slave.
  const int code = data::runFiloraData({"import", "1"}, terminal, out, err);
  std::string said(256, '\0');
  std::rewind(err);
  // Standard error is rewound and read back into a 256-byte buffer cut to the bytes read.
  said.resize(std::fread(said.data(), 1, said.size(), err));
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(said,
            "filora-data: reading CSV from the terminal; end it with Ctrl-D\n"
            "imported 1 record\n");
  for (std::FILE* f : {terminal, out, err}) std::fclose(f);
  ::close(master);
}

// The real program killed (SIGKILL) at moments through an import of 1000
// records: whenever it dies, recovery leaves the files before or after it.
TEST(DataProgram, AnImportKilledAtAnyMomentLeavesOldOrNew) {
  fixture::Sandbox box;
  fixture::define(0, "Wide", {{"Name", 40}, {"Text", 200}});
  fixture::addRecords(0, {{"also kept", "two"}, {"kept", "one"}});
  std::string rows = "Name,Text\n";
  // 998 rows plus the two kept records make 1000. r * 7919 % 1000 equals r * 919 % 1000, and 919
  // shares no factor with 1000, so the names are distinct but scrambled: r = 1 gives "row 919", r
  // = 2 gives "row 838".
  for (int r = 0; r < 1000 - 2; ++r)
    rows += "row " + std::to_string(r * 7919 % 1000) + "," + std::string(200, 't') + "\n";
  writeFileBytes("rows.csv", rows);
  std::string problem;
  // The state before the import and the state after a completed import are the only two outcomes a
  // killed run may recover to.
  const auto before = readDatabaseState(problem);
  ASSERT_TRUE(before) << problem;
  const DataRun done = runData({"import", "1", "rows.csv"});
  ASSERT_EQ(done.code, 0) << done.err;
  const auto after = readDatabaseState(problem);
  ASSERT_TRUE(after) << problem;
  for (const char* delay : {"0", "0.005", "0.02", "0.05", "0.1", "0.2", "0.4"}) {
    SCOPED_TRACE(std::string("killed after ") + delay + " s");
    // Back to the state before the import.
    const std::string dir = std::filesystem::current_path();
    // Each delay starts from scratch: every file is removed and the definition, records and input
    // are rebuilt.
    for (const auto& [name, bytes] : directoryFiles()) std::filesystem::remove(name);
    fixture::define(0, "Wide", {{"Name", 40}, {"Text", 200}});
    fixture::addRecords(0, {{"also kept", "two"}, {"kept", "one"}});
    writeFileBytes("rows.csv", rows);
    // The binary runs in the background, the shell sleeps for the delay, then SIGKILLs that job
    // ($!) and waits to reap it. A delay of "0" kills it almost at once.
    const std::string command = std::string("'") + FILORA_DATA_BINARY +
                                "' import 1 rows.csv 2>/dev/null & sleep " + delay +
                                "; kill -9 $! 2>/dev/null; wait";
    // std::system returns -1 only when no shell could be run; the import's own exit status is not
    // checked.
    ASSERT_NE(std::system(command.c_str()), -1);
    std::filesystem::remove("rows.csv");
    // The sandbox directory is printed so a failing state can be looked at.
    ASSERT_TRUE(recoversOldOrNew(*before, *after)) << dir;
  }
}

}  // namespace
}  // namespace filora::test
