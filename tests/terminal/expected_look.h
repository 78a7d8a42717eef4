// How a cell of the PC screen must look on a terminal, written out from the
// rules of the screen, for tests that read what a terminal shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_renderer.h"
#include "terminal/mini_terminal.h"

namespace terminal_test {

// "" when `got` shows the cell byte `ch` in attribute `attr` as it should on
// a terminal of these capabilities, else what differs. What the reader of
// the terminal cannot know is not looked at.
struct Known {
  bool background = true;
  bool lineDrawing = true;  // whether a character is from the line-drawing set
};
std::string mismatch(const ShownCell& got, uint8_t ch, uint8_t attr, const platform::TermCaps& caps,
                     bool utf8, Known known = {});

}  // namespace terminal_test
