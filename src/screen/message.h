// The message box that waits for Enter, and the I/O-error exit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace filora {

// Cells of columns 25..55, rows 9..15, under the message and confirmation boxes.
struct BoxArea {
  std::array<uint8_t, 31 * 7 * 2> cells{};
};
BoxArea saveBoxArea();
void restoreBoxArea(const BoxArea& area);

void showMessage(std::string_view text);
// Shows "cannot_access_disk", waits for Enter and ends the program (code 1);
// a handler installed with platform::setIoFailureHandler ends it first.
[[noreturn]] void ioErrorExit();

}  // namespace filora
