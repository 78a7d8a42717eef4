// The command lines of filora and docprint, run in a real terminal: what each
// prints and where, its exit code, and which files it leaves behind. Also
// the terminals that are refused, and an installed docprint that finds the
// installed manual.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and directory under dir, as paths relative to it.
std::set<std::string> treeOf(const std::string& dir) {
  std::set<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    paths.insert(fs::relative(e.path(), dir).string());
  return paths;
}

const std::vector<std::string> kDataFiles = {
    "file1.def",    "file2.def",    "file3.def",    "file4.def",   "file1.idx", "file2.idx",
    "file3.idx",    "file4.idx",    "file1.dat",    "file2.dat",   "file3.dat", "file4.dat",
    "comment1.dat", "comment2.dat", "comment3.dat", "comment4.dat"};

std::set<std::string> dataFilesIn(const std::string& prefix) {
  std::set<std::string> paths;
  for (const std::string& f : kDataFiles) paths.insert(prefix + f);
  return paths;
}

struct Ended {
  int code = -1;
  std::string out, err;
};

// A shell in tmux in a fresh work directory; what the programs print goes to
// files of a second directory, so the work directory shows only what they
// created.
class ProgramInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(work_.path().empty());
    ASSERT_FALSE(logs_.path().empty());
    // Not a first run (no splash), here and in the subdirectory "data".
    fs::create_directory(work_.path() + "/data");
    fs::create_directory(work_.path() + "/-d");
    std::ofstream(work_.path() + "/file10.dat").close();
    std::ofstream(work_.path() + "/data/file10.dat").close();
    std::ofstream(work_.path() + "/-d/file10.dat").close();
    std::ofstream(work_.path() + "/afile").close();
    tmux_ = std::make_unique<TmuxSession>(work_.path());
    ASSERT_TRUE(tmux_->ok()) << "tmux did not start";
  }

  // Starts `command` in the pane with stderr (and stdout unless it must be
  // the terminal) going to files.
  void start(const std::string& command, bool stdoutToFile) {
    ++runs_;
    const std::string log = logs_.path() + "/" + std::to_string(runs_);
    std::string line = command;
    if (stdoutToFile) line += " >" + log + ".out";
    line += " 2>" + log + ".err; echo $? >" + log + ".part; mv " + log + ".part " + log + ".code";
    tmux_->type(line);
    tmux_->keys({"Enter"});
  }

  Ended waitForEnd() {
    const std::string log = logs_.path() + "/" + std::to_string(runs_);
    Ended e;
    if (!tmux_->waitFor([&](const std::vector<std::string>&) { return fs::exists(log + ".code"); }))
      return e;
    e.code = std::atoi(readFile(log + ".code").c_str());
    e.out = readFile(log + ".out");
    e.err = readFile(log + ".err");
    return e;
  }

  TempDir work_, logs_;
  std::unique_ptr<TmuxSession> tmux_;
  int runs_ = 0;
};

struct CommandCase {
  const char* name;
  std::string command;  // run in the work directory
  std::string screen;   // shown while it runs ("" for a command that just ends)
  std::string answer;   // the key that ends it then
  int code;
  std::string out;  // stdout holds this (exactly, when exactOut)
  bool exactOut;
  std::string err;  // stderr holds this ("" : stderr is empty)
  std::set<std::string> created;
};

const std::string kFilora = FILORA_BINARY;
const std::string kDocprint = FILORA_DOCPRINT;

std::string tryHelp(const std::string& program) {
  return "\nTry '" + program + " --help' for more information.\n";
}

const CommandCase kCommandCases[] = {
    {"FiloraWithoutArguments", kFilora, " File 1    ", "Escape", 0, "", true, "", dataFilesIn("")},
    {"FiloraHelp",
     kFilora + " --help",
     "",
     "",
     0,
     "Usage: filora [--printer DEST] [DIR]",
     false,
     "",
     {}},
    {"FiloraShortHelp",
     kFilora + " -h",
     "",
     "",
     0,
     "Usage: filora [--printer DEST] [DIR]",
     false,
     "",
     {}},
    {"FiloraShortVersion", kFilora + " -V", "", "", 0, "filora " FILORA_VERSION "\n", true, "", {}},
    {"FiloraAfterDoubleDash", kFilora + " -- -d", " File 1    ", "Escape", 0, "", true, "",
     dataFilesIn("-d/")},
    {"FiloraPrinterNeedsADestination",
     kFilora + " --printer",
     "",
     "",
     2,
     "",
     true,
     "filora: option --printer needs a value" + tryHelp("filora"),
     {}},
    {"FiloraShortOptionUnknown",
     kFilora + " -x data",
     "",
     "",
     2,
     "",
     true,
     "filora: unknown option -x" + tryHelp("filora"),
     {}},
    {"FiloraVersion",
     kFilora + " --version",
     "",
     "",
     0,
     "filora " FILORA_VERSION "\n",
     true,
     "",
     {}},
    {"FiloraInADirectory", kFilora + " data", " File 1    ", "Escape", 0, "", true, "",
     dataFilesIn("data/")},
    {"FiloraInAMissingDirectory",
     kFilora + " missing",
     "",
     "",
     2,
     "",
     true,
     "filora: missing: no such directory" + tryHelp("filora"),
     {}},
    {"FiloraInAFile",
     kFilora + " afile",
     "",
     "",
     2,
     "",
     true,
     "filora: afile: not a directory" + tryHelp("filora"),
     {}},
    {"FiloraUnknownOption",
     kFilora + " --colour",
     "",
     "",
     2,
     "",
     true,
     "filora: unknown option --colour" + tryHelp("filora"),
     {}},
    {"FiloraTwoDirectories",
     kFilora + " data data",
     "",
     "",
     2,
     "",
     true,
     "filora: unexpected argument data" + tryHelp("filora"),
     {}},
    {"DocprintWithoutArguments", kDocprint, "Are you ready to Print", "n", 0, "", true, "", {}},
    {"DocprintHelp",
     kDocprint + " --help",
     "",
     "",
     0,
     "Usage: docprint [--printer DEST]\n",
     false,
     "",
     {}},
    {"DocprintShortHelp",
     kDocprint + " -h",
     "",
     "",
     0,
     "Usage: docprint [--printer DEST]\n",
     false,
     "",
     {}},
    {"DocprintShortVersion",
     kDocprint + " -V",
     "",
     "",
     0,
     "docprint " FILORA_VERSION "\n",
     true,
     "",
     {}},
    {"DocprintVersion",
     kDocprint + " --version",
     "",
     "",
     0,
     "docprint " FILORA_VERSION "\n",
     true,
     "",
     {}},
    {"DocprintWithADirectory",
     kDocprint + " data",
     "",
     "",
     2,
     "",
     true,
     "docprint: unexpected argument data" + tryHelp("docprint"),
     {}},
    {"DocprintOperandAfterDoubleDash",
     kDocprint + " -- --help",
     "",
     "",
     2,
     "",
     true,
     "docprint: unexpected argument --help" + tryHelp("docprint"),
     {}},
};

class CommandLine : public ProgramInTmux, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLine, ExitCodeOutputAndFiles) {
  const CommandCase& c = GetParam();
  const std::set<std::string> before = treeOf(work_.path());
  const bool runsOnScreen = !c.screen.empty();
  start(c.command, !runsOnScreen);
  if (runsOnScreen) {
    ASSERT_TRUE(tmux_->waitForText(c.screen)) << tmux_->screenText();
    tmux_->keys({c.answer});
  }
  const Ended e = waitForEnd();
  EXPECT_EQ(e.code, c.code) << tmux_->screenText();
  if (c.exactOut) {
    EXPECT_EQ(e.out, c.out);
  } else {
    EXPECT_NE(e.out.find(c.out), std::string::npos) << e.out;
  }
  if (c.code == 2) {
    EXPECT_EQ(e.err, c.err) << "one line and the hint, and nothing else";
  } else if (c.err.empty()) {
    EXPECT_EQ(e.err, "");
  } else {
    EXPECT_NE(e.err.find(c.err), std::string::npos) << e.err;
  }

  std::set<std::string> created;
  for (const std::string& p : treeOf(work_.path()))
    if (!before.count(p)) created.insert(p);
  EXPECT_EQ(created, c.created);
  // The full-screen programs were never started for the others.
  if (!runsOnScreen) {
    EXPECT_EQ(tmux_->screenText().find("\u2554"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that cannot move the cursor is refused before anything is drawn
// or created: TERM=dumb, and a terminfo entry without cursor addressing.
TEST_F(ProgramInTmux, TerminalWithoutCursorAddressingIsRefused) {
  const std::string terminfo = logs_.path() + "/terminfo";
  const std::string source = logs_.path() + "/nocup.src";
  std::ofstream(source) << "nocup|a terminal without cursor addressing,\n"
                           "\tcols#80, lines#25, bel=^G, cr=\\r, cud1=\\n, ind=\\n,\n";
  const std::string tic = "tic -x -o " + terminfo + " " + source + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(tic.c_str()), 0) << "tic could not compile the entry";
  const std::set<std::string> before = treeOf(work_.path());
  for (const std::string& program : {kFilora, kDocprint}) {
    for (const std::string& env :
         {std::string("TERM=dumb"), "TERMINFO=" + terminfo + " TERM=nocup"}) {
      tmux_->type("clear");
      tmux_->keys({"Enter"});
      start(env + " " + program, false);
      const Ended e = waitForEnd();
      EXPECT_EQ(e.code, 1) << env << " " << program;
      EXPECT_NE(e.err.find("cannot move the cursor"), std::string::npos) << e.err;
      EXPECT_EQ(tmux_->screenText().find("File 1"), std::string::npos);
      EXPECT_EQ(tmux_->screenText().find("Are you ready"), std::string::npos);
    }
  }
  EXPECT_EQ(treeOf(work_.path()), before);
}

// A failure that ends a program shows its message as it always did; once
// the terminal is given back, one line on stderr names the file and the
// system's reason. Permissions do not bind root, so root runs the programs
// as the user nobody.
struct FailureCase {
  const char* name;
  std::function<void(const std::string& dir)> prepare;  // the directory it runs in
  enum class Program { kFilora, kDocprint, kDocprintAlone } program;
  std::string question;  // answered with y first ("" for none)
  std::string screen;    // the failure's message
  std::string err;
};

void touch(const std::string& path, fs::perms perms) {
  std::ofstream(path).close();
  fs::permissions(path, perms);
}

const FailureCase kFailureCases[] = {
    {"UnreadableIndex",
     [](const std::string& dir) {
       for (const char* def : {"file1.def", "file2.def", "file3.def", "file4.def"})
         touch(dir + "/" + def, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
       touch(dir + "/file1.idx", fs::perms::none);
       fs::permissions(dir, fs::perms::all);
     },
     FailureCase::Program::kFilora, "", "Cannot access disk",
     "filora: file1.idx: Permission denied\n"},
    {"ReadOnlyDirectory",
     [](const std::string& dir) {
       std::ofstream(dir + "/file10.dat").close();
       fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
     },
     FailureCase::Program::kFilora, "", "Cannot access disk",
     "filora: file1.def: Permission denied\n"},
    {"MissingManual", [](const std::string&) {}, FailureCase::Program::kDocprintAlone,
     "Are you ready to Print", "Unable to access file",
     "docprint: filora.doc: No such file or directory\n"},
    // A print that fails is named too, with the printer's reason.
    {"PrinterThatIsADirectory", [](const std::string& dir) { fs::create_directory(dir + "/LPT1"); },
     FailureCase::Program::kDocprint, "Are you ready to Print", "Printer not ready",
     "docprint: LPT1: Is a directory\n"},
};

class FailureNote : public ProgramInTmux, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureNote, MessageThenFileAndReasonOnStderr) {
  const FailureCase& c = GetParam();
  if (c.program == FailureCase::Program::kDocprintAlone &&
      (fs::exists("/usr/local/share/filora/filora.doc") ||
       fs::exists("/usr/share/filora/filora.doc")))
    GTEST_SKIP() << "an installed manual would be found";
  // Where nobody may enter; the logs are written by the shell itself.
  fs::permissions(work_.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  const std::string dir = work_.path() + "/case";
  fs::create_directory(dir);
  std::string program = c.program == FailureCase::Program::kFilora ? kFilora : kDocprint;
  if (c.program == FailureCase::Program::kDocprintAlone) {
    // A docprint with no manual beside it or in a share directory near it.
    fs::create_directory(work_.path() + "/bin");
    program = work_.path() + "/bin/docprint";
    fs::copy_file(kDocprint, program);
  }
  c.prepare(dir);
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  tmux_->type("cd case");
  tmux_->keys({"Enter"});
  start(asUser + program, false);
  if (!c.question.empty()) {
    ASSERT_TRUE(tmux_->waitForText(c.question)) << tmux_->screenText();
    tmux_->keys({"y"});
  }
  ASSERT_TRUE(tmux_->waitForText(c.screen)) << tmux_->screenText();
  tmux_->keys({"Enter"});
  const Ended e = waitForEnd();
  EXPECT_EQ(e.code, 1) << tmux_->screenText();
  EXPECT_EQ(e.err, c.err);
  fs::permissions(dir, fs::perms::all);  // so that the directory can be removed
}

INSTANTIATE_TEST_SUITE_P(Table, FailureNote, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Installed under a prefix of its own, docprint started in an empty
// directory prints the manual that was installed with it.
TEST_F(ProgramInTmux, InstalledDocprintFindsTheInstalledManual) {
  const std::string prefix = logs_.path() + "/prefix";
  const std::string install = std::string(FILORA_CMAKE) + " --install " FILORA_BUILD_DIR +
                              " --prefix " + prefix + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed";
  for (const char* f :
       {"bin/filora", "bin/docprint", "share/filora/filora.hlp", "share/filora/define.hlp",
        "share/filora/filora.doc", "share/man/man1/filora.1.gz", "share/man/man1/docprint.1.gz"})
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;

  fs::create_directory(work_.path() + "/empty");
  tmux_->type("cd empty");
  tmux_->keys({"Enter"});
  start(prefix + "/bin/docprint", false);
  ASSERT_TRUE(tmux_->waitForText("Are you ready to Print")) << tmux_->screenText();
  tmux_->keys({"y"});
  const Ended e = waitForEnd();
  EXPECT_EQ(e.code, 0) << e.err;
  const std::string manual = readFile(prefix + "/share/filora/filora.doc");
  const std::string printed = readFile(work_.path() + "/empty/LPT1");
  const std::string firstLine = manual.substr(0, manual.find('\n'));
  ASSERT_FALSE(firstLine.empty());
  EXPECT_EQ(printed.substr(0, firstLine.size() + 2), firstLine + "\r\n");
  EXPECT_EQ(printed.back(), '\f');
  EXPECT_EQ(treeOf(work_.path() + "/empty"), std::set<std::string>{"LPT1"});
}

}  // namespace
}  // namespace terminal_test
