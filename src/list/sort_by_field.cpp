#include "list/sort_by_field.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/light_bar_menu.h"
#include "screen/primitives.h"
#include "store/key_order.h"
#include "store/store_file.h"

namespace filora {
namespace {

constexpr int kSortMenuHelpTopic = 10;
constexpr int kMenuItemChars = 20;
constexpr int kMenuLeft = 10, kMenuRight = 31;
constexpr int kMenuBottom = 24;
// With more items than rows 2..24 hold, the menu starts on row 2 and keeps
// this many (the last fields give way; Exit stays last).
constexpr int kMostMenuItems = 23;

struct FieldMenu {
  std::vector<std::string> items;
  std::vector<int> fields;  // field number of each item but Exit
};

// Continuation fields are stored as "same" exactly; they are not offered.
FieldMenu buildFieldMenu(FileSlot slot) {
  const Workspace& w = ws();
  FieldMenu menu;
  for (int i = 1; i <= store::definedFields(slot); ++i) {
    const std::string name = w.db[slot].fieldDefs[i].name();
    if (name == "same") continue;
    std::string item = " " + name;
    item.resize(kMenuItemChars, ' ');  // also keeps a long name inside the frame
    menu.items.push_back(item);
    menu.fields.push_back(i);
  }
  if (static_cast<int>(menu.items.size()) > kMostMenuItems - 1) {
    menu.items.resize(kMostMenuItems - 1);
    menu.fields.resize(kMostMenuItems - 1);
  }
  menu.items.push_back(" Exit               ");
  return menu;
}

// The field chosen, or 0 for Exit and Escape.
int chooseSortField(FileSlot& slot) {
  Workspace& w = ws();
  const FieldMenu menu = buildFieldMenu(slot);
  const int n = static_cast<int>(menu.items.size());
  const int topRow = std::max(kMenuBottom - n, 2);
  const int frameTop = topRow - 1;
  const int frameBottom = std::max(kMenuBottom, topRow + n);

  setColors(w.textColor, w.backColor);
  platform::setWindow(kMenuLeft, frameTop, kMenuRight, frameBottom);
  platform::clearScreen();
  platform::wholeScreenWindow();
  drawBox(w.labelColor, kMenuLeft, static_cast<uint8_t>(frameTop), kMenuRight,
          static_cast<uint8_t>(frameBottom));
  setColors(w.labelColor, w.backColor);
  writeAt(13, frameTop, "SELECT SORT FIELD");

  int choice = 1;
  showLightBarMenu(slot, w.textColor, kMenuLeft + 1, topRow, n, menu.items, choice,
                   kSortMenuHelpTopic);
  if (choice < 1 || choice >= n) return 0;
  return menu.fields[choice - 1];
}

std::span<uint16_t> shownEntries() {
  Workspace& w = ws();
  return {&w.displayList[1], static_cast<size_t>(std::clamp(w.displayCount, 0, kMaxRecords))};
}

}  // namespace

void sortDisplayListByField(FileSlot slot, int field) {
  Workspace& w = ws();
  const std::span<uint16_t> entries = shownEntries();
  if (entries.size() < 2) return;
  // Every sort starts from the order the list opened with, so ties keep it.
  w.displayList = w.savedDisplayList;
  std::vector<SortKey> keys = buildFieldKeys(slot, entries, field);
  sortEntriesByKey(entries, std::move(keys));
}

void sortRecordList(int& chosenField, FileSlot& slot, uint8_t& sorted, int& place) {
  Workspace& w = ws();
  sorted = 0;
  chosenField = 0;
  saveScreen();
  const std::span<uint16_t> entries = shownEntries();
  const bool placeValid = place >= 1 && place <= static_cast<int>(entries.size());
  const uint16_t highlighted = placeValid ? entries[place - 1] : 0;

  chosenField = chooseSortField(slot);
  if (chosenField == 0) {
    restoreScreen();
    return;
  }
  sorted = 1;
  setColors(w.textColor + 128, w.backColor);
  writeAt(30, 1, "         SORTING           ");
  platform::setForeground(w.textColor);

  sortDisplayListByField(slot, chosenField);

  if (placeValid) {
    const auto found = std::find(entries.begin(), entries.end(), highlighted);
    if (found != entries.end()) place = static_cast<int>(found - entries.begin()) + 1;
  }
  restoreScreen();
}

}  // namespace filora
