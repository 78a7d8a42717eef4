// The real program in a real terminal: filora runs in tmux at 80x25 from a
// fresh directory; the tests read the opening menu, open help, and check
// that leaving gives the shell back as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

const std::vector<std::string> kMenuItems = {" File 1    ", " File 2    ", " File 3    ",
                                             " File 4    ", " Quit      "};

bool openingMenuShown(const std::vector<std::string>& rows) {
  if (rows.size() < 18) return false;
  if (columns(rows[11], 31, 1) != "\u2554" || columns(rows[11], 43, 1) != "\u2557" ||
      columns(rows[17], 31, 1) != "\u255A")
    return false;
  for (size_t i = 0; i < kMenuItems.size(); ++i)
    if (columns(rows[12 + i], 32, 11) != kMenuItems[i]) return false;
  return true;
}

bool helpShown(const std::vector<std::string>& rows) {
  return rows.size() > 1 && rows[1].find("Filora! Help System:    Files Menu") != std::string::npos;
}

class FiloraInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(dir_.path().empty());
    // Colour settings present: not the first run, so no splash screen.
    std::ofstream(dir_.path() + "/file10.dat").close();
    tmux_ = std::make_unique<TmuxSession>(dir_.path());
    ASSERT_TRUE(tmux_->ok()) << "tmux did not start";
    tmux_->type("echo BEFORE-FILORA; " FILORA_BINARY "; echo FILORA-EXIT=$?");
    tmux_->keys({"Enter"});
    ASSERT_TRUE(tmux_->waitFor(openingMenuShown)) << tmux_->screenText();
  }

  // The program has ended with code 0 and the shell's screen is back.
  void expectEndedCleanly() {
    EXPECT_TRUE(tmux_->waitForText("FILORA-EXIT=0")) << tmux_->screenText();
    std::string text = tmux_->screenText();
    EXPECT_NE(text.find("\nBEFORE-FILORA\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u2554"), std::string::npos) << text;
  }

  TempDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(FiloraInTmux, HelpOpensOverTheMenuAndAnyKeyCloses) {
  tmux_->keys({"F1"});
  ASSERT_TRUE(tmux_->waitFor(helpShown)) << tmux_->screenText();
  tmux_->keys({"Space"});
  EXPECT_TRUE(tmux_->waitFor([](const std::vector<std::string>& rows) {
    return openingMenuShown(rows) && !helpShown(rows);
  })) << tmux_->screenText();
  tmux_->keys({"Escape"});
  expectEndedCleanly();
}

TEST_F(FiloraInTmux, QuitFromTheMenuEndsTheProgram) {
  tmux_->keys({"Down", "Down", "Down", "Down", "Enter"});
  expectEndedCleanly();
}

// The menus hide the cursor; the shell has it whenever filora is away:
// stopped with Ctrl-Z, and after the end that follows fg.
TEST_F(FiloraInTmux, CursorIsTheProgramsAndTheShellGetsItBack) {
  EXPECT_FALSE(tmux_->cursorShown());
  tmux_->keys({"C-z"});
  ASSERT_TRUE(tmux_->waitForText("Stopped")) << tmux_->screenText();
  EXPECT_TRUE(tmux_->cursorShown());
  tmux_->type("fg");
  tmux_->keys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor(openingMenuShown)) << tmux_->screenText();
  EXPECT_FALSE(tmux_->cursorShown());
  tmux_->keys({"Escape"});
  // The shell's next prompt (a row of its own) shows once filora, its
  // foreground job, has ended and the terminal is the shell's again; a line
  // typed before that could reach the terminal while it echoes nothing.
  ASSERT_TRUE(tmux_->waitFor([](const std::vector<std::string>& rows) {
    if (openingMenuShown(rows)) return false;
    for (const std::string& r : rows)
      if (r == "$" || r == "$ ") return true;
    return false;
  })) << tmux_->screenText();
  tmux_->type("echo AFTER-FG");
  tmux_->keys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor([](const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
      if (r == "AFTER-FG") return true;
    return false;
  })) << tmux_->screenText();
  EXPECT_TRUE(tmux_->cursorShown());
}

}  // namespace
}  // namespace terminal_test
