// Bytes and write() calls that filora sends to the terminal per key, beside
// the floor: the cells that differ between the screen before and after.
//
//   filora_term_bench [--filora PATH] [--term TERM] [--show] DATA_DIR
//
// --show also prints the bytes of every action.
//
// DATA_DIR holds a database in slot 1 with more than 20 records; it is copied
// to a scratch directory twice and never changed. The same keys are played
//   - to the real filora on a pseudo-terminal of 80x25 (TERM, by default
//     xterm-256color): bytes are counted on the pty master, write() calls are
//     the syscw counter of /proc/PID/io (every write-family system call of
//     the process, whatever it writes to), read after the program has fallen
//     silent and sleeps in its key wait;
//   - in this process to the same program on a recording backend, which keeps
//     the cell memory and the cursor at each key wait: the floor of a key is
//     computed from the screen before and after it.
//
// The floor, in bytes, sends each changed cell once, in row order. It is
// given twice: for the cells that differ in character or attribute (what the
// program must send to keep every attribute as the screen has it), and for
// the cells that look different (a blank whose foreground alone changed looks
// the same, and its foreground and blink count for nothing):
//   - the cell's glyph in UTF-8 (code page 437 to Unicode);
//   - before a cell that is not where the cursor stands, the cheapest of an
//     absolute move ESC[r;cH, a column move ESC[cG or a forward move ESC[nC
//     on the same row, a row move ESC[rd in the same column, or re-sending
//     the unchanged cells in between when they share the current attribute;
//   - before a cell whose attribute differs from the last one sent, one SGR
//     ESC[...m with only the parts that change (foreground 3x/9x,
//     background 4x, blink 5/25); the first attribute of an update costs
//     all of its parts;
//   - then the cursor to its place (as above) and ESC[?25h / ESC[?25l when
//     its visibility changes.
// It takes none of the terminal's shortcuts (erase to end of line, repeat),
// so a library that uses them can come in under it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "shell/app.h"

namespace fs = std::filesystem;

namespace {

struct Action {
  const char* name;
  std::string bytes;                // what the terminal sends for the key
  std::vector<platform::Key> keys;  // the same key(s) as the program reads them
};

const platform::Key kEnter{13, 0}, kEsc{27, 0}, kSpace{32, 0}, kDown{0, 80}, kPgDn{0, 81},
    kF1{0, 59}, kLetter{'x', 0};

// From the opening menu (bar on File 1) to the record list and back.
std::vector<Action> actions() {
  return {
      {"main menu open (Enter)", "\r", {kEnter}},
      {"record list open (Enter)", "\r", {kEnter}},
      {"bar move (Down)", "\x1b[B", {kDown}},
      {"page (PgDn)", "\x1b[6~", {kPgDn}},
      {"form open (Enter)", "\r", {kEnter}},
      {"typed character", "x", {kLetter}},
      {"help (F1)", "\x1bOP", {kF1}},
      {"back from help (Space)", " ", {kSpace}},
      {"back to the list (Esc)", "\x1b", {kEsc}},
      {"back to the main menu (Esc)", "\x1b", {kEsc}},
  };
}
// After the actions: to the opening menu and Quit.
const std::vector<std::string> kLeave = {"\x1b", "\x1b"};

// ---- the screen at each key wait, in process ----

struct Frame {
  std::array<uint8_t, platform::kCellBytes> cells{};
  int col = 1, row = 1;
  bool visible = true;
};

struct StopRun {};

class RecordingBackend : public platform::Backend {
 public:
  explicit RecordingBackend(std::deque<platform::Key> keys) : keys_(std::move(keys)) {}
  void present(const uint8_t* cells, int col, int row, bool visible) override {
    std::memcpy(last_.cells.data(), cells, platform::kCellBytes);
    last_.col = col;
    last_.row = row;
    last_.visible = visible;
  }
  platform::Key readKey() override {
    frames_.push_back(last_);
    if (keys_.empty()) throw StopRun{};
    platform::Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool keyWaiting() override { return false; }
  void delay(int) override {}
  void sound(int) override {}
  void noSound() override {}
  bool monochrome() const override { return false; }
  const std::vector<Frame>& frames() const { return frames_; }

 private:
  std::deque<platform::Key> keys_;
  Frame last_;
  std::vector<Frame> frames_;
};

int digits(int n) {
  return static_cast<int>(std::to_string(n).size());
}

int utf8Length(uint8_t ch) {
  uint32_t u = platform::cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Cheapest way to put the cursor from (c0, r0) on (c1, r1); `gap` prices
// re-sending the cells in between (-1: not possible).
int moveCost(int c0, int r0, int c1, int r1, int gap) {
  int best = 4 + digits(r1) + digits(c1);  // ESC [ r ; c H
  if (r0 == r1) {
    best = std::min(best, 3 + digits(c1));                    // ESC [ c G
    if (c1 > c0) best = std::min(best, 3 + digits(c1 - c0));  // ESC [ n C
    if (gap >= 0) best = std::min(best, gap);
  }
  if (c0 == c1) best = std::min(best, 3 + digits(r1));  // ESC [ r d
  return best;
}

// `blank`: the foreground and blink of the cell do not show.
int sgrCost(int from, int to, bool blank) {
  int parts = 0, chars = 0;
  if (blank) return (from < 0 || (from & 0x70) != (to & 0x70)) ? 5 : 0;
  if (from < 0 || (from & 15) != (to & 15)) parts++, chars += 2;
  if (from < 0 || (from & 0x70) != (to & 0x70)) parts++, chars += 2;
  if (from < 0 ? (to & 0x80) != 0 : (from & 0x80) != (to & 0x80)) {
    parts++;
    chars += (to & 0x80) ? 1 : 2;
  }
  return parts == 0 ? 0 : 2 + chars + (parts - 1) + 1;
}

// `byLook`: a blank cell counts as changed only when its background has
// (its foreground and blink do not show); otherwise every byte of a cell counts.
int floorBytes(const Frame& a, const Frame& b, bool byLook) {
  auto blankGlyph = [byLook](uint8_t ch) { return byLook && (ch == 0 || ch == ' ' || ch == 255); };
  auto look = [&](uint8_t ch, uint8_t attr) {
    return blankGlyph(ch) ? static_cast<uint16_t>(0x100 | (attr & 0x70))
                          : static_cast<uint16_t>(ch << 8 | attr);
  };
  int bytes = 0;
  int col = a.col, row = a.row, attr = -1;
  for (int i = 0; i < platform::kCellBytes / 2; ++i) {
    uint8_t ch = b.cells[2 * i], at = b.cells[2 * i + 1];
    if (look(a.cells[2 * i], a.cells[2 * i + 1]) == look(ch, at)) continue;
    int c = i % platform::kScreenCols + 1, r = i / platform::kScreenCols + 1;
    if (c != col || r != row) {
      int gap = -1;
      if (r == row && c > col) {
        gap = 0;
        for (int x = col; x < c && gap >= 0; ++x) {
          int j = (r - 1) * platform::kScreenCols + x - 1;
          bool blank = blankGlyph(b.cells[2 * j]);
          if (sgrCost(attr, b.cells[2 * j + 1], blank) != 0)
            gap = -1;
          else
            gap += utf8Length(b.cells[2 * j]);
        }
      }
      bytes += moveCost(col, row, c, r, gap);
    }
    int cost = sgrCost(attr, at, blankGlyph(ch));
    bytes += cost;
    if (cost != 0) attr = blankGlyph(ch) && attr >= 0 ? (attr & 0x8F) | (at & 0x70) : at;
    bytes += utf8Length(ch);
    col = c + 1;
    row = r;
  }
  if (b.visible && (b.col != col || b.row != row)) bytes += moveCost(col, row, b.col, b.row, -1);
  if (a.visible != b.visible) bytes += 6;
  return bytes;
}

// Every frame, the start screen first: the screen before each key.
std::vector<Frame> recordFrames(const std::string& dir) {
  std::deque<platform::Key> keys;
  for (const Action& a : actions())
    for (platform::Key k : a.keys) keys.push_back(k);
  RecordingBackend backend(keys);
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  platform::attachBackend(&backend);
  try {
    filora::runFilora();
  } catch (const StopRun&) {
  }
  platform::attachBackend(nullptr);
  fs::current_path(previous);
  return backend.frames();
}

// ---- the real program on a pseudo-terminal ----

long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

bool waitingForKey(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string w;
  std::getline(in, w);
  // Without the kernel's help (wchan "0") silence alone decides.
  return w == "0" || w.find("poll") != std::string::npos;
}

struct Output {
  long bytes = 0;
  long reads = 0;
  std::string text;  // kept for --show
};

// Reads what the program sends until it has been silent for a while and
// sleeps in its key wait; false when it has ended.
bool settle(int master, pid_t pid, Output& out) {
  using Clock = std::chrono::steady_clock;
  const auto silence = std::chrono::milliseconds(300);
  auto last = Clock::now();
  auto limit = last + std::chrono::seconds(20);
  char buf[65536];
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    int r = poll(&p, 1, 50);
    if (r > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      out.bytes += n;
      out.text.append(buf, static_cast<size_t>(n));
      out.reads += 1;
      last = Clock::now();
      continue;
    }
    auto now = Clock::now();
    if (now - last >= silence && waitingForKey(pid)) return true;
    if (now > limit) throw std::runtime_error("filora did not settle");
  }
}

struct Measured {
  Output out;
  long writes = 0;
};

std::vector<Measured> measureOnPty(const std::string& filora, const std::string& dir,
                                   const std::string& term) {
  int master = -1;
  struct winsize ws = {25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // the floor counts glyphs in UTF-8
    unsetenv("NO_COLOR");
    unsetenv("ESCDELAY");
    execl(filora.c_str(), filora.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<Measured> result;
  auto step = [&](const std::string& bytes) {
    Measured m;
    long before = writeCalls(pid);
    if (!bytes.empty() && write(master, bytes.data(), bytes.size()) < 0)
      throw std::runtime_error("cannot write to the pty");
    if (!settle(master, pid, m.out)) throw std::runtime_error("filora ended early");
    m.writes = writeCalls(pid) - before;
    result.push_back(m);
  };
  step("");  // start-up: counted from the first write
  result.back().writes = writeCalls(pid);
  for (const Action& a : actions()) step(a.bytes);
  for (const std::string& k : kLeave) {
    if (write(master, k.data(), k.size()) < 0) break;
    Output ignored;
    if (!settle(master, pid, ignored)) break;
  }
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  close(master);
  return result;
}

std::string scratchCopy(const std::string& from) {
  std::string templ = (fs::temp_directory_path() / "filora-term-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(templ) / e.path().filename());
  return templ;
}

// The bytes with control characters made visible.
std::string escaped(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 27)
      s += "\\E";
    else if (c < 32 || c == 127) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      s += b;
    } else
      s += static_cast<char>(c);
  }
  return s;
}

fs::path besideThisProgram(const char* name) {
  return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string filora = besideThisProgram("filora").string();
  std::string term = "xterm-256color";
  std::string data;
  bool show = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--filora" && i + 1 < argc)
      filora = argv[++i];
    else if (a == "--show")
      show = true;
    else if (a == "--term" && i + 1 < argc)
      term = argv[++i];
    else if (data.empty() && a[0] != '-')
      data = a;
    else
      data.clear(), i = argc;
  }
  if (data.empty() || !fs::is_directory(data)) {
    std::fprintf(stderr, "usage: %s [--filora PATH] [--term TERM] [--show] DATA_DIR\n", argv[0]);
    return 2;
  }
  try {
    std::string floorDir = scratchCopy(data), ptyDir = scratchCopy(data);
    std::vector<Frame> frames = recordFrames(floorDir);
    std::vector<Measured> measured = measureOnPty(filora, ptyDir, term);
    fs::remove_all(floorDir);
    fs::remove_all(ptyDir);
    std::vector<Action> acts = actions();
    if (frames.size() < acts.size() + 1 || measured.size() < acts.size() + 1)
      throw std::runtime_error("the program did not wait for every key");
    std::printf(
        "| action | bytes | write() calls | floor: cells that differ | ratio | floor: cells that "
        "look different | ratio |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    Frame blank;
    for (int y = 0; y < platform::kCellBytes; y += 2) blank.cells[y] = ' ', blank.cells[y + 1] = 7;
    for (size_t i = 0; i <= acts.size(); ++i) {
      const char* name = i == 0 ? "start (opening menu)" : acts[i - 1].name;
      const Frame& before = i == 0 ? blank : frames[i - 1];
      int differ = floorBytes(before, frames[i], false),
          looks = floorBytes(before, frames[i], true);
      auto ratio = [&](int floor) {
        return floor > 0 ? static_cast<double>(measured[i].out.bytes) / floor : 0.0;
      };
      std::printf("| %s | %ld | %ld | %d | %.2f | %d | %.2f |\n", name, measured[i].out.bytes,
                  measured[i].writes, differ, ratio(differ), looks, ratio(looks));
    }
    if (show)
      for (size_t i = 0; i <= acts.size(); ++i)
        std::printf("\n%s:\n%s\n", i == 0 ? "start" : acts[i - 1].name,
                    escaped(measured[i].out.text).c_str());
    std::printf("\nTERM=%s, 80x25; write() calls from /proc/PID/io syscw.\n", term.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "filora_term_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
