#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/screen_renderer.h"
#include "platform/terminal_check.h"
#include "platform/termination.h"
#include "platform/terminfo.h"

namespace platform {
namespace {

// Signal handlers only set flags and write a byte to the wake pipe, so that a
// blocking poll() returns; the work is done by the key read or the delay.
int wakeRead = -1;
volatile std::sig_atomic_t wakeWrite = -1;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuePending = 0;
volatile std::sig_atomic_t suspendPending = 0;

void wake() {
  int saved = errno;
  if (wakeWrite >= 0) {
    char c = 0;
    [[maybe_unused]] ssize_t n = write(wakeWrite, &c, 1);
  }
  errno = saved;
}

extern "C" void onResize(int) {
  resizePending = 1;
  wake();
}
extern "C" void onContinue(int) {
  continuePending = 1;
  wake();
}
extern "C" void onSuspend(int) {
  suspendPending = 1;
  wake();
}

struct SignalSetting {
  int signo;
  void (*handler)(int);
};
const std::array<SignalSetting, 4> kSignals = {
    {{SIGPIPE, SIG_IGN}, {SIGWINCH, onResize}, {SIGCONT, onContinue}, {SIGTSTP, onSuspend}}};

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kEsc = 27;

bool environmentSaysNoColor() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && v[0] != '\0';
}

// LINES and COLUMNS, where the user set them, win over the terminal's word.
int sizeFromEnvironment(const char* name, int reported) {
  const char* v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : reported;
}

bool oneColumn(char32_t cp) {
  return wcwidth(static_cast<wchar_t>(cp)) == 1;
}

// Sends all of `bytes`, across partial writes, interruptions and a full
// buffer of a non-blocking terminal. False when the terminal is gone.
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

enum class Wait { kInput, kTimeout, kWoken };

}  // namespace

struct TerminalBackend::Impl {
  bool active = false;
  bool everStarted = false;
  std::array<struct sigaction, kSignals.size()> oldActions{};
  bool mono = false;
  bool tooSmall = false;
  int rows = kScreenRows, cols = kScreenCols;

  TermCaps caps;
  GlyphTable glyphs{};
  TermScreen shown;
  struct termios shellSettings {};
  bool haveShellSettings = false;
  std::string leaving;  // what gives the shell its screen back
  std::string pending;  // sent with the next update

  std::array<uint8_t, kCellBytes> cells{};  // as the console last gave them
  bool haveCells = false;
  CursorPlace cursor;

  std::string input;                      // bytes read but not yet a whole key
  int escapeWait = kDefaultEscapeWaitMs;  // ESCDELAY: how long a sequence waits for its next byte
  std::deque<Key> keys;                   // keys decoded but not yet read

  // ---- start and stop ----

  void installSignals() {
    installTerminationHandlers(wake);
    for (size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction sa {};
      sa.sa_handler = kSignals[i].handler;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;
      sigaction(kSignals[i].signo, &sa, &oldActions[i]);
    }
  }

  void restoreSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i)
      sigaction(kSignals[i].signo, &oldActions[i], nullptr);
    restoreTerminationHandlers();
  }

  void openWakePipe() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }

  void closeWakePipe() {
    int w = wakeWrite;
    wakeWrite = -1;
    if (w >= 0) close(w);
    if (wakeRead >= 0) close(wakeRead);
    wakeRead = -1;
  }

  // Raw keys (no echo, no line editing, no signals from keys, no flow
  // control) and output sent as it is.
  void enterRawMode() {
    if (!haveShellSettings) return;
    struct termios raw = shellSettings;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &raw);
  }

  void leaveRawMode() {
    if (haveShellSettings) tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellSettings);
  }

  void send(const std::string& bytes) {
    if (bytes.empty()) return;
    // The terminal is gone (hang-up): end as on SIGHUP.
    if (!writeAll(STDOUT_FILENO, bytes)) noteTerminationRequest();
  }

  void start() {
    // Only the character type: numbers and collation stay those of "C".
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      throw std::runtime_error("the screen needs a terminal on standard input and output");
    if (std::string problem = terminalProblem(STDOUT_FILENO); !problem.empty())
      throw std::runtime_error(problem);
    if (std::string problem = loadTermCaps(std::getenv("TERM"), caps); !problem.empty())
      throw std::runtime_error(problem);
    if (environmentSaysNoColor()) caps.colors = ColorMode::kMono;
    mono = caps.colors == ColorMode::kMono;
    glyphs = utf8 ? utf8Glyphs(oneColumn) : asciiGlyphs(caps.acsc);
    leaving = caps.sgr0 + caps.cnorm + caps.rmcup;
    escapeWait = escapeWaitMs(std::getenv("ESCDELAY"));
    openWakePipe();
    installSignals();
    haveShellSettings = tcgetattr(STDOUT_FILENO, &shellSettings) == 0;
    setAbruptEndRestore(STDOUT_FILENO, haveShellSettings ? &shellSettings : nullptr,
                        sizeof shellSettings, leaving);
    enterRawMode();
    resizePending = 0;
    continuePending = 0;
    suspendPending = 0;
    active = true;
    pending = caps.smcup;
    forgetScreen(shown);
    readSize();
    if (tooSmall) showEnlargeRequest();
  }

  void stop() {
    if (!active) return;
    withEndingSignalsBlocked(
        [](void* self) {
          Impl& impl = *static_cast<Impl*>(self);
          impl.send(impl.pending + impl.leaving);
          impl.pending.clear();
          impl.leaveRawMode();
          clearAbruptEndRestore();
          impl.restoreSignals();
          impl.closeWakePipe();
          impl.active = false;
        },
        this);
  }

  // ---- output ----

  void draw() {
    if (tooSmall || !haveCells) return;
    std::string out = std::move(pending);
    pending.clear();
    renderUpdate(caps, glyphs, shown, cells.data(), cursor, out);
    send(out);
  }

  // The request to make the terminal larger, in the terminal's own plain
  // colours, wrapped at a narrow edge.
  void showEnlargeRequest() {
    std::string out = std::move(pending);
    pending.clear();
    forgetScreen(shown);
    out += caps.sgr0 + caps.civis + caps.clear;
    out += "Please enlarge the terminal to 80x25 (now " + std::to_string(cols) + "x" +
           std::to_string(rows) + ")";
    out += caps.cup[kScreenCols];  // column 1 of row 2
    out += "Esc: quit";
    send(out);
  }

  void readSize() {
    struct winsize ws {};
    int r = kScreenRows, c = kScreenCols;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      r = ws.ws_row, c = ws.ws_col;
    rows = sizeFromEnvironment("LINES", r);
    cols = sizeFromEnvironment("COLUMNS", c);
    tooSmall = rows < kScreenRows || cols < kScreenCols;
  }

  // Everything again, whatever the terminal shows now.
  void redrawAll() {
    readSize();
    forgetScreen(shown);
    if (tooSmall)
      showEnlargeRequest();
    else
      draw();
  }

  // Ctrl-Z: back to the shell as a stopped job. The default SIGTSTP stops us
  // only where a shell can resume us (the kernel drops it in an orphaned
  // process group), so Ctrl-Z never leaves the program frozen for good.
  void suspend() {
    send(pending + leaving);
    pending.clear();
    leaveRawMode();
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    // Here again after SIGCONT; the terminal may have changed size meanwhile.
    suspendPending = 0;
    continuePending = 0;
    resume();
  }

  void resume() {
    enterRawMode();
    pending = caps.smcup;
    redrawAll();
  }

  // Work that the signal handlers left; a termination request ends the program.
  void serviceSignals() {
    if (terminationRequested()) throw ProgramExit{0, {}};
    if (suspendPending) {
      suspendPending = 0;
      suspend();
    }
    if (continuePending) {
      continuePending = 0;
      resume();
    }
    if (resizePending) {
      resizePending = 0;
      redrawAll();
    }
    if (terminationRequested()) throw ProgramExit{0, {}};
  }

  // ---- input ----

  void drainWakePipe() {
    char buf[64];
    while (read(wakeRead, buf, sizeof buf) > 0) {
    }
  }

  // Waits up to timeoutMs (-1: for ever) for key bytes or a signal.
  Wait waitForInput(int timeoutMs, bool watchKeys = true) {
    struct pollfd fds[2] = {{wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int r;
    {
      QuietWait quiet;
      r = poll(fds, watchKeys ? 2 : 1, timeoutMs);
    }
    if (r < 0) return Wait::kWoken;  // interrupted by a signal
    if (r == 0) return Wait::kTimeout;
    if (fds[0].revents) drainWakePipe();
    if (watchKeys && fds[1].revents) {
      char buf[256];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        input.append(buf, static_cast<size_t>(n));
        return Wait::kInput;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone (hang-up or end of input): end as on SIGHUP.
        noteTerminationRequest();
      }
    }
    return Wait::kWoken;
  }

  // Moves the whole keys at the front of `input` to `keys`.
  void decodeInput(bool settled) {
    while (!input.empty()) {
      Decoded d = decodeKey(input, settled);
      if (d.step == DecodeStep::kNeedMore) return;
      input.erase(0, d.used > 0 ? d.used : 1);
      if (d.step != DecodeStep::kKey) continue;
      if (d.key == Key{kCtrlZ, 0}) {
        suspend();
        continue;
      }
      // Keys typed at a screen the user cannot see are not taken; Esc or
      // Ctrl-C there ends the program as a hang-up in a key wait does.
      if (!tooSmall)
        keys.push_back(d.key);
      else if (d.key == Key{kEsc, 0} || d.key == Key{kCtrlC, 0})
        noteTerminationRequest(), wake();  // the wait that follows returns at once
    }
  }

  Key readKey() {
    for (;;) {
      serviceSignals();
      decodeInput(false);
      if (!keys.empty()) {
        Key k = keys.front();
        keys.pop_front();
        return k;
      }
      if (!input.empty()) {
        // A sequence has begun: its next byte comes within the wait, or the
        // bytes so far are taken as they stand (a lone Esc is Esc).
        if (waitForInput(escapeWait) == Wait::kTimeout) decodeInput(true);
        continue;
      }
      waitForInput(-1);
    }
  }

  bool keyWaiting() {
    serviceSignals();
    while (waitForInput(0) == Wait::kInput) {
    }
    serviceSignals();
    decodeInput(false);
    return !keys.empty() || !input.empty();
  }

  void delay(int ms) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    for (;;) {
      serviceSignals();
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      // Keys typed meanwhile stay in the terminal's buffer for later reads;
      // but while the terminal is too small, Esc or Ctrl-C there ends the
      // program in a pause too (the splash of a first run waits seconds).
      if (waitForInput(static_cast<int>(left), tooSmall) == Wait::kInput) {
        decodeInput(false);
        if (!input.empty() && waitForInput(escapeWait) == Wait::kTimeout) decodeInput(true);
      }
    }
  }
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() {
  shutdown();
}

namespace {
TerminalBackend* runningBackend = nullptr;
}

void TerminalBackend::start() {
  if (impl_->active) return;
  impl_->everStarted = true;
  if (runningBackend != nullptr) throw std::logic_error("a terminal backend is already running");
  impl_->start();
  runningBackend = this;
}

bool TerminalBackend::running() const {
  return impl_->active;
}

void TerminalBackend::ensureStarted() {
  if (!impl_->everStarted) start();
}

void TerminalBackend::present(const uint8_t* cells, int cursorCol, int cursorRow,
                              bool cursorVisible) {
  ensureStarted();
  if (!running()) return;
  std::memcpy(impl_->cells.data(), cells, kCellBytes);
  impl_->haveCells = true;
  impl_->cursor = {cursorCol, cursorRow, cursorVisible};
  impl_->draw();
}

Key TerminalBackend::readKey() {
  ensureStarted();
  if (!running()) throw std::logic_error("the terminal backend is not running");
  const Key k = impl_->readKey();
#ifdef FILORA_TEST_HOOKS
  // Tests of the last resort in main(): an exception that nothing catches.
  if (const char* v = std::getenv("FILORA_TEST_THROW_ON_KEY"); v != nullptr && k.ch == v[0])
    throw std::runtime_error("thrown on purpose by a test");
#endif
  return k;
}

bool TerminalBackend::keyWaiting() {
  ensureStarted();
  if (!running()) return false;
  return impl_->keyWaiting();
}

void TerminalBackend::delay(int ms) {
  ensureStarted();
  if (!running()) throw std::logic_error("the terminal backend is not running");
  impl_->delay(ms);
}

void TerminalBackend::sound(int) {
  if (!running()) return;
  impl_->send(impl_->pending + (impl_->caps.bel.empty() ? std::string("\a") : impl_->caps.bel));
  impl_->pending.clear();
}

void TerminalBackend::noSound() {}

bool TerminalBackend::monochrome() const {
  // The display kind is known once the terminal is ours; start-up asks for
  // it before anything is shown.
  const_cast<TerminalBackend*>(this)->ensureStarted();
  return running() ? impl_->mono : environmentSaysNoColor();
}

void TerminalBackend::shutdown() {
  if (!running()) return;
  impl_->stop();
  if (runningBackend == this) runningBackend = nullptr;
}

}  // namespace platform
