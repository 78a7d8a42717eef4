/*
 * Drives a private tmux server for terminal tests by running the tmux program directly, without a
 * shell, and collecting what it prints. Every TmuxSession call goes through run, which adds the
 * session's own socket name and config file, so sessions in one process, or in test processes
 * running side by side, get separate servers. The constructor writes the config and starts a
 * detached 80x25 session running /bin/sh. The session counts as usable only once the shell's "$ "
 * prompt shows on the pane. Input goes in through send-keys and output comes back through
 * capture-pane or display-message, while waits poll the captured rows until a predicate holds or a
 * deadline passes.
 */
#include "terminal/tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace terminal_test {
namespace {

// Runs a program with arguments (no shell) and returns what it printed.
std::string runProgram(const std::vector<std::string>& args, bool* success) {
  // The pipe carries the child's stdout; if it cannot be made, the call reports failure and
  // returns empty text without forking.
  int out[2];
  if (pipe(out) != 0) {
    if (success) *success = false;
    return {};
  }
  pid_t pid = fork();
  // In the child, stdout goes to the pipe and stdin and stderr go to /dev/null, so tmux's error
  // text never mixes into the result and the program never reads the test's input; if /dev/null
  // cannot be opened, both stay inherited.
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    // After dup2 only STDOUT_FILENO refers to the pipe, so the parent sees end of file as soon as
    // the program exits.
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    // The argv pointers point into the strings of args, which live until execvp replaces the
    // process image or _exit ends it.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Exit status 127 when execvp fails, for example when the program is not on PATH, so the
    // parent reports failure.
    _exit(127);
  }
  // The parent must drop its own write end, or read would never see end of file.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  // Output is drained to end of file before waitpid, so a program that prints more than a pipe
  // buffer holds cannot block; success needs a normal exit with status 0, and death by a signal
  // counts as failure.
  waitpid(pid, &status, 0);
  if (success) *success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return text;
}

// Wraps s in single quotes and turns each embedded quote into '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// The version text is thrown away; only whether tmux ran and exited with 0 matters.
bool tmuxInstalled() {
  bool success = false;
  runProgram({"tmux", "-V"}, &success);
  return success;
}

TmuxSession::TmuxSession(const std::string& workDir, const std::vector<std::string>& extraEnv) {
  // The atomic counter gives each session in this process its own socket, and the pid keeps
  // separate test processes apart.
  static std::atomic<int> counter{0};
  socket_ = "filora-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  config_ = workDir + "/.tmux-" + socket_ + ".conf";
  {
    // The inner scope closes the stream, so the config is on disk before tmux reads it;
    // escape-time 0 passes Escape on without delay, and status off leaves no status line in the
    // window.
    std::ofstream conf(config_);
    conf << "set -g status off\n"
            "set -g default-terminal tmux-256color\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n";
  }
  // tmux runs this command line through a shell; each extraEnv entry is quoted, so a value with
  // spaces or quotes still reaches env as one NAME=value argument.
  std::string shell = "env -u NO_COLOR LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ '";
  for (const std::string& e : extraEnv) shell += " " + shellQuote(e);
  shell += " /bin/sh";
  // ok_ records whether new-session exited with 0; the prompt wait below only runs when it did.
  run({"new-session", "-d", "-x", "80", "-y", "25", "-c", workDir, shell}, &ok_);
  // The shell is ready once it has printed its prompt.
  if (ok_) ok_ = waitForText("$");
}

// kill-server ends the server and the shell under it, and the config file is removed.
TmuxSession::~TmuxSession() {
  run({"kill-server"});
  unlink(config_.c_str());
}

std::string TmuxSession::run(std::vector<std::string> args, bool* success) {
  // args is taken by value, so the prefix goes into a copy; -u makes tmux treat the client as
  // UTF-8.
  args.insert(args.begin(), {"tmux", "-u", "-L", socket_, "-f", config_});
  return runProgram(args, success);
}

void TmuxSession::recordBellsIn(const std::string& file) {
  run({"set-option", "-g", "monitor-bell", "on"});
  run({"set-option", "-g", "bell-action", "any"});
  // Every alert-bell appends a line "bell" to file; the path is quoted for the shell that
  // run-shell starts, inside the double quotes that tmux parses.
  run({"set-hook", "-g", "alert-bell", "run-shell \"echo bell >> " + shellQuote(file) + "\""});
}

void TmuxSession::type(const std::string& text) {
  // With -l, text is sent literally, so a word such as Enter is typed out rather than read as a
  // key name.
  run({"send-keys", "-l", text});
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  run(args);
}

namespace {
// send-keys -H takes one hex byte per argument, so "\x1b[A" becomes 1b 5b 41; the bytes are read
// as unsigned char so that values of 0x80 and above print as two digits, and hex holds those two
// digits plus the terminator.
void appendSendBytes(std::vector<std::string>& args, const std::string& raw) {
  args.insert(args.end(), {"send-keys", "-H"});
  for (unsigned char c : raw) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.push_back(hex);
  }
}
}  // namespace

void TmuxSession::bytes(const std::string& raw) {
  std::vector<std::string> args;
  appendSendBytes(args, raw);
  run(args);
}

void TmuxSession::bytesApart(const std::vector<std::string>& chunks, int pauseMs) {
  char seconds[32];
  // The pause becomes seconds with three decimals: 1500 gives "1.500" and 40 gives "0.040".
  std::snprintf(seconds, sizeof seconds, "%d.%03d", pauseMs / 1000, pauseMs % 1000);
  std::vector<std::string> args;
  for (size_t i = 0; i < chunks.size(); ++i) {
    // Every chunk after the first is joined to the previous one by tmux's ";" separator and a
    // delayed run-shell, so a single tmux invocation sends all the chunks and waits between them.
    if (i > 0) args.insert(args.end(), {";", "run-shell", "-d", seconds, ";"});
    appendSendBytes(args, chunks[i]);
  }
  run(args);
}

void TmuxSession::resize(int cols, int rows) {
  run({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxSession::screen() {
  std::istringstream text(run({"capture-pane", "-p"}));
  std::vector<std::string> rows;
  // getline strips each newline, so an empty capture gives no rows.
  for (std::string line; std::getline(text, line);) rows.push_back(line);
  return rows;
}

std::string TmuxSession::screenWithColors() {
  return run({"capture-pane", "-p", "-e"});
}

std::string TmuxSession::captureWithAttributes() {
  return run({"capture-pane", "-p", "-e", "-N"});
}

std::string TmuxSession::screenText() {
  return run({"capture-pane", "-p"});
}

bool TmuxSession::cursorShown() {
  // rfind("1", 0) == 0 tests whether the output starts with "1"; output such as "0" or the empty
  // text of a failed call gives false.
  return run({"display-message", "-p", "#{cursor_flag}"}).rfind("1", 0) == 0;
}

bool TmuxSession::alternateScreen() {
  return run({"display-message", "-p", "#{alternate_on}"}).rfind("1", 0) == 0;
}

bool TmuxSession::waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                          std::chrono::milliseconds limit) {
  // done is checked before the deadline, so even a zero limit samples the screen once, and the
  // last check comes just before giving up; with the default 10 s limit and a 40 ms sleep that is
  // about 250 polls.
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done(screen())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds limit) {
  return waitFor(
      [&](const std::vector<std::string>& rows) {
        // A match has to fall within one row; text that wraps onto the next row is not found.
        for (const std::string& r : rows)
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      limit);
}

std::string columns(const std::string& row, int col, int width) {
  // Split into characters (UTF-8 sequences); tmux leaves trailing blanks out.
  std::vector<std::string> chars;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    // The lead byte sets the sequence length: below 0x80 it is 1, a lead of 110xxxxx gives 2,
    // 1110xxxx gives 3, and anything else gives 4. substr stops at the end of a cut-off sequence.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    chars.push_back(row.substr(i, len));
    i += len;
  }
  std::string out;
  // Columns are 1-based, so k starts at col - 1; positions past the row's end become spaces, so
  // row "ab" with col 2 and width 3 gives "b  ".
  for (int k = col - 1; k < col - 1 + width; ++k)
    out += k >= 0 && k < static_cast<int>(chars.size()) ? chars[k] : " ";
  return out;
}

}  // namespace terminal_test
