#include "platform/terminal_backend.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/terminal_check.h"
#include "platform/termination.h"

// Appends one byte to the library's buffer for the terminal, which an update
// sends in one write at its end (exported by ncurses since 5.8, not declared).
extern "C" int _nc_outch_sp(SCREEN*, int) __attribute__((weak));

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
// Installed before curses starts, with the termination handlers: curses puts
// in its own handlers only where it finds the default disposition.
const std::array<SignalSetting, 4> kSignals = {
    {{SIGPIPE, SIG_IGN}, {SIGWINCH, onResize}, {SIGCONT, onContinue}, {SIGTSTP, onSuspend}}};

constexpr uint8_t kCtrlZ = 26;
// The screen size that gives curses an output buffer (30 kB) larger than any
// update of the 80x25 screen: every cell a 3-byte glyph after its own colours.
constexpr int kRoomyRows = 120;
constexpr int kRoomyCols = 250;
constexpr const char* kEnlargeMessage = "Please enlarge the terminal to 80x25";

// PC colour numbers in the terminal's (ANSI) order.
constexpr std::array<short, 8> kAnsiColor = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool environmentSaysNoColor() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && v[0] != '\0';
}

enum class Wait { kInput, kTimeout, kWoken };

}  // namespace

struct TerminalBackend::Impl {
  SCREEN* screen = nullptr;
  bool everStarted = false;
  std::array<struct sigaction, kSignals.size()> oldActions{};
  bool mono = false;
  bool sixteenColors = false;
  bool tooSmall = false;
  std::array<wchar_t, 256> glyph{};

  std::array<uint8_t, kCellBytes> cells{};  // as the console last gave them
  std::array<uint8_t, kCellBytes> shown{};  // as the terminal shows them
  bool shownValid = false;
  int cursorCol = 1, cursorRow = 1;
  bool cursorVisible = true;
  int cursorState = -1;  // what the terminal was last told (-1: unknown)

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

  void buildGlyphs() {
    for (int b = 0; b < 256; ++b) {
      wchar_t wc = static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(b)));
      // A glyph the locale cannot show in one column would shift the row.
      if (wcwidth(wc) != 1) wc = (b == 0 || b == 255) ? L' ' : L'?';
      glyph[b] = wc;
    }
  }

  void setUpColors() {
    mono = environmentSaysNoColor() || !has_colors();
    if (mono) return;
    start_color();
    sixteenColors = COLORS >= 16 && COLOR_PAIRS >= 129;
    int fgCount = sixteenColors ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < fgCount; ++fg) {
        int pair = 1 + bg * fgCount + fg;
        if (pair >= COLOR_PAIRS) continue;
        short f = static_cast<short>(kAnsiColor[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(pair), f, kAnsiColor[bg]);
      }
  }

  void start() {
    // Only the character type: numbers and collation stay those of "C".
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
      // An unset locale in a UTF-8 terminal is the common case; a terminal
      // that cannot take UTF-8 at all is rare today.
      if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      throw std::runtime_error("the screen needs a terminal on standard input and output");
    if (std::string problem = terminalProblem(STDOUT_FILENO); !problem.empty())
      throw std::runtime_error(problem);
    escapeWait = escapeWaitMs(std::getenv("ESCDELAY"));
    openWakePipe();
    installSignals();
    struct termios shellSettings {};
    const bool haveShellSettings = tcgetattr(STDOUT_FILENO, &shellSettings) == 0;
    screen = newTermWithRoomyOutput();
    if (screen == nullptr) {
      restoreSignals();
      closeWakePipe();
      const char* term = std::getenv("TERM");
      throw std::runtime_error(std::string("cannot use the terminal type \"") + (term ? term : "") +
                               "\"");
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
    typeahead(-1);          // never cut a screen update short for typed keys
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    setUpColors();
    buildGlyphs();
    settleOutput();
    resizePending = 0;
    continuePending = 0;
    suspendPending = 0;
    shownValid = false;
    cursorState = -1;
    setAbruptEndRestore(STDOUT_FILENO, haveShellSettings ? &shellSettings : nullptr,
                        sizeof shellSettings, leavingBytes());
    checkSize();
  }

  // curses sizes its output buffer from the screen it starts on, (rows + 2)
  // x (columns + 6) bytes (2322 for 80x25), and sends an update that does not
  // fit in several writes; a whole form of long values in colour does not.
  // Started as a screen of kRoomyRows x kRoomyCols (LINES and COLUMNS, as the
  // user could set them, for newterm() alone) and then given its real size,
  // it holds every update of the 80x25 screen.
  static SCREEN* newTermWithRoomyOutput() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
      return newterm(nullptr, stdout, stdin);
    auto saved = [](const char* name) {
      const char* v = std::getenv(name);
      return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto putBack = [](const char* name, const std::optional<std::string>& v) {
      if (v)
        setenv(name, v->c_str(), 1);
      else
        unsetenv(name);
    };
    const std::optional<std::string> userRows = saved("LINES"), userCols = saved("COLUMNS");
    setenv("LINES", std::to_string(std::max<int>(ws.ws_row, kRoomyRows)).c_str(), 1);
    setenv("COLUMNS", std::to_string(std::max<int>(ws.ws_col, kRoomyCols)).c_str(), 1);
    SCREEN* s = newterm(nullptr, stdout, stdin);
    putBack("LINES", userRows);
    putBack("COLUMNS", userCols);
    if (s != nullptr) {
      int rows = ws.ws_row, cols = ws.ws_col;
      // What the user's own LINES and COLUMNS said goes on counting.
      if (userRows && std::atoi(userRows->c_str()) > 0) rows = std::atoi(userRows->c_str());
      if (userCols && std::atoi(userCols->c_str()) > 0) cols = std::atoi(userCols->c_str());
      resizeterm(rows, cols);
    }
    return s;
  }

  // Until curses has once left the screen and come back, it sends its
  // output at every cursor move, so one update reached the terminal in dozens
  // of writes. Leaving before anything is drawn makes the first update the
  // coming back (which clears the screen, as a first update does anyway):
  // from then on an update leaves in one write when it is finished.
  void settleOutput() {
    endwin();
  }

  // What gives the shell its screen back: plain attributes, a visible
  // cursor, the main screen.
  static std::string leavingBytes() {
    std::string bytes;
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
      const char* s = tigetstr(cap);
      if (s != nullptr && s != reinterpret_cast<const char*>(-1)) bytes += s;
    }
    return bytes;
  }

  void stop() {
    if (screen == nullptr) return;
    clearAbruptEndRestore();
    showCursor(true);  // sent by endwin()
    endwin();
    delscreen(screen);
    screen = nullptr;
    restoreSignals();
    closeWakePipe();
  }

  // ---- output ----

  void putCell(int x, int y, uint8_t ch, uint8_t attr) {
    attr_t a = A_NORMAL;
    short pair = 0;
    int fg = attr & 15, bg = (attr >> 4) & 7;
    wchar_t wc = glyph[ch];
    if (attr & 0x80) a |= A_BLINK;
    if (mono) {
      // As the monochrome adapter shows attributes: dark on light is
      // reverse video, black on black is nothing, bright is bold.
      if ((fg & 7) == 0 && bg == 7)
        a |= A_REVERSE;
      else if ((fg & 7) == 0 && bg == 0)
        wc = L' ';
      if (fg & 8) a |= A_BOLD;
    } else if (sixteenColors) {
      pair = static_cast<short>(1 + bg * 16 + fg);
    } else {
      pair = static_cast<short>(1 + bg * 8 + (fg & 7));
      if (fg & 8) a |= A_BOLD;
    }
    if (pair >= COLOR_PAIRS) pair = 0;
    wchar_t text[2] = {wc, L'\0'};
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    // The bottom right cell answers ERR (the cursor cannot move past it) but
    // is written all the same.
    mvadd_wch(y, x, &cc);
  }

  void draw() {
    if (tooSmall) return;
    for (int i = 0; i < kCellBytes; i += 2) {
      if (shownValid && shown[i] == cells[i] && shown[i + 1] == cells[i + 1]) continue;
      int cell = i / 2;
      putCell(cell % kScreenCols, cell / kScreenCols, cells[i], cells[i + 1]);
    }
    shown = cells;
    shownValid = true;
    showCursor(cursorVisible);
    int col = cursorCol < 1 ? 1 : (cursorCol > kScreenCols ? kScreenCols : cursorCol);
    int row = cursorRow < 1 ? 1 : (cursorRow > kScreenRows ? kScreenRows : cursorRow);
    move(row - 1, col - 1);
    refresh();
  }

  // Shows or hides the cursor within the update that follows: curs_set()
  // sends its bytes at once, in a write of their own. The library's output
  // routine is what it uses itself for every update; a library without it
  // gets curs_set(). Never told by curs_set(), the library leaves the cursor
  // alone when it leaves the screen and comes back; it is shown before every
  // endwin() and set again by the first update after.
  void showCursor(bool visible) {
    int state = visible ? 1 : 0;
    if (state == cursorState) return;
    const char* cap = tigetstr(visible ? "cnorm" : "civis");
    if (_nc_outch_sp != nullptr && cap != nullptr && cap != reinterpret_cast<const char*>(-1))
      tputs_sp(screen, cap, 1, _nc_outch_sp);
    else
      curs_set(state);
    cursorState = state;
  }

  void showEnlargeRequest() {
    erase();
    showCursor(false);
    attrset(A_NORMAL);
    mvaddstr(0, 0, kEnlargeMessage);  // wraps at a narrow edge
    refresh();
  }

  // Decides between the screen and the request to enlarge the terminal.
  void checkSize() {
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    bool small = rows < kScreenRows || cols < kScreenCols;
    if (small) {
      tooSmall = true;
      shownValid = false;
      showEnlargeRequest();
    } else {
      if (tooSmall) {
        tooSmall = false;
        erase();
      }
      draw();
    }
  }

  void handleResize() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    redrawAll();
  }

  // Everything again, whatever the terminal shows now.
  void redrawAll() {
    clearok(curscr, TRUE);
    erase();
    shownValid = false;
    cursorState = -1;
    checkSize();
    refresh();
  }

  // Ctrl-Z: back to the shell as a stopped job. The default SIGTSTP stops us
  // only where a shell can resume us (the kernel drops it in an orphaned
  // process group), so Ctrl-Z never leaves the program frozen for good.
  void suspend() {
    showCursor(true);  // the shell gets its cursor back (endwin() sends it)
    endwin();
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
    reset_prog_mode();
    handleResize();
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
      reset_prog_mode();
      handleResize();
    }
    if (resizePending) {
      resizePending = 0;
      handleResize();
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
      // Keys typed at a screen the user cannot see are not taken.
      if (!tooSmall) keys.push_back(d.key);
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
      // Keys typed meanwhile stay in the terminal's buffer for later reads.
      waitForInput(static_cast<int>(left), false);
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
  if (impl_->screen != nullptr) return;
  impl_->everStarted = true;
  if (runningBackend != nullptr) throw std::logic_error("a terminal backend is already running");
  impl_->start();
  runningBackend = this;
}

bool TerminalBackend::running() const {
  return impl_->screen != nullptr;
}

void TerminalBackend::ensureStarted() {
  if (!impl_->everStarted) start();
}

void TerminalBackend::present(const uint8_t* cells, int cursorCol, int cursorRow,
                              bool cursorVisible) {
  ensureStarted();
  if (!running()) return;
  std::memcpy(impl_->cells.data(), cells, kCellBytes);
  impl_->cursorCol = cursorCol;
  impl_->cursorRow = cursorRow;
  impl_->cursorVisible = cursorVisible;
  impl_->draw();
}

Key TerminalBackend::readKey() {
  ensureStarted();
  if (!running()) throw std::logic_error("the terminal backend is not running");
  return impl_->readKey();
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
  if (running()) beep();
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
