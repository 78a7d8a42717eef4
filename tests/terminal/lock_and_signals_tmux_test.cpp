// The real programs as real processes in tmux: one filora per directory, and
// SIGTERM, SIGHUP and SIGINT ending filora and docprint from a menu, from the
// middle of a print and from docprint's question, with the terminal given
// back. Prints are held in the middle by a printer FIFO that nobody reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/scenario.h"
#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

namespace fixture = filora::test::fixture;
using filora::test::readFileBytes;
using filora::test::ScratchDir;
using filora::test::writeFileBytes;

const char* const kDatabaseFiles[] = {
    "file1.def",    "file2.def",    "file3.def",    "file4.def",    "file1.idx", "file2.idx",
    "file3.idx",    "file4.idx",    "file1.dat",    "file2.dat",    "file3.dat", "file4.dat",
    "comment1.dat", "comment2.dat", "comment3.dat", "comment4.dat", "file10.dat"};

std::map<std::string, std::string> databaseBytes() {
  std::map<std::string, std::string> bytes;
  for (const char* name : kDatabaseFiles) bytes[name] = readFileBytes(name);
  return bytes;
}

bool openingMenuShown(const std::vector<std::string>& rows) {
  return rows.size() > 17 && columns(rows[11], 31, 1) == "\u2554" &&
         columns(rows[16], 32, 11) == " Quit      " && columns(rows[17], 31, 1) == "\u255A";
}

// Starts `program` in the pane and returns its process id (0 if it never
// showed); the shell prints "<tag>-EXIT=<status>" when it ends.
pid_t start(TmuxSession& tmux, const std::string& program, const std::string& pidFile,
            const std::string& tag) {
  tmux.type("echo BEFORE-" + tag + "; sh -c 'echo $$ > " + pidFile + "; exec " + program +
            "'; echo " + tag + "-EXIT=$?");
  tmux.keys({"Enter"});
  pid_t pid = 0;
  tmux.waitFor([&](const std::vector<std::string>&) {
    pid = static_cast<pid_t>(std::atoi(readFileBytes(pidFile).c_str()));
    return pid > 0;
  });
  return pid;
}

// The program has ended with `status` and the shell's screen is back: the
// line before it shows and nothing of its screens is left.
void expectEndedAndTerminalBack(TmuxSession& tmux, const std::string& tag, int status) {
  const std::string exitLine = tag + "-EXIT=" + std::to_string(status);
  EXPECT_TRUE(tmux.waitForText(exitLine)) << tmux.screenText();
  const std::string text = tmux.screenText();
  EXPECT_NE(text.find("BEFORE-" + tag + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u2554"), std::string::npos) << text;
  // The shell takes typed lines again: the terminal is out of raw mode.
  tmux.type("echo TYPED; echo AFTER");
  tmux.keys({"Enter"});
  EXPECT_TRUE(tmux.waitFor([](const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
      if (r == "AFTER") return true;
    return false;
  })) << tmux.screenText();
}

// Bytes waiting in a pipe's buffer.
int pendingBytes(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

class RealProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    writeFileBytes("file10.dat", "");  // not the first run: no splash
  }
  ScratchDir data;  // the current directory while the test runs
  TempDir aside;    // process ids, away from the data
  std::string pidFile(const std::string& name) const { return aside.path() + "/" + name; }
};

TEST_F(RealProcess, SecondFiloraIsRefusedWritesNothingAndTheLockDiesWithTheFirst) {
  fixture::define(0, "People", {{"Name", 10}});
  fixture::addRecord(0, {"Ann"}, fixture::commentPage({"about Ann"}));
  TmuxSession first(data.path()), second(data.path());
  ASSERT_TRUE(first.ok() && second.ok());
  const pid_t firstPid = start(first, FILORA_BINARY, pidFile("first"), "FIRST");
  ASSERT_TRUE(first.waitFor(openingMenuShown)) << first.screenText();
  const auto before = databaseBytes();

  start(second, FILORA_BINARY, pidFile("second"), "SECOND");
  EXPECT_TRUE(second.waitForText("in use by another Filora")) << second.screenText();
  EXPECT_TRUE(second.waitForText("SECOND-EXIT=1")) << second.screenText();
  EXPECT_EQ(databaseBytes(), before);

  // Killed outright, the first leaves no lock behind.
  ASSERT_EQ(::kill(firstPid, SIGKILL), 0);
  EXPECT_TRUE(first.waitForText("FIRST-EXIT=137")) << first.screenText();
  start(second, FILORA_BINARY, pidFile("third"), "THIRD");
  EXPECT_TRUE(second.waitFor(openingMenuShown)) << second.screenText();
  second.keys({"Escape"});
  EXPECT_TRUE(second.waitForText("THIRD-EXIT=0")) << second.screenText();
}

// In a menu the program waits for a key: a signal ends it through the normal
// exit path (exit code 0). Ctrl-C typed at the keyboard is only a key.
TEST_F(RealProcess, SignalInAMenuEndsFiloraCleanly) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signo);
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    const pid_t pid = start(tmux, FILORA_BINARY, pidFile("menu" + std::to_string(signo)), "FILORA");
    ASSERT_TRUE(tmux.waitFor(openingMenuShown)) << tmux.screenText();
    tmux.keys({"C-c", "F1"});  // still there after Ctrl-C: help opens
    EXPECT_TRUE(tmux.waitForText("Filora! Help System:")) << tmux.screenText();
    tmux.keys({"Space"});
    ASSERT_TRUE(tmux.waitFor([](const std::vector<std::string>& rows) {
      return openingMenuShown(rows) && rows[1].find("Help System") == std::string::npos;
    })) << tmux.screenText();
    ASSERT_EQ(::kill(pid, signo), 0);
    expectEndedAndTerminalBack(tmux, "FILORA", 0);
  }
}

// The other waits: the splash of a first run, and the request to enlarge a
// terminal that is too small.
TEST_F(RealProcess, SignalDuringTheSplashOrTheEnlargeRequestEndsFiloraCleanly) {
  for (const bool splash : {true, false}) {
    SCOPED_TRACE(splash ? "splash" : "enlarge");
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    if (splash) ::unlink("file10.dat");
    const pid_t pid = start(tmux, FILORA_BINARY, pidFile(splash ? "splash" : "enlarge"), "FILORA");
    if (splash) {
      ASSERT_TRUE(tmux.waitForText("READ THE")) << tmux.screenText();
    } else {
      ASSERT_TRUE(tmux.waitFor(openingMenuShown)) << tmux.screenText();
      tmux.resize(60, 20);
      ASSERT_TRUE(tmux.waitForText("Please enlarge the terminal")) << tmux.screenText();
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    expectEndedAndTerminalBack(tmux, "FILORA", 0);
  }
}

TEST_F(RealProcess, SignalAtDocprintsQuestionEndsItCleanly) {
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    const pid_t pid =
        start(tmux, FILORA_DOCPRINT, pidFile("question" + std::to_string(signo)), "DOCPRINT");
    ASSERT_TRUE(tmux.waitForText("<Y>es")) << tmux.screenText();
    ASSERT_EQ(::kill(pid, signo), 0);
    expectEndedAndTerminalBack(tmux, "DOCPRINT", 0);
  }
}

// A print that fills the printer FIFO and waits for the spooler to read: the
// signal finds the program busy, and it dies of it at once with the terminal
// put back. Printing changes no data file.
class SignalDuringPrint : public RealProcess {
 protected:
  void SetUp() override {
    RealProcess::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(::mkfifo("LPT1", 0644), 0);
    spooler_ = ::open("LPT1", O_RDONLY | O_NONBLOCK);  // open, but never reads
    ASSERT_GE(spooler_, 0);
  }
  void TearDown() override {
    if (spooler_ >= 0) ::close(spooler_);
  }

  // Waits until the pipe is full (all its pages but the one a writer waits
  // to have free): the printing program is stuck in a write.
  bool printerBlocked(TmuxSession& tmux) {
    return tmux.waitFor([this](const auto&) { return pendingBytes(spooler_) >= 65536 - 4096; });
  }

  // Empties the pipe for the next print.
  void drainSpooler() {
    char buf[4096];
    while (::read(spooler_, buf, sizeof buf) > 0) {
    }
  }

  int spooler_ = -1;
};

TEST_F(SignalDuringPrint, FiloraEndsAtOnce) {
  fixture::define(0, "People", {{"Name", 10}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 1000; ++r) rows.push_back({"name" + std::to_string(r)});
  fixture::addRecords(0, rows);
  const auto before = databaseBytes();
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    const pid_t pid =
        start(tmux, FILORA_BINARY, pidFile("print" + std::to_string(signo)), "FILORA");
    ASSERT_TRUE(tmux.waitFor(openingMenuShown)) << tmux.screenText();
    tmux.keys({"Enter", "Enter"});  // File 1, All
    ASSERT_TRUE(tmux.waitForText("name1")) << tmux.screenText();
    tmux.keys({"M-p"});
    ASSERT_TRUE(tmux.waitForText("Whole Records")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(printerBlocked(tmux)) << tmux.screenText();
    ASSERT_EQ(::kill(pid, signo), 0);
    expectEndedAndTerminalBack(tmux, "FILORA", 128 + signo);
    EXPECT_EQ(databaseBytes(), before);
    drainSpooler();
  }
}

// A process that is gone or a zombie: it has ended either way.
bool ended(pid_t pid) {
  const std::string stat = readFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const size_t state = stat.rfind(')');
  return stat.empty() || (state != std::string::npos && stat.substr(state + 2, 1) == "Z");
}

// The terminal closed under a busy program: it does not outlive it.
TEST_F(SignalDuringPrint, ClosingTheTerminalEndsABusyFilora) {
  fixture::define(0, "People", {{"Name", 10}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 1000; ++r) rows.push_back({"name" + std::to_string(r)});
  fixture::addRecords(0, rows);
  auto tmux = std::make_unique<TmuxSession>(data.path());
  ASSERT_TRUE(tmux->ok());
  const pid_t pid = start(*tmux, FILORA_BINARY, pidFile("hangup"), "FILORA");
  ASSERT_TRUE(tmux->waitFor(openingMenuShown)) << tmux->screenText();
  tmux->keys({"Enter", "Enter"});
  ASSERT_TRUE(tmux->waitForText("name1")) << tmux->screenText();
  tmux->keys({"M-p"});
  ASSERT_TRUE(tmux->waitForText("Whole Records")) << tmux->screenText();
  tmux->keys({"Enter"});
  ASSERT_TRUE(printerBlocked(*tmux)) << tmux->screenText();
  // A session of its own only to poll while the first one is gone.
  TmuxSession watcher(aside.path());
  tmux.reset();
  EXPECT_TRUE(watcher.waitFor([pid](const auto&) { return ended(pid); }));
}

TEST_F(SignalDuringPrint, DocprintEndsAtOnce) {
  std::string manual;
  // Far more than a pipe holds.
  for (int i = 1; i <= 20000; ++i) manual += "manual line " + std::to_string(i) + "\n";
  writeFileBytes("filora.doc", manual);
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    const pid_t pid =
        start(tmux, FILORA_DOCPRINT, pidFile("docprint" + std::to_string(signo)), "DOCPRINT");
    ASSERT_TRUE(tmux.waitForText("<Y>es")) << tmux.screenText();
    tmux.type("y");
    ASSERT_TRUE(printerBlocked(tmux)) << tmux.screenText();
    ASSERT_EQ(::kill(pid, signo), 0);
    expectEndedAndTerminalBack(tmux, "DOCPRINT", 128 + signo);
    drainSpooler();
  }
}

// What once hung the real programs: a FIFO as a definition file, the colour
// file and the manual as symlinks to /dev/zero.
TEST_F(RealProcess, FilesThatOnceHungEndOnTheirFailurePaths) {
  {
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    ASSERT_EQ(::mkfifo("file1.def", 0644), 0);
    start(tmux, FILORA_BINARY, pidFile("fifo"), "FILORA");
    EXPECT_TRUE(tmux.waitForText("Cannot access disk")) << tmux.screenText();
    tmux.keys({"Enter"});
    expectEndedAndTerminalBack(tmux, "FILORA", 1);
    ::unlink("file1.def");
  }
  {
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    ::unlink("file10.dat");
    ASSERT_EQ(::symlink("/dev/zero", "file10.dat"), 0);
    start(tmux, FILORA_BINARY, pidFile("zero"), "FILORA");
    // The splash cannot create the colour file: the program ends at once.
    expectEndedAndTerminalBack(tmux, "FILORA", 1);
  }
  {
    TmuxSession tmux(data.path());
    ASSERT_TRUE(tmux.ok());
    ASSERT_EQ(::symlink("/dev/zero", "filora.doc"), 0);
    start(tmux, FILORA_DOCPRINT, pidFile("doc"), "DOCPRINT");
    ASSERT_TRUE(tmux.waitForText("<Y>es")) << tmux.screenText();
    tmux.type("y");
    // Passed over like a missing manual: the one beside the program prints.
    expectEndedAndTerminalBack(tmux, "DOCPRINT", 0);
    const std::string manual = readFileBytes(FILORA_BUILD_DIR "/filora.doc");
    const std::string firstLine = manual.substr(0, manual.find('\n'));
    EXPECT_EQ(readFileBytes("LPT1").substr(0, firstLine.size() + 2), firstLine + "\r\n");
  }
}

}  // namespace
}  // namespace terminal_test
