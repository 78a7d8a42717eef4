// Helpers for the define-file tests: stored field bytes, screen reading, and
// a key script in stages so a test can look at the screen where the program
// waits.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/console.h"
#include "platform/headless_backend.h"

namespace filora::test {

// One field as stored: length byte, text, zero filler up to the width.
inline std::string storedField(std::string_view text, int width) {
  std::string f(static_cast<size_t>(width) + 1, '\0');
  f[0] = static_cast<char>(text.size());
  f.replace(1, text.size(), text);
  return f;
}

inline std::string screenText(int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(platform::cellChar(x + i, y)));
  return s;
}

// The message box's text line, without trailing blanks.
inline std::string messageText() {
  std::string s = screenText(27, 11, 28);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline bool screenHas(std::string_view needle) {
  for (int y = 1; y <= 25; ++y)
    if (screenText(1, y, 80).find(needle) != std::string::npos) return true;
  return false;
}

// Keys in stages: each stage runs once the keys before it are used up and the
// program waits for another key. A stage may look at the screen and may add
// keys; when no stage is left the run ends with platform::ScriptEnded.
class KeyStages {
 public:
  using Step = std::variant<platform::Key, std::string>;

  explicit KeyStages(platform::HeadlessBackend& backend) : backend_(backend) {
    backend_.setWhenScriptEmpty([this] { return next(); });
  }
  ~KeyStages() { backend_.setWhenScriptEmpty(nullptr); }

  KeyStages& keys(std::vector<Step> steps) {
    stages_.push_back([this, steps = std::move(steps)] { push(steps); });
    return *this;
  }
  KeyStages& look(std::function<void()> check) {
    stages_.push_back(std::move(check));
    return *this;
  }
  // Remembers the message box's text, then answers it with Enter.
  KeyStages& message(std::string& seen) {
    look([&seen] { seen = messageText(); });
    return keys({platform::Key{13, 0}});
  }

 private:
  bool next() {
    while (!stages_.empty()) {
      auto stage = std::move(stages_.front());
      stages_.pop_front();
      stage();
      if (backend_.keysLeft() > 0) return true;
    }
    return false;
  }
  void push(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (const auto* k = std::get_if<platform::Key>(&s)) {
        backend_.pushKey(*k);
      } else {
        for (char c : std::get<std::string>(s)) backend_.pushKey({static_cast<uint8_t>(c), 0});
      }
    }
  }

  platform::HeadlessBackend& backend_;
  std::deque<std::function<void()>> stages_;
};

}  // namespace filora::test
