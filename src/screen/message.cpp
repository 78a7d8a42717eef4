/*
 * Saves and restores the 7-row, 31-column patch of screen cells that the centred message and
 * question boxes cover, and shows one-line messages that wait for Enter. ioErrorExit hands a disk
 * failure to the platform handler before showing a message and ending the program.
 */
#include "screen/message.h"

#include <array>
#include <cstring>

#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/primitives.h"

namespace filora {

BoxArea saveBoxArea() {
  BoxArea area;
  for (int y = 9; y <= 15; ++y)
    std::memcpy(&area.cells[(y - 9) * 62], platform::cellMemory() + (y - 1) * 160 + 24 * 2, 62);
  return area;
}

void restoreBoxArea(const BoxArea& area) {
  for (int y = 9; y <= 15; ++y)
    std::memcpy(platform::cellMemory() + (y - 1) * 160 + 24 * 2, &area.cells[(y - 9) * 62], 62);
}

void showMessage(std::string_view text) {
  const uint8_t attr = platform::textAttr();
  const int keptX = platform::whereX(), keptY = platform::whereY();
  const BoxArea saved = saveBoxArea();
  drawBox(12, 25, 9, 55, 15);
  platform::setWindow(26, 10, 54, 14);
  setColors(0, 15);
  platform::clearScreen();
  platform::wholeScreenWindow();
  writeAt(27, 11, text);
  platform::writeLineEnd();
  writeAt(27, 13, "Enter to Continue");
  platform::writeLineEnd();
  // Leaves the cursor just after "Enter to Continue", which runs from column 27 to 43.
  platform::gotoXY(44, 13);
  while (!readKeyPress().is(13)) {
  }
  restoreBoxArea(saved);
  platform::setTextAttr(attr);
  platform::gotoXY(keptX, keptY);
}

void ioErrorExit() {
  platform::runIoFailureHandler();  // a program without a screen ends there
  showMessage("cannot_access_disk");
  platform::endProgram(platform::kExitFailure);
}

}  // namespace filora
