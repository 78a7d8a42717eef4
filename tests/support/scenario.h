// Runs the real program loop in-process on the headless backend, in a fresh
// temporary directory, with a key script; then lets a test read the screen,
// the files, the printer output and the exit code.
//
//   Scenario s;
//   s.press({keys::Enter, "Smith", keys::F10}).run();
//   EXPECT_EQ(s.text(32, 13, 11), " File 1    ");
//   s.press({keys::Esc}).run();  // goes on from where the program waits
//
// The program runs on a thread of its own that parks whenever it wants a key
// after the script is used up; run() returns at that moment (or when the
// program has ended), so the screen can be read safely in between.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/backend.h"
#include "platform/headless_backend.h"

namespace filora::test {

namespace keys {
using platform::Key;
inline constexpr Key Enter{13, 0}, Esc{27, 0}, Backspace{8, 0}, Space{32, 0};
inline constexpr Key F1{0, 59}, F2{0, 60}, F3{0, 61}, F6{0, 64}, F8{0, 66}, F10{0, 68};
inline constexpr Key Home{0, 71}, Up{0, 72}, PgUp{0, 73}, Left{0, 75}, Right{0, 77}, End{0, 79},
    Down{0, 80}, PgDn{0, 81}, Ins{0, 82}, Del{0, 83};
inline constexpr Key CtrlLeft{0, 115}, CtrlRight{0, 116}, CtrlPgDn{0, 118}, CtrlPgUp{0, 132};
inline constexpr Key AltP{0, 25}, AltS{0, 31}, AltY{0, 21}, AltN{0, 49};
}  // namespace keys

// One step of a key script: a key, or a text typed character by character.
using KeyStep = std::variant<platform::Key, std::string, const char*>;

// A temporary directory that is the current directory while it lives.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

class Scenario {
 public:
  // A fresh directory with the help files and, unless firstRun() is called,
  // an empty "file10.dat" so that no splash screen is shown.
  Scenario();
  ~Scenario();

  // Setup, before run().
  Scenario& firstRun();  // no "file10.dat": the splash screen shows
  Scenario& withoutHelpFiles();
  Scenario& monochrome();
  Scenario& freeSpace(int64_t bytes);
  Scenario& writeFile(const std::string& name, const std::string& bytes);
  Scenario& press(std::initializer_list<KeyStep> steps);
  Scenario& pressTimes(platform::Key key, int times);
  Scenario& typeAhead(std::initializer_list<KeyStep> steps);  // keys already waiting

  // Runs the program until it ends or asks for a key after the script; a
  // program that is waiting goes on with the keys pressed since.
  Scenario& run();
  // Ends a waiting program without running its exit path; the next run()
  // starts the program anew in the same directory.
  Scenario& restart();

  // Results.
  bool ended() const { return ended_; }  // false: the program waits for a key
  int exitCode() const { return exitCode_; }
  const std::string& report() const { return report_; }
  size_t keysLeft() const { return backend_.keysLeft(); }
  const platform::HeadlessBackend& backend() const { return backend_; }

  std::string text(int x, int y, int length) const;  // characters of a row
  std::string row(int y) const { return text(1, y, 80); }
  uint8_t attr(int x, int y) const;
  bool screenContains(const std::string& needle) const;
  std::string screen() const;  // 25 rows joined by '\n', for failure messages

  bool fileExists(const std::string& name) const;
  std::string fileBytes(const std::string& name) const;
  std::string printerOutput() const { return fileBytes("LPT1"); }
  const std::string& dir() const { return dir_.path(); }

 private:
  void push(const KeyStep& step, bool typedAhead);
  bool parkUntilResumed();  // on the program's thread
  void waitWhileRunning(std::unique_lock<std::mutex>& lock);

  enum class State { NotStarted, Running, Waiting, Finished };
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::NotStarted;
  bool abort_ = false;
  std::thread program_;
  std::exception_ptr failure_;

  ScratchDir dir_;
  platform::HeadlessBackend backend_;
  bool ended_ = false;
  int exitCode_ = -1;
  std::string report_;
};

// The bytes of a file in the current directory ("" when it is missing).
std::string readFileBytes(const std::string& name);
void writeFileBytes(const std::string& name, const std::string& bytes);

}  // namespace filora::test
