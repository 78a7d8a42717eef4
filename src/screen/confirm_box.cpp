/*
 * Draws the question box over the same 7-row patch that saveBoxArea keeps, then loops on key
 * presses until Y/y or N/n. Restoring the patch, the attribute and the cursor afterwards leaves
 * the screen as it was.
 */
#include "screen/confirm_box.h"

#include "platform/console.h"
#include "screen/help_viewer.h"
#include "screen/message.h"
#include "screen/primitives.h"

namespace filora {

bool askYesNo(std::string_view question, int helpTopic) {
  const uint8_t attr = platform::textAttr();
  const int keptX = platform::whereX(), keptY = platform::whereY();
  setCursor(false);
  const BoxArea saved = saveBoxArea();

  drawBox(10, 25, 9, 55, 15);
  // Clearing inside a window set to the box's inner rectangle blanks only its interior. The
  // whole-screen window then returns, so writeAt's columns are screen columns.
  platform::setWindow(26, 10, 54, 14);
  setColors(0, 15);
  platform::clearScreen();
  platform::wholeScreenWindow();
  writeAt(27, 11, question);
  platform::writeLineEnd();
  writeAt(27, 13, "  <Y>es    <N>o     F1=Help");
  platform::writeLineEnd();

  bool answer = false;
  for (bool answered = false; !answered;) {
    const KeyPress k = readKeyPress();
    if (k.is('Y') || k.is('y')) {
      answer = answered = true;
    } else if (k.is('N') || k.is('n')) {
      answered = true;
    } else if (k.isScan(scan::F1)) {
      showHelp(helpTopic);
    }
  }

  restoreBoxArea(saved);
  platform::setTextAttr(attr);
  setCursor(true);
  platform::gotoXY(keptX, keptY);
  return answer;
}

}  // namespace filora
