// A headless backend that keeps a copy of the screen each time the program
// shows it (before every key read and delay), so a test can look at screens
// that are gone by the time the call returns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless_backend.h"

namespace filora::test {

class CapturingBackend : public platform::HeadlessBackend {
 public:
  void present(const uint8_t* cells, int col, int row, bool cursorVisible) override {
    platform::HeadlessBackend::present(cells, col, row, cursorVisible);
    std::array<uint8_t, platform::kCellBytes> s;
    std::copy(cells, cells + s.size(), s.begin());
    screens.push_back(s);
    cursorShown.push_back(cursorVisible);
  }
  std::string text(size_t shot, int x, int y, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>(screens.at(shot)[(y - 1) * 160 + (x - 1 + i) * 2]);
    return out;
  }
  std::string row(size_t shot, int y) const { return text(shot, 1, y, 80); }
  uint8_t attr(size_t shot, int x, int y) const {
    return screens.at(shot)[(y - 1) * 160 + (x - 1) * 2 + 1];
  }

  std::vector<std::array<uint8_t, platform::kCellBytes>> screens;
  std::vector<bool> cursorShown;
};

}  // namespace filora::test
