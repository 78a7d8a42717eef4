/*
 * Installs handlers for the termination signals and the crash signals, keeping the replaced
 * dispositions so they can be put back. A crash, or a termination signal outside a QuietWait, goes
 * to endAbruptly. That function writes the stored restore bytes and termios settings to the
 * terminal, then re-raises the signal with its default action. Inside a QuietWait a termination
 * signal is only noted and the wake function called, so the waiting code can leave by the normal
 * exit path. The state the handlers read is changed only with all these signals blocked.
 */
#include "platform/termination.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/program_exit.h"

namespace platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
// oldActions[i] is the disposition kSignals[i] had before installation; restoring uses the same
// index.
std::array<struct sigaction, kSignals.size()> oldActions{};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kCrashSignals.size()> oldCrashActions{};
bool installed = false;

// A crash from running out of stack still finds a stack for its handler.
alignas(16) std::array<char, 64 * 1024> crashStack;
// Once the alternate stack is set it is never set again, even after restoreTerminationHandlers.
bool crashStackSet = false;

// A depth, not a flag, so a wait nested in another keeps it above zero until the outer one ends.
volatile sig_atomic_t quietDepth = 0;
void (*wakeFunction)() = nullptr;

// The restore data is written while no handler can read it: the signals are
// blocked around every change.
struct AbruptRestore {
  int fd = -1;
  bool haveSettings = false;
  struct termios settings {};
  std::array<char, 256> bytes{};
  size_t length = 0;
};
AbruptRestore restore;

[[noreturn]] void endAbruptly(int signo) {
  if (restore.fd >= 0) {
    size_t done = 0;
    while (done < restore.length) {
      const ssize_t w = ::write(restore.fd, restore.bytes.data() + done, restore.length - done);
      // A partial write continues from `done`; a failed or empty write gives up.
      if (w <= 0) break;  // the terminal is gone: nothing to restore
      done += static_cast<size_t>(w);
    }
    if (restore.haveSettings) ::tcsetattr(restore.fd, TCSANOW, &restore.settings);
  }
  // Die of the signal itself, so that the parent sees why.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(signo, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signo);
  ::_exit(128 + signo);
}

extern "C" void onCrash(int signo) {
  endAbruptly(signo);
}

extern "C" void onTermination(int signo) {
  // Outside a quiet wait the process ends here: endAbruptly does not return.
  if (quietDepth == 0) endAbruptly(signo);
  noteTerminationRequest();
  if (wakeFunction) wakeFunction();
}

// Runs f with the termination and crash signals blocked (a crash that a
// fault raises still ends the process, without the restore).
template <typename F>
void withSignalsBlocked(F f) {
  sigset_t set, old;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  for (int s : kCrashSignals) sigaddset(&set, s);
  ::sigprocmask(SIG_BLOCK, &set, &old);
  f();
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void installTerminationHandlers(void (*wake)()) {
  withSignalsBlocked([&] {
    wakeFunction = wake;
    // A later call only replaces the wake function, so the saved dispositions are never
    // overwritten with this file's own handlers.
    if (installed) return;
    for (size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction sa {};
      sa.sa_handler = onTermination;
      sigemptyset(&sa.sa_mask);
      for (int s : kSignals) sigaddset(&sa.sa_mask, s);  // one handler at a time
      ::sigaction(kSignals[i], &sa, &oldActions[i]);
    }
    stack_t current{};
    // The alternate stack is set up only when none is in use (SS_DISABLE), so a stack set by other
    // code is left as it is.
    if (!crashStackSet && ::sigaltstack(nullptr, &current) == 0 &&
        (current.ss_flags & SS_DISABLE)) {
      stack_t ours{};
      ours.ss_sp = crashStack.data();
      ours.ss_size = crashStack.size();
      crashStackSet = ::sigaltstack(&ours, nullptr) == 0;
    }
    for (size_t i = 0; i < kCrashSignals.size(); ++i) {
      struct sigaction sa {};
      sa.sa_handler = onCrash;
      // A full mask and SA_ONSTACK: the crash handler runs on crashStack and no other signal
      // interrupts it.
      sigfillset(&sa.sa_mask);
      sa.sa_flags = SA_ONSTACK;
      ::sigaction(kCrashSignals[i], &sa, &oldCrashActions[i]);
    }
    installed = true;
  });
}

void restoreTerminationHandlers() {
  withSignalsBlocked([] {
    if (!installed) return;
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &oldActions[i], nullptr);
    for (size_t i = 0; i < kCrashSignals.size(); ++i)
      ::sigaction(kCrashSignals[i], &oldCrashActions[i], nullptr);
    installed = false;
    wakeFunction = nullptr;
  });
}

void withEndingSignalsBlocked(void (*f)(void*), void* context) {
  withSignalsBlocked([&] { f(context); });
}

QuietWait::QuietWait() {
  quietDepth = quietDepth + 1;
}
QuietWait::~QuietWait() {
  quietDepth = quietDepth - 1;
}

void setAbruptEndRestore(int fd, const void* settings, size_t settingsSize,
                         std::string_view bytes) {
  withSignalsBlocked([&] {
    restore.fd = fd;
    // Settings are stored only when their size is that of struct termios; otherwise an abrupt end
    // writes the bytes and leaves the settings alone.
    restore.haveSettings = settings != nullptr && settingsSize == sizeof(struct termios);
    if (restore.haveSettings) std::memcpy(&restore.settings, settings, sizeof(struct termios));
    // At most 256 bytes are kept: 300 given bytes store the first 256.
    restore.length = std::min(bytes.size(), restore.bytes.size());
    std::memcpy(restore.bytes.data(), bytes.data(), restore.length);
  });
}

void clearAbruptEndRestore() {
  // The defaults set fd to -1, so an abrupt end then writes nothing to the terminal.
  withSignalsBlocked([] { restore = AbruptRestore{}; });
}

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace platform
