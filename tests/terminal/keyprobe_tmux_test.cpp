// The terminal backend in a real terminal: the key probe runs in tmux at
// 80x25 and logs what it decodes; the tests type keys and read the log.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

// The SGR parameters written right before `word` ("93;44" style, joined).
std::string colorsBefore(const std::string& screen, const std::string& word) {
  size_t end = screen.find(word);
  if (end == std::string::npos) return "(" + word + " not on screen)";
  std::string params;
  size_t pos = end;
  while (pos > 0 && screen[pos - 1] == 'm') {
    size_t start = screen.rfind("\x1b[", pos - 1);
    if (start == std::string::npos) break;
    params = screen.substr(start + 2, pos - 1 - (start + 2)) + ";" + params;
    pos = start;
  }
  return ";" + params;
}

bool hasParam(const std::string& params, const std::string& p) {
  return params.find(";" + p + ";") != std::string::npos;
}

class KeyProbe : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& env = {}) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(dir_.path().empty());
    tmux_ = std::make_unique<TmuxSession>(dir_.path(), env);
    ASSERT_TRUE(tmux_->ok()) << "tmux did not start";
    tmux_->type("stty -g >tty-before; echo BEFORE-PROBE; " FILORA_KEYPROBE
                "; echo PROBE-EXIT=$?; stty -g >tty-after.part; mv tty-after.part tty-after");
    tmux_->keys({"Enter"});
    ASSERT_TRUE(tmux_->waitForText("Ctrl-Q ends")) << tmux_->screenText();
  }

  // Waits for the probe's next log line and returns its "ch scan".
  std::string nextLogged() {
    ++logged_;
    char tag[8];
    std::snprintf(tag, sizeof tag, "#%03d ", logged_ % 1000);
    std::string found;
    bool ok = tmux_->waitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& r : rows)
        if (r.rfind(tag, 0) == 0) {
          found = r.substr(5);
          return true;
        }
      return false;
    });
    return ok ? found : "(nothing logged)";
  }

  std::string decodeKey(const std::string& tmuxKeyName) {
    tmux_->keys({tmuxKeyName});
    return nextLogged();
  }

  // The probe ended with code 0, the shell's screen is back and the
  // terminal's modes are as they were before the probe started.
  void expectEnded() {
    ASSERT_TRUE(tmux_->waitForText("PROBE-EXIT=0")) << tmux_->screenText();
    std::string text = tmux_->screenText();
    EXPECT_NE(text.find("\nBEFORE-PROBE\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Ctrl-Q ends"), std::string::npos) << text;
    std::string after = dir_.path() + "/tty-after";
    ASSERT_TRUE(tmux_->waitFor([&](const std::vector<std::string>&) {
      return std::filesystem::exists(after);
    })) << "stty did not run";
    EXPECT_EQ(readFile(after), readFile(dir_.path() + "/tty-before"));
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int probePid() {
    std::vector<std::string> rows = tmux_->screen();
    size_t at = rows.empty() ? std::string::npos : rows[0].find("pid ");
    return at == std::string::npos ? -1 : std::atoi(rows[0].c_str() + at + 4);
  }

  TempDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
  int logged_ = 0;
};

TEST_F(KeyProbe, DecodesTheKeysTmuxSends) {
  start();
  struct Expect {
    const char* key;
    const char* code;
  };
  const Expect table[] = {
      {"F1", "0 59"},      {"F3", "0 61"},       {"F6", "0 64"},       {"F8", "0 66"},
      {"F10", "0 68"},     {"S-F6", "0 89"},     {"M-F7", "0 110"},    {"C-F1", "0 94"},
      {"C-Left", "0 115"}, {"C-Right", "0 116"}, {"C-PPage", "0 132"}, {"C-NPage", "0 118"},
      {"Home", "0 71"},    {"End", "0 79"},      {"PPage", "0 73"},    {"NPage", "0 81"},
      {"IC", "0 82"},      {"DC", "0 83"},       {"Up", "0 72"},       {"Down", "0 80"},
      {"Left", "0 75"},    {"Right", "0 77"},    {"M-p", "0 25"},      {"M-s", "0 31"},
      {"M-y", "0 21"},     {"M-n", "0 49"},      {"M-x", "0 45"},      {"Escape", "27 0"},
      {"BSpace", "8 0"},   {"Enter", "13 0"},    {"Tab", "9 0"},       {"C-c", "3 0"},
      {"a", "97 0"},       {"Escape", "27 0"},   {"Space", "32 0"},
  };
  for (const Expect& e : table) EXPECT_EQ(decodeKey(e.key), e.code) << e.key;
  tmux_->type("\xc3\xa9");  // é, typed in a UTF-8 terminal
  EXPECT_EQ(nextLogged(), "130 0");
}

TEST_F(KeyProbe, DecodesOtherTerminalsBytes) {
  start();
  struct Expect {
    std::string bytes;
    const char* code;
  };
  const Expect table[] = {
      {"\x1b[[A", "0 59"},                        // Linux console F1 and F5
      {"\x1b[[E", "0 63"},  {"\x1b[1~", "0 71"},  // screen Home and End
      {"\x1b[4~", "0 79"},  {"\x1bOd", "0 115"},  // rxvt Ctrl-Left
      {"\x1b[5^", "0 132"}, {"\x1b[11~", "0 59"}, {"\n", "13 0"},
  };
  for (const Expect& e : table) {
    tmux_->bytes(e.bytes);
    EXPECT_EQ(nextLogged(), e.code) << ::testing::PrintToString(e.bytes);
  }
  // An unknown sequence gives no key: the next key logged is the letter.
  tmux_->bytes("\x1b[99;9~x");
  EXPECT_EQ(nextLogged(), "120 0");
}

TEST_F(KeyProbe, ShowsCodePageGlyphsAndColours) {
  start();
  std::vector<std::string> rows = tmux_->screen();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(columns(rows[0], 1, 5), "\u2554\u2550\u2557\u2665\u2302") << rows[0];
  std::string colored = tmux_->screenWithColors();
  std::string yellowOnBlue = colorsBefore(colored, "YELLOWONBLUE");
  EXPECT_TRUE(hasParam(yellowOnBlue, "93") && hasParam(yellowOnBlue, "44")) << yellowOnBlue;
  std::string bar = colorsBefore(colored, "BAR");
  EXPECT_TRUE(hasParam(bar, "30") && hasParam(bar, "47")) << bar;
}

TEST_F(KeyProbe, MonochromeWithNoColor) {
  start({"NO_COLOR=1"});
  std::string colored = tmux_->screenWithColors();
  std::string bar = colorsBefore(colored, "BAR");
  EXPECT_TRUE(hasParam(bar, "7")) << bar;  // black on grey is reverse video
  std::string bright = colorsBefore(colored, "YELLOWONBLUE");
  EXPECT_TRUE(hasParam(bright, "1") && !hasParam(bright, "44")) << bright;
}

TEST_F(KeyProbe, CtrlQEndsAndTheShellIsBack) {
  start();
  tmux_->keys({"C-q"});
  expectEnded();
}

TEST_F(KeyProbe, TermSignalEndsCleanly) {
  start();
  int pid = probePid();
  ASSERT_GT(pid, 0) << tmux_->screenText();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  expectEnded();
}

TEST_F(KeyProbe, SmallTerminalAsksToBeEnlarged) {
  start();
  tmux_->resize(60, 20);
  ASSERT_TRUE(tmux_->waitForText("Please enlarge the terminal to 80x25")) << tmux_->screenText();
  tmux_->keys({"a"});  // typed at a screen nobody can see: not taken
  tmux_->resize(80, 25);
  ASSERT_TRUE(tmux_->waitForText("Ctrl-Q ends")) << tmux_->screenText();
  EXPECT_EQ(tmux_->screenText().find("Please enlarge"), std::string::npos);
  EXPECT_EQ(decodeKey("b"), "98 0");
}

TEST_F(KeyProbe, CtrlZSuspendsAndTheScreenComesBack) {
  start();
  tmux_->keys({"C-z"});
  ASSERT_TRUE(tmux_->waitForText("Stopped")) << tmux_->screenText();
  tmux_->type("fg");
  tmux_->keys({"Enter"});
  ASSERT_TRUE(tmux_->waitForText("Ctrl-Q ends")) << tmux_->screenText();
  EXPECT_EQ(decodeKey("F1"), "0 59");
}

// Bytes that arrive apart: within the wait after Esc (ESCDELAY, 100 ms by
// default) they are one key, after it they are keys of their own.
struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  int pauseMs;
  std::vector<std::string> logged;
};

const std::string kEscape = "\x1b";

// Bytes further apart than the wait are keys of their own. A busy machine
// only stretches the pauses, so this holds however loaded it is.
TEST_F(KeyProbe, BytesApartWithTheDefaultWait) {
  start();
  tmux_->bytesApart({kEscape, "x"}, 150);
  EXPECT_EQ(nextLogged(), "27 0");
  EXPECT_EQ(nextLogged(), "120 0");
  // A lone Esc with nothing after it is Esc, and what follows later is apart.
  EXPECT_EQ(decodeKey("Escape"), "27 0");
  EXPECT_EQ(decodeKey("a"), "97 0");
}

// Bytes within the wait make one key. ESCDELAY makes the wait long enough
// that a busy machine cannot stretch a pause past it; 150 ms is beyond the
// default wait, so an Alt key there shows that ESCDELAY set it. (The default
// itself and ESCDELAY's reading are checked on the decoder.)
TEST_F(KeyProbe, EscdelaySetsTheWait) {
  start({"ESCDELAY=3000"});
  const SplitCase cases[] = {
      {"Esc then a letter at 150 ms is Alt", {kEscape, "x"}, 150, {"0 45"}},
      {"an arrow key 30 ms a byte is one key", {kEscape, "[", "A"}, 30, {"0 72"}},
      {"Ctrl-Left 30 ms a byte is one key", {kEscape, "[1", ";5", "D"}, 30, {"0 115"}},
  };
  for (const SplitCase& c : cases) {
    tmux_->bytesApart(c.chunks, c.pauseMs);
    for (const std::string& key : c.logged) EXPECT_EQ(nextLogged(), key) << c.name;
  }
}

}  // namespace
}  // namespace terminal_test
