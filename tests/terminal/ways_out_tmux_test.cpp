// Every way filora ends gives the terminal back: after a crash signal or an
// exception that nothing catches, the shell's terminal settings (stty -g)
// are what they were, the cursor shows and the alternate screen is off. And
// a terminal smaller than 80x25 is no trap: the request says the size and
// how to leave, Esc leaves, and growing the terminal brings the screen back.
#include <gtest/gtest.h>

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

bool openingMenuShown(const std::vector<std::string>& rows) {
  return rows.size() > 17 && columns(rows[11], 31, 1) == "\u2554" &&
         columns(rows[16], 32, 11) == " Quit      " && columns(rows[17], 31, 1) == "\u255A";
}

// A pane in a fresh directory holding a small database.
class Pane {
 public:
  explicit Pane(const std::vector<std::string>& env = {}) {
    fs_ = std::make_unique<ScratchDir>();
    writeFileBytes("file10.dat", "");
    fixture::define(0, "People", {{"Name", 30}});
    fixture::addRecords(0, {{"Ann"}, {"Bob"}});
    tmux_ = std::make_unique<TmuxSession>(fs_->path(), env);
  }
  TmuxSession& tmux() { return *tmux_; }
  const std::string& dir() const { return fs_->path(); }

  // Starts filora after noting the terminal's settings; returns its pid.
  pid_t start(const std::string& prefix = "") {
    tmux_->type("stty -g > stty.before; " + prefix + "sh -c 'echo $$ > filora.pid; exec " +
                FILORA_BINARY "'; echo FILORA-EXIT=$?; stty -g > stty.after; echo SETTINGS-KEPT");
    tmux_->keys({"Enter"});
    pid_t pid = 0;
    tmux_->waitFor([&](const std::vector<std::string>&) {
      pid = static_cast<pid_t>(std::atoi(readFileBytes(fs_->path() + "/filora.pid").c_str()));
      return pid > 0;
    });
    return pid;
  }

  // The program ended with `status` and left the terminal as it found it.
  void expectTerminalBack(int status) {
    EXPECT_TRUE(tmux_->waitForText("FILORA-EXIT=" + std::to_string(status))) << tmux_->screenText();
    ASSERT_TRUE(tmux_->waitForText("SETTINGS-KEPT")) << tmux_->screenText();
    EXPECT_EQ(readFileBytes(fs_->path() + "/stty.after"),
              readFileBytes(fs_->path() + "/stty.before"));
    EXPECT_NE(readFileBytes(fs_->path() + "/stty.before"), "");
    EXPECT_TRUE(tmux_->cursorShown());
    EXPECT_FALSE(tmux_->alternateScreen());
  }

 private:
  std::unique_ptr<ScratchDir> fs_;
  std::unique_ptr<TmuxSession> tmux_;
};

struct Crash {
  const char* what;
  int signo;  // 0: an exception thrown by the test hook
  int status;
};

TEST(WaysOut, CrashesAndStrayExceptionsGiveTheTerminalBack) {
  if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  std::vector<Crash> crashes = {{"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
                                {"SIGABRT", SIGABRT, 128 + SIGABRT}};
#ifdef FILORA_TEST_HOOKS
  crashes.push_back({"exception", 0, 1});
#endif
  for (const Crash& c : crashes) {
    SCOPED_TRACE(c.what);
    Pane pane({"FILORA_TEST_THROW_ON_KEY=T"});
    ASSERT_TRUE(pane.tmux().ok());
    const pid_t pid = pane.start("ulimit -c 0; ");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pane.tmux().waitFor(openingMenuShown)) << pane.tmux().screenText();
    if (c.signo != 0)
      kill(pid, c.signo);
    else
      pane.tmux().type("T");
    pane.expectTerminalBack(c.status);
    if (c.signo == 0) {
      EXPECT_TRUE(pane.tmux().waitForText(
          "filora: stopped by an unexpected failure: thrown on purpose by a test"))
          << pane.tmux().screenText();
    }
  }
}

bool requestShown(const std::vector<std::string>& rows, const std::string& size) {
  return rows.size() > 1 &&
         rows[0].rfind("Please enlarge the terminal to 80x25 (now " + size + ")", 0) == 0 &&
         rows[1].rfind("Esc: quit", 0) == 0;
}

// Esc (or Ctrl-C) at the request ends the program with 0 and the files as
// they were, whether the terminal or LINES and COLUMNS make it small.
TEST(WaysOut, TooSmallATerminalAsksToGrowAndEscLeaves) {
  if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct Small {
    const char* what;
    int cols, rows;
    const char* prefix;
    const char* size;
    const char* key;
  };
  for (const Small& s :
       {Small{"80x24 pane, Esc", 80, 24, "", "80x24", "Escape"},
        Small{"LINES=24, Ctrl-C", 80, 25, "LINES=24 ", "80x24", "C-c"},
        Small{"COLUMNS=79 in 100x30", 100, 30, "COLUMNS=79 ", "79x30", "Escape"}}) {
    SCOPED_TRACE(s.what);
    Pane pane;
    ASSERT_TRUE(pane.tmux().ok());
    pane.tmux().resize(s.cols, s.rows);
    std::map<std::string, std::string> before;
    for (const char* f : {"file1.def", "file1.dat", "file1.idx", "comment1.dat", "file10.dat"})
      before[f] = readFileBytes(pane.dir() + "/" + f);
    ASSERT_GT(pane.start(s.prefix), 0);
    ASSERT_TRUE(pane.tmux().waitFor([&](const std::vector<std::string>& rows) {
      return requestShown(rows, s.size);
    })) << pane.tmux().screenText();
    pane.tmux().keys({s.key});
    pane.expectTerminalBack(0);
    for (const auto& [f, bytes] : before)
      EXPECT_EQ(readFileBytes(pane.dir() + "/" + f), bytes) << f;
  }
}

TEST(WaysOut, GrowingToTheFullSizeBringsTheScreenBack) {
  if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  Pane pane;
  ASSERT_TRUE(pane.tmux().ok());
  pane.tmux().resize(80, 24);
  ASSERT_GT(pane.start(), 0);
  auto request = [](const std::vector<std::string>& rows) { return requestShown(rows, "80x24"); };
  ASSERT_TRUE(pane.tmux().waitFor(request)) << pane.tmux().screenText();
  pane.tmux().resize(80, 25);
  ASSERT_TRUE(pane.tmux().waitFor(openingMenuShown)) << pane.tmux().screenText();
  const std::string first = pane.tmux().captureWithAttributes();
  pane.tmux().keys({"Down"});  // the bar on File 2
  ASSERT_TRUE(pane.tmux().waitFor([&](const std::vector<std::string>& rows) {
    return openingMenuShown(rows) && pane.tmux().captureWithAttributes() != first;
  }));
  const std::string shown = pane.tmux().captureWithAttributes();
  pane.tmux().resize(80, 24);
  ASSERT_TRUE(pane.tmux().waitFor(request)) << pane.tmux().screenText();
  pane.tmux().resize(80, 25);
  EXPECT_TRUE(pane.tmux().waitFor([&](const std::vector<std::string>&) {
    return pane.tmux().captureWithAttributes() == shown;
  })) << pane.tmux().screenText();
  pane.tmux().keys({"Escape"});
  pane.expectTerminalBack(0);
}

}  // namespace
}  // namespace terminal_test
