// The real filora on a pseudo-terminal: every key's screen update, with the
// cursor shown or hidden, reaches the terminal in one write() call, counted
// by the kernel (syscw in /proc/PID/io). In a locale that is not UTF-8 no
// byte above 127 is sent and the boxes come from the line-drawing set.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/terminfo.h"
#include "support/fixtures.h"
#include "support/scenario.h"
#include "terminal/mini_terminal.h"

namespace terminal_test {
namespace {

namespace fixture = filora::test::fixture;
using filora::test::ScratchDir;
using filora::test::writeFileBytes;

long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// filora on a pty of 80x25, in the current directory.
class FiloraOnPty {
 public:
  // `locale`: LC_ALL for the program ("": as the tests run).
  explicit FiloraOnPty(const std::string& term = "xterm-256color", const std::string& locale = "") {
    struct winsize ws = {25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", term.c_str(), 1);
      if (!locale.empty()) setenv("LANG", locale.c_str(), 1), setenv("LC_ALL", locale.c_str(), 1);
      unsetenv("NO_COLOR");
      execl(FILORA_BINARY, FILORA_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FiloraOnPty() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends the key's bytes and reads the update it brings: everything until
  // the screen has been quiet for a while. Returns the bytes.
  std::string press(const std::string& key) {
    if (!key.empty() && write(master_, key.data(), key.size()) < 0) return "";
    return readUpdate();
  }

  std::string readUpdate() {
    using Clock = std::chrono::steady_clock;
    std::string got;
    auto last = Clock::now(), limit = last + std::chrono::seconds(20);
    char buf[65536];
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return got;
        got.append(buf, static_cast<size_t>(n));
        last = Clock::now();
        continue;
      }
      // A key whose update is one write has nothing more to come once it
      // has started; the quiet time only guards against a second write.
      if (!got.empty() && Clock::now() - last > std::chrono::milliseconds(300)) return got;
      if (Clock::now() > limit) return got;
    }
  }

  int waitForEnd() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      char buf[4096];
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) <= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

TEST(ScreenUpdates, EveryKeyIsOneWrite) {
  ScratchDir data;
  writeFileBytes("file10.dat", "");  // not the first run: no splash
  fixture::define(0, "People", {{"Name", 30}, {"City", 20}});
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({"Person " + std::to_string(100 + i), "City " + std::to_string(i)});
  fixture::addRecords(0, rows);

  FiloraOnPty filora;
  ASSERT_TRUE(filora.started());
  ASSERT_NE(filora.readUpdate().find("Version"), std::string::npos);

  struct Step {
    const char* what;
    std::string bytes;
    const char* shows;  // a text the update sends
  };
  const std::vector<Step> steps = {
      {"main menu", "\r", "Main Menu for"},
      {"record list", "\r", "Sorted by"},
      {"bar move", "\x1b[B", "Person 101"},
      {"page", "\x1b[6~", "2"},  // the page counter; the names differ in a digit
      {"entry form, cursor shown", "\r", "F10 to Accept"},
      {"typed character", "x", "x"},
      {"help, cursor hidden", "\x1bOP", "Help System"},
      {"back to the form, cursor shown", " ", "F10 to Accept"},
      {"back to the list, cursor hidden", "\x1b", "Sorted by"},
  };
  for (const Step& s : steps) {
    long before = writeCalls(filora.pid());
    std::string update = filora.press(s.bytes);
    EXPECT_NE(update.find(s.shows), std::string::npos) << s.what << ": " << update;
    EXPECT_EQ(writeCalls(filora.pid()) - before, 1) << s.what;
  }
  for (const char* leave : {"\x1b", "\x1b", "\x1b"}) filora.press(leave);
  EXPECT_EQ(filora.waitForEnd(), 0);
}

TEST(ScreenUpdates, OutsideUtf8NoByteAbove127AndBoxesInLineDrawing) {
  ScratchDir data;
  writeFileBytes("file10.dat", "");
  fixture::define(0, "People", {{"Name", 30}, {"City", 20}});
  fixture::addRecords(0, {{"Ann", "Oslo"}, {"Bob", "Bergen"}});
  for (const char* locale : {"C", "POSIX"}) {
    SCOPED_TRACE(locale);
    platform::TermCaps caps;
    ASSERT_EQ(platform::loadTermCaps("tmux-256color", caps), "");
    FiloraOnPty filora("tmux-256color", locale);
    ASSERT_TRUE(filora.started());
    MiniTerminal screen(80, 25, caps.backgroundErase);
    std::string all = filora.readUpdate();
    screen.feed(all);
    // The opening menu's box: corners and edges from the terminal's set.
    for (const auto& [x, y, name] : {std::tuple{31, 12, 'l'},
                                     {43, 12, 'k'},
                                     {31, 18, 'm'},
                                     {43, 18, 'j'},
                                     {35, 12, 'q'},
                                     {31, 14, 'x'}}) {
      EXPECT_EQ(screen.at(x - 1, y - 1).ch, static_cast<char32_t>(name)) << x << "," << y;
      EXPECT_TRUE(screen.at(x - 1, y - 1).lineDrawing) << x << "," << y;
    }
    EXPECT_FALSE(screen.at(32, 12).lineDrawing);  // "People": plain letters
    // Through the menus, help, the record list and the form, and out.
    for (const char* key : {"\r", "\x1bOP", " ", "\r", "\r", "\x1b", "\x1b", "\x1b", "\x1b"}) {
      const std::string update = filora.press(key);
      screen.feed(update);
      all += update;
    }
    EXPECT_EQ(screen.error(), "");
    for (unsigned char b : all) ASSERT_LT(b, 128) << "a byte above 127 was sent";
    EXPECT_EQ(filora.waitForEnd(), 0);
  }
}

}  // namespace
}  // namespace terminal_test
