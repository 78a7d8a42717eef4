// A private tmux server with one 80x25 pane running a plain shell, for tests
// that drive real programs through a real terminal. Waits poll the pane's
// contents with a time limit instead of sleeping fixed times.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

bool tmuxInstalled();

class TmuxSession {
 public:
  // Starts the server and the shell in `workDir`, TERM=tmux-256color, UTF-8.
  // `extraEnv` entries ("NAME=value") are set for the shell as well.
  explicit TmuxSession(const std::string& workDir, const std::vector<std::string>& extraEnv = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return ok_; }

  // Types text into the pane as it is (no key names).
  void type(const std::string& text);
  // Sends tmux key names ("F1", "C-Left", "M-p", "Escape", "Enter").
  void keys(const std::vector<std::string>& names);
  // Sends raw bytes, as a terminal of another kind would.
  void bytes(const std::string& raw);
  // Sends the chunks of raw bytes with a pause of pauseMs between them, as a
  // slow link delivers a key; tmux itself keeps the pauses, so the time
  // between two chunks does not depend on starting a client.
  void bytesApart(const std::vector<std::string>& chunks, int pauseMs);
  void resize(int cols, int rows);
  // From now on every bell the pane rings adds a line to `file`.
  void recordBellsIn(const std::string& file);

  // The pane's rows as text (UTF-8), or with colour escapes.
  std::vector<std::string> screen();
  std::string screenWithColors();
  // Every row whole (trailing blanks kept) with its attributes as escapes.
  std::string captureWithAttributes();
  std::string screenText();  // rows joined with '\n', for failure messages
  bool cursorShown();        // the terminal's cursor is visible
  bool alternateScreen();    // the alternate screen is on

  // Polls until `done` holds for the pane's rows; false after `limit`.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  std::string run(std::vector<std::string> args, bool* success = nullptr);
  std::string socket_;
  std::string config_;
  bool ok_ = false;
};

// The text of columns [col, col + width) of a row, counted in characters
// (columns are 1-based, rows of `screen` 0-based).
std::string columns(const std::string& row, int col, int width);

}  // namespace terminal_test
