/*
 * Builds and shows the field list the define commands choose from. fieldItems turns the slot's
 * field definitions into padded menu items and keeps a parallel list of field numbers.
 * runFieldList paints the screen and runs the light-bar menu. chooseField maps the bar's 1-based
 * choice back to a field number through that list.
 */
#include "define/field_chooser.h"

#include <algorithm>

#include "define/define_helpers.h"
#include "platform/console.h"
#include "screen/light_bar_menu.h"
#include "screen/primitives.h"

namespace filora {

std::vector<std::string> fieldItems(FileSlot slot, bool skipContinuations,
                                    std::vector<int>& numbers) {
  numbers.clear();
  std::vector<std::string> items;
  // Entry 0 is skipped, and the count is kept within 0..kMaxFields.
  const int count = std::clamp<int>(ws().db[slot].fieldCount, 0, kMaxFields);
  for (int i = 1; i <= count; ++i) {
    std::string name = ws().db[slot].fieldDefs[i].name();
    if (skipContinuations && isContinuationName(name)) continue;
    // Short names are padded to 16 so the bar has an even width; longer names stay as they are.
    if (name.size() < 16) name.resize(16, ' ');
    items.push_back(name);
    numbers.push_back(i);
  }
  items.push_back(" Exit           ");
  return items;
}

void runFieldList(FileSlot slot, const FieldListText& text, const std::vector<std::string>& items,
                  int& choice, int mode) {
  Workspace& w = ws();
  const int count = static_cast<int>(items.size());
  platform::wholeScreenWindow();
  setColors(w.labelColor, w.backColor);
  platform::clearScreen();
  writeAt(37, 1, text.titleLine);
  platform::gotoXY(1, 7);
  for (const std::string& line : text.lines) writeLine(line);
  setColors(w.textColor, w.backColor);
  // The frame runs from row 2 to three rows past the item count: 6 items end the frame on row 9.
  // The bottom row is capped at 255 for the byte argument.
  drawBox(w.labelColor, 33, 2, 50, static_cast<uint8_t>(std::min(count + 3, 255)));
  int menuSlot = slot;
  showLightBarMenu(menuSlot, w.labelColor, 34, 3, count, items, choice, mode);
}

int chooseField(FileSlot slot, const FieldListText& text, bool skipContinuations, int helpTopic,
                int& choice) {
  std::vector<int> numbers;
  const std::vector<std::string> items = fieldItems(slot, skipContinuations, numbers);
  runFieldList(slot, text, items, choice, helpTopic);
  // Exit is choice numbers.size() + 1, so it and any out-of-range value return 0. Otherwise choice
  // 3 returns numbers[2], which already skips continuations when they were left out.
  if (choice < 1 || choice > static_cast<int>(numbers.size())) return 0;
  return numbers[choice - 1];
}

}  // namespace filora
