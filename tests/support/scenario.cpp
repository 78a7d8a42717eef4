/*
 * Runs the program on its own thread inside a scratch directory that is the current directory, so
 * every relative file name used here or by the program lands there. run() starts or resumes that
 * thread and blocks until the program either parks for a key after the script runs out or ends.
 * restart() aborts a parked program. mutex_ and changed_ guard state_, which moves from NotStarted
 * to Running and then to Waiting or Finished. The constructor and destructor reset the shared
 * fault, free-space and printer settings so that one scenario does not leak into the next.
 */
#include "support/scenario.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "shell/app.h"
#include "support/file_model.h"

namespace filora::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string templ = (fs::temp_directory_path() / "filora-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable std::string
  // passed through data().
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

// Uses the error_code overloads so the destructor never throws; the saved directory is entered
// again before the scratch one is removed.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

// A missing or unreadable file gives an empty string, because the failed stream makes the first
// iterator equal to the end.
std::string readFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// dir_ is constructed before this body runs, so these relative names already point into the
// scratch directory.
Scenario::Scenario() {
  std::error_code ec;  // a missing help file shows up in the help tests
  for (const char* help : {"filora.hlp", "define.hlp"})
    fs::copy_file(fs::path(FILORA_BUILD_DIR) / help, help, ec);
  writeFileBytes("file10.dat", "");
  filora::test::clearFileFaults();
  filora::test::setFreeSpaceOverride(std::nullopt);
  platform::closePrinter();  // the program opens LPT1 in this directory
  platform::setPrinterFailure(false);
}

Scenario::~Scenario() {
  // Aborts a parked program and joins its thread, since a std::thread still joinable at
  // destruction calls std::terminate. Members are then destroyed in reverse order, so dir_
  // restores the old directory and removes the scratch one last.
  restart();
  filora::test::clearFileFaults();
  filora::test::setFreeSpaceOverride(std::nullopt);
  platform::setPrinterFailure(false);
  platform::closePrinter();
  platform::attachBackend(nullptr);
}

Scenario& Scenario::firstRun() {
  fs::remove("file10.dat");
  return *this;
}

Scenario& Scenario::withoutHelpFiles() {
  fs::remove("filora.hlp");
  fs::remove("define.hlp");
  return *this;
}

Scenario& Scenario::monochrome() {
  backend_.setMonochrome(true);
  return *this;
}

Scenario& Scenario::freeSpace(int64_t bytes) {
  filora::test::setFreeSpaceOverride(bytes);
  return *this;
}

Scenario& Scenario::writeFile(const std::string& name, const std::string& bytes) {
  writeFileBytes(name, bytes);
  return *this;
}

void Scenario::push(const KeyStep& step, bool typedAhead) {
  auto add = [&](platform::Key k) {
    if (typedAhead)
      backend_.pushTypedAhead(k);
    else
      backend_.pushKey(k);
  };
  if (const auto* k = std::get_if<platform::Key>(&step)) {
    add(*k);
    return;
  }
  std::string text = std::holds_alternative<std::string>(step) ? std::get<std::string>(step)
                                                               : std::get<const char*>(step);
  // Each character becomes a key with scan code 0; the cast through uint8_t keeps bytes above 127
  // from turning negative.
  for (char c : text) add({static_cast<uint8_t>(c), 0});
}

Scenario& Scenario::press(std::initializer_list<KeyStep> steps) {
  for (const KeyStep& s : steps) push(s, false);
  return *this;
}

Scenario& Scenario::pressTimes(platform::Key key, int times) {
  for (int i = 0; i < times; ++i) push(key, false);
  return *this;
}

Scenario& Scenario::typeAhead(std::initializer_list<KeyStep> steps) {
  for (const KeyStep& s : steps) push(s, true);
  return *this;
}

// Runs on the program thread as the backend's callback for an empty script. It reports Waiting to
// run(), then sleeps until run() sets Running (returns true) or restart() sets abort_ (returns
// false).
bool Scenario::parkUntilResumed() {
  std::unique_lock lock(mutex_);
  state_ = State::Waiting;
  changed_.notify_all();
  changed_.wait(lock, [&] { return state_ == State::Running || abort_; });
  return !abort_;
}

void Scenario::waitWhileRunning(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return state_ == State::Waiting || state_ == State::Finished; });
}

Scenario& Scenario::run() {
  std::unique_lock lock(mutex_);
  // A parked program goes on with the keys pushed since. Any other state, Finished included,
  // starts the program over.
  if (state_ == State::Waiting) {
    state_ = State::Running;
    changed_.notify_all();
  } else {
    // A thread that reached Finished may still be returning from its lambda, so it is joined
    // before a new one replaces it.
    if (program_.joinable()) program_.join();
    abort_ = false;
    failure_ = nullptr;
    state_ = State::Running;
    // Installed before the thread starts, so the program parks at the very first point where the
    // script is empty.
    backend_.setWhenScriptEmpty([this] { return parkUntilResumed(); });
    platform::attachBackend(&backend_);
    program_ = std::thread([this] {
      bool finished = false;
      RunResult r;
      std::exception_ptr failure;
      try {
        r = runFilora();
        finished = true;
      } catch (const platform::ScriptEnded&) {
      } catch (...) {
        failure = std::current_exception();
      }
      // Closing the printer on the program thread before Finished is published means LPT1 is
      // complete when run() returns.
      platform::closePrinter();
      std::lock_guard guard(mutex_);
      // Exit code and report change only on a normal return; ScriptEnded leaves them as they were
      // and sets ended_ to false.
      if (finished) {
        exitCode_ = r.exitCode;
        report_ = r.report;
      }
      ended_ = finished;
      failure_ = failure;
      state_ = State::Finished;
      changed_.notify_all();
    });
  }
  waitWhileRunning(lock);
  ended_ = state_ == State::Finished && ended_;
  // Rethrows the program's exception on the test thread and clears it, so a later run() does not
  // throw it again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return *this;
}

Scenario& Scenario::restart() {
  {
    std::unique_lock lock(mutex_);
    if (state_ == State::Waiting) {
      abort_ = true;
      changed_.notify_all();
      // abort_ makes parkUntilResumed return false. Waiting for Finished ensures that the thread
      // has published its result before it is joined.
      changed_.wait(lock, [&] { return state_ == State::Finished; });
    }
  }
  // Joined outside the lock, because the thread's last step takes mutex_.
  if (program_.joinable()) program_.join();
  std::lock_guard guard(mutex_);
  state_ = State::NotStarted;
  ended_ = false;
  return *this;
}

std::string Scenario::text(int x, int y, int length) const {
  std::string out;
  // Columns are 1-based and stop at 80, so text(75, 1, 10) yields only the 6 characters of columns
  // 75 to 80.
  for (int i = 0; i < length && x + i <= 80; ++i)
    out.push_back(static_cast<char>(platform::cellChar(x + i, y)));
  return out;
}

uint8_t Scenario::attr(int x, int y) const {
  return platform::cellAttr(x, y);
}

bool Scenario::screenContains(const std::string& needle) const {
  // Rows are searched one at a time, so a needle split across two rows is not found.
  for (int y = 1; y <= 25; ++y)
    if (row(y).find(needle) != std::string::npos) return true;
  return false;
}

std::string Scenario::screen() const {
  std::string out;
  for (int y = 1; y <= 25; ++y) out += row(y) + "\n";
  return out;
}

bool Scenario::fileExists(const std::string& name) const {
  return fs::exists(name);
}
std::string Scenario::fileBytes(const std::string& name) const {
  return readFileBytes(name);
}

}  // namespace filora::test
