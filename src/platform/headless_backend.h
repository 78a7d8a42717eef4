// A backend without a display: keys come from a script, time is virtual, and
// the display kind is a setting. Tests read the console's cells directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// Thrown when the program asks for a key after the script is used up.
struct ScriptEnded {};

class HeadlessBackend : public Backend {
 public:
  // A key the user presses when the program asks for one.
  void pushKey(Key k) { script_.push_back({k, false}); }
  // A key already typed before the program looks (it is "waiting").
  void pushTypedAhead(Key k) { script_.push_back({k, true}); }
  void setMonochrome(bool mono) { monochrome_ = mono; }
  // Called when the program wants a key and the script is used up; it may add
  // keys and return true, or return false to end the run with ScriptEnded.
  void setWhenScriptEmpty(std::function<bool()> callback) {
    whenScriptEmpty_ = std::move(callback);
  }

  size_t keysLeft() const { return script_.size(); }
  int64_t clockMs() const { return clockMs_; }
  const std::vector<std::string>& soundLog() const { return sounds_; }
  int presentCount() const { return presents_; }

  // The screen as it stood when the program paused for each delay.
  struct Frame {
    std::vector<uint8_t> cells;
    int delayMs;
  };
  const std::vector<Frame>& delayFrames() const { return delayFrames_; }

  void present(const uint8_t* cells, int, int, bool) override;
  Key readKey() override;
  bool keyWaiting() override;
  void delay(int ms) override;
  void sound(int hz) override { sounds_.push_back("sound " + std::to_string(hz)); }
  void noSound() override { sounds_.push_back("nosound"); }
  bool monochrome() const override { return monochrome_; }

 private:
  struct Scripted {
    Key key;
    bool typedAhead;
  };
  std::deque<Scripted> script_;
  std::function<bool()> whenScriptEmpty_;
  bool monochrome_ = false;
  int64_t clockMs_ = 0;
  int presents_ = 0;
  std::vector<std::string> sounds_;
  std::vector<uint8_t> lastFrame_;
  std::vector<Frame> delayFrames_;
};

}  // namespace platform
