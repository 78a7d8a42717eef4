/*
 * Drives the program's two menus. The opening menu picks a database slot, stores it in
 * ws().currentSlot and binds that slot's data, comment and index files. Each main-menu pass then
 * dispatches to All, Search, Add or Define for that slot. The actions share the workspace's
 * displayList and displayCount with the record list. Menu highlights come back through
 * lastFileChoice and lastMainChoice.
 */
#include "shell/menus.h"

#include <vector>

#include "define/define_menu.h"
#include "entry/entry_form.h"
#include "list/record_list.h"
#include "model/workspace.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "screen/light_bar_menu.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "search/search_fields.h"
#include "search/search_screen.h"

namespace filora {
namespace {

// Add is refused below this figure, and its message quotes the same number, so the two must change
// together.
constexpr int kMinimumFreeSpace = 11000;

void drawHeading(int column, const std::string& text) {
  Workspace& w = ws();
  setColors(w.labelColor, w.backColor);
  platform::wholeScreenWindow();
  platform::clearScreen();
  writeAt(column, 1, text);
  platform::writeLineEnd();
}

// Record sizes are 1 byte for data, one CommentPage for comments and 2 bytes for the index, one
// uint16_t entry per record.
void bindSlotFiles(int slot) {
  Workspace& w = ws();
  platform::bindFile(w.dataFile, dataFileName(slot), 1);
  platform::bindFile(w.commentFile, commentFileName(slot), sizeof(CommentPage));
  platform::bindFile(w.indexFile, indexFileName(slot), 2);
}

// The definition check comes first, so an undefined file asks for DEFINE FILE rather than
// reporting zero records.
bool checkHasRecords() {
  Workspace& w = ws();
  const int slot = w.currentSlot;
  if (w.db[slot].fieldCount == 0) {
    showMessage("Must \"DEFINE FILE\"");
    return false;
  }
  if (w.db[slot].recordCount == 0) {
    showMessage("No records in " + w.db[slot].fileTitle);
    return false;
  }
  return true;
}

// Makes the shown list the whole file in index order, with as many entries as the slot has
// records.
void copyIndexToDisplayList() {
  Workspace& w = ws();
  w.displayList = w.db[w.currentSlot].recordIndex;
  w.displayCount = w.db[w.currentSlot].recordCount;
}

// The record list gets the full index, and search fields are built before it opens.
void chooseAll(uint8_t& recordsChanged) {
  if (!checkHasRecords()) return;
  copyIndexToDisplayList();
  buildSearchFields();
  openRecordList(15, 25, 4, recordsChanged, ws().currentSlot, "[ All ]", kEditMode);
}

// Search after search until Exit; each find is shown in the record list.
void chooseSearch(uint8_t& recordsChanged) {
  Workspace& w = ws();
  if (!checkHasRecords()) return;
  buildSearchFields();
  uint8_t searchDone = 0;
  uint8_t searchFound = 0;
  std::string searchTitle = "Search";
  // Only Exit sets searchDone. An empty request, Esc in the input line or a failed search returns
  // to the search screen without opening the list.
  do {
    searchScreen(w.currentSlot, searchTitle, searchFound, searchDone);
    if (searchDone == 0 && searchFound != 0)
      openRecordList(15, 25, 4, recordsChanged, w.currentSlot, searchTitle, kSearchEditMode);
  } while (searchDone == 0);
}

// Adds records one form after another until the form reports no change or the base reaches
// kMaxRecords. For example, with 5 records the next form gets position 6.
void chooseAdd() {
  Workspace& w = ws();
  const int slot = w.currentSlot;
  if (w.db[slot].fieldCount == 0) {
    showMessage("Must \"Define FIle\"");
    return;
  }
  if (platform::freeDiskSpace() < kMinimumFreeSpace) {
    showMessage("Need 11000 bytes disk space");
  } else {
    for (;;) {
      if (w.db[slot].recordCount >= kMaxRecords) {
        showMessage(" base is full");
        break;
      }
      // Refreshed before each form so the display list includes the records added in earlier
      // passes.
      copyIndexToDisplayList();
      int newRecordPosition = w.db[slot].recordCount + 1;
      uint8_t recordsChanged = 0;
      RecordEntryForm(w.currentSlot, kAddMode, newRecordPosition, recordsChanged, 1);
      if (recordsChanged == 0) break;
    }
  }
  // Also runs on the refusal paths, so the display list always matches the index when Add returns.
  copyIndexToDisplayList();
}

}  // namespace

// Items 1 to 4 show each defined slot's title record name, cut to 79 characters, or " File n "
// when the slot is undefined. Item 5 is Quit. Any choice above kSlots ends the program with
// success.
void openingMenu(int& slot, int& chosen) {
  Workspace& w = ws();
  chosen = 0;
  std::vector<std::string> items;
  for (int s = 0; s < kSlots; ++s)
    items.push_back(w.db[s].fieldCount > 0 ? w.db[s].fieldDefs[0].name().substr(0, 79)
                                           : " File " + std::to_string(s + 1) + "    ");
  items.push_back(" Quit      ");

  drawHeading(28, "Filora!    Version 4.0");
  platform::setForeground(w.textColor);
  writeAt(23, 3, "The flat-file database for the text screen");
  writeAt(35, 10, "Files");
  writeAt(33, 7, "F1 = Help");
  drawBox(w.textColor, 31, 12, 43, 18);

  int choice = w.lastFileChoice;
  showLightBarMenu(slot, w.textColor, 32, 13, 5, items, choice, 1);
  // For example, choice 3 selects slot 2, is remembered as the next highlight, and resets the main
  // menu to All.
  if (choice <= kSlots) {
    slot = choice - 1;
    chosen = 1;
    w.lastFileChoice = choice;
    w.lastMainChoice = 1;
    bindSlotFiles(slot);
    return;
  }
  // The cursor is shown again before the screen is cleared and the program ends.
  setCursor(true);
  platform::clearScreen();
  platform::endProgram(platform::kExitSuccess);
}

bool mainMenuPass() {
  Workspace& w = ws();
  const std::vector<std::string> items = {" All        ", " Search     ", " Add        ",
                                          " Define     ", " Exit       "};
  drawHeading(37, "Filora!");
  writeAt(29, 7, "Main Menu for " + w.db[w.currentSlot].fileTitle);
  platform::writeLineEnd();
  platform::setForeground(13);
  writeAt(29, 9, "(Esc = Exit     F1 = Help)");
  platform::writeLineEnd();

  int choice = w.lastMainChoice;
  // Each new main-menu pass starts the search menu highlight back at its first item.
  w.lastSearchChoice = 1;
  setColors(15, w.backColor);
  drawBox(15, 31, 12, 44, 18);
  showLightBarMenu(w.currentSlot, 15, 32, 13, 5, items, choice, 2);
  // Only All, Search and Add are remembered; after Define or Exit the highlight returns to All.
  w.lastMainChoice = choice <= 3 ? choice : 1;

  uint8_t recordsChanged = 0;
  switch (choice) {
    case 1:
      chooseAll(recordsChanged);
      break;
    case 2:
      chooseSearch(recordsChanged);
      break;
    case 3:
      chooseAdd();
      break;
    case 4:
      defineFileMenu(w.currentSlot);
      break;
    // Exit, or any choice outside 1 to 4, ends the passes and sends the loop back to the opening
    // menu.
    default:
      return false;
  }
  return true;
}

void mainMenuLoop() {
  Workspace& w = ws();
  for (;;) {
    int chosen = 0;
    // A slot is chosen afresh each time Exit leaves the main menu; chosen stays 0 only if
    // openingMenu returns without a slot.
    openingMenu(w.currentSlot, chosen);
    if (chosen)
      while (mainMenuPass()) {
      }
  }
}

}  // namespace filora
