/*
 * Draws up to 24 items as a column, highlights the current one and moves the highlight with Up and
 * Down until Enter or Esc. In the two search modes, Space flips a flag on the field behind the
 * current item, redraws its star and writes that field's definition record at once, keeping
 * searchFieldCount in step.
 */
#include "screen/light_bar_menu.h"

#include <algorithm>
#include <array>

#include "model/workspace.h"
#include "platform/console.h"
#include "screen/help_viewer.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/definition_file.h"

namespace filora {
namespace {

constexpr int kMaxItemLength = 79;

struct Menu {
  // Index 0 is unused, and items longer than 79 characters are cut.
  std::array<std::string, kMaxMenuItems + 1> items;  // [1..24]
  uint8_t color;
  int column;
  int topRow;
  int count;
  uint8_t background;
};

void drawItem(const Menu& m, int i, bool highlighted) {
  if (highlighted)
    setColors(0, 7);
  else
    setColors(m.color, m.background);
  writeAt(m.column, m.topRow + i - 1, m.items[i]);
}

void toggleExactSearch(int slot, int choice, int count) {
  Workspace& w = ws();
  // The last three items are not fields and are ignored; choice picks the field through
  // searchFields.
  if (choice > count - 3) return;
  FieldDef& f = w.db[slot].fieldDefs[w.searchFields[choice]];
  setColors(w.labelColor, w.backColor);
  // The mark is written from the old value: a field that was exact loses its star, any other gains
  // one.
  writeAt(20, choice + 8, f.exactMatch == 1 ? " " : "*");
  platform::writeLineEnd();
  platform::setForeground(w.textColor);
  f.exactMatch = f.exactMatch == 0 ? 1 : 0;
  writeDefinitionRecord(slot, w.searchFields[choice]);
}

void toggleSearchField(int slot, int choice, int count) {
  Workspace& w = ws();
  // Only the last item is not a field.
  if (choice > count - 1) return;
  const int field = w.menuFieldNumbers[choice];
  FieldDef& f = w.db[slot].fieldDefs[field];
  // Switching a field on is refused at 10 search fields; switching one off is always allowed.
  if (f.searchField == 0 && w.searchFieldCount == 10) {
    showMessage("10 Search fields already");
    return;
  }
  setColors(w.labelColor, w.backColor);
  writeAt(31, choice + 2, f.searchField == 1 ? " " : "*");
  platform::writeLineEnd();
  platform::setForeground(w.textColor);
  if (f.searchField == 1) {
    // A field that stops being a search field also loses its exact-match flag.
    f.exactMatch = 0;
    --w.searchFieldCount;
  } else {
    ++w.searchFieldCount;
  }
  f.searchField = f.searchField == 0 ? 1 : 0;
  writeDefinitionRecord(slot, field);
}

}  // namespace

void showLightBarMenu(int& slot, uint8_t color, int column, int topRow, int count,
                      const std::vector<std::string>& items, int& choice, int mode) {
  Workspace& w = ws();
  Menu m{{}, color, column, topRow, std::clamp(count, 1, kMaxMenuItems), w.backColor};
  for (int i = 1; i <= kMaxMenuItems && i <= static_cast<int>(items.size()); ++i)
    m.items[i] = items[i - 1].substr(0, kMaxItemLength);
  choice = std::clamp(choice, 1, m.count);
  platform::wholeScreenWindow();

  if (mode == kMenuModeSearchFields) {
    setColors(w.labelColor, w.backColor);
    // Marks are drawn at column 31, row i + 2, the same cells toggleSearchField rewrites.
    const int marks = std::min(w.menuFieldCount, kMaxMenuItems);
    for (int i = 1; i <= marks; ++i)
      if (w.db[slot].fieldDefs[w.menuFieldNumbers[i]].searchField == 1) writeAt(31, i + 2, "*");
  }
  for (int i = 1; i <= m.count; ++i) {
    drawItem(m, i, false);
    platform::writeLineEnd();
  }
  drawItem(m, choice, true);
  platform::setForeground(color);
  platform::gotoXY(column, topRow + choice - 1);
  platform::setBackground(0);

  for (;;) {
    const KeyPress key = readKeyPress();
    if (key.is(27)) {
      choice = m.count;
      break;
    }
    if (key.is(13)) break;
    if (key.is(' ')) {
      if (mode == kMenuModeExactSearch) toggleExactSearch(slot, choice, m.count);
      if (mode == kMenuModeSearchFields) toggleSearchField(slot, choice, m.count);
      continue;
    }
    if (!key.extended) continue;
    platform::setForeground(color);
    if (key.code == scan::F1) {
      showHelp(mode);
    } else if ((key.code == scan::Down && choice < m.count) ||
               (key.code == scan::Up && choice > 1)) {
      drawItem(m, choice, false);
      choice += key.code == scan::Down ? 1 : -1;
      drawItem(m, choice, true);
      setColors(color, m.background);
    }
    platform::gotoXY(column, topRow + choice - 1);
  }
  platform::setForeground(w.textColor);
  platform::wholeScreenWindow();
}

}  // namespace filora
