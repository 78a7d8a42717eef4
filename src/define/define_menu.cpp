/*
 * Runs the define-file menu of one slot. Each pass redraws the screen, lets the light-bar menu
 * pick an item, refuses items the layout cannot take, and dispatches to the field and base
 * commands. After every pass the search-field list is rebuilt, so the search commands see whatever
 * layout a command left.
 */
#include "define/define_menu.h"

#include <string>
#include <vector>

#include "define/base_commands.h"
#include "define/field_commands.h"
#include "define/wizard.h"
#include "platform/console.h"
#include "screen/light_bar_menu.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "search/search_fields.h"

namespace filora {
namespace {

// Values start at 1 so they equal the 1-based choice the light-bar menu returns; Exit is 10.
enum Item { Titles = 1, Add, Insert, Longer, Shorter, Delete, Searches, Remove, SetColor, Exit };

const std::vector<std::string> kItems = {
    " Titles        ", " Add    Field  ", " Insert Field  ", " Longer Field  ", " Shorter Field ",
    " Delete Field  ", " Searches      ", " Remove Base   ", " Set Color     ", " Exit         "};

void drawMenu(FileSlot slot) {
  Workspace& w = ws();
  platform::wholeScreenWindow();
  setColors(w.labelColor, w.backColor);
  platform::clearScreen();
  writeAt(37, 1, "Filora!");
  writeAt(29, 6, "Define File Menu for " + w.db[slot].fileTitle);
  // Only the help line is drawn in colour 13; setColors below puts the text colours back.
  platform::setForeground(13);
  writeAt(29, 8, "(Esc = Exit     F1 = Help)");
  setColors(w.textColor, w.backColor);
  // The frame from (33,11) to (49,22) holds the ten items that start at row 12.
  drawBox(13, 33, 11, 49, 22);
}

// Why the item cannot run on this layout; nullptr when it can.
const char* refusal(FileSlot slot, int item) {
  const int fields = ws().db[slot].fieldCount;
  switch (item) {
    case Titles:
    case Insert:
    case Longer:
    case Shorter:
    case Remove:
      // Without fields only Add, Searches, Set Color and Exit get past this check.
      return fields == 0 ? "Only Add field avail." : nullptr;
    case Delete:
      if (fields == 0) return "Only Add field avail.";
      // Deleting the only field would leave a record with none.
      return fields == 1 ? "Only 1 field in record" : nullptr;
    default:
      return nullptr;
  }
}

void runItem(FileSlot slot, int item) {
  if (const char* why = refusal(slot, item)) {
    showMessage(why);
    return;
  }
  switch (item) {
    case Titles:
      renameField(slot);
      break;
    case Add:
      addFields(slot);
      break;
    case Insert:
      insertField(slot);
      break;
    case Longer:
      lengthenField(slot);
      break;
    case Shorter:
      shortenField(slot);
      break;
    case Delete:
      deleteField(slot);
      break;
    case Searches:
      chooseSearchFields();
      break;
    case Remove:
      removeBase(slot);
      break;
    case SetColor:
      setColors();
      break;
    default:
      break;
  }
}

}  // namespace

void defineFileMenu(FileSlot slot) {
  Workspace& w = ws();
  int choice = Titles;  // the bar comes back to the last item chosen
  for (;;) {
    drawMenu(slot);
    // The menu takes the slot by reference, so it is given a copy.
    int menuSlot = slot;
    showLightBarMenu(menuSlot, w.textColor, 34, 12, static_cast<int>(kItems.size()), kItems, choice,
                     11);
    runItem(slot, choice);
    // The search commands read this list; any choice may have changed it.
    buildSearchFields();
    // Exit is checked after the rebuild, so leaving also refreshes the list.
    if (choice == Exit) return;
  }
}

}  // namespace filora
