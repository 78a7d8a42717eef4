/*
 * Implements the three define-file commands that leave the record layout alone, plus the default
 * slot title. All of them work on the shared workspace from ws(). chooseSearchFields rebuilds and
 * reruns the field list until Exit is chosen. removeBase and setColors write their files through a
 * journalled ChangeSet, and a failed commit ends the program through ioErrorExit.
 */
#include "define/base_commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "define/define_helpers.h"
#include "define/field_chooser.h"
#include "model/color_schemes.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/confirm_box.h"
#include "screen/light_bar_menu.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/record_store.h"

namespace filora {

std::string defaultTitle(FileSlot slot) {
  // Slots count from 0, so slot 0 gives " File 1    ".
  return " File " + std::to_string(slot + 1) + "    ";
}

void chooseSearchFields() {
  Workspace& w = ws();
  const FileSlot slot = w.currentSlot;
  // The limit of ten counts this slot's flags, whatever list was built last.
  w.searchFieldCount = 0;
  // fieldCount is capped at kMaxFields so a large count cannot read past the definition table;
  // entry 0 holds the file name, so fields start at 1.
  for (int i = 1; i <= std::min<int>(w.db[slot].fieldCount, kMaxFields); ++i) {
    const FieldDef& f = w.db[slot].fieldDefs[i];
    if (f.searchField == 1 && !isContinuationName(f.name())) ++w.searchFieldCount;
  }
  const FieldListText text{
      "Filora!        SEARCHES            (F1=Help)",
      {"File: " + w.db[slot].fieldDefs[0].name(), "Choose a field", "to be a search field", "",
       "Up-Down Arrows", "Toggle with Spacebar", "Escape to exit"}};
  // choice survives each pass so the bar stays on the field just toggled.
  int choice = 1;
  for (;;) {
    std::vector<int> numbers;
    const std::vector<std::string> items = fieldItems(slot, true, numbers);
    // menuFieldNumbers is 1-based: menu item i + 1 stands for field numbers[i]. It is refilled
    // before each run so it matches the items shown.
    w.menuFieldCount = static_cast<int>(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
      w.menuFieldNumbers[i + 1] = static_cast<uint8_t>(numbers[i]);
    runFieldList(slot, text, items, choice, kMenuModeSearchFields);
    // Exit is the last item, so a choice equal to items.size() means Exit, and so does Esc, which
    // leaves the bar there. Any other choice redraws the list.
    if (choice >= static_cast<int>(items.size())) return;
  }
}

void removeBase(FileSlot slot) {
  Workspace& w = ws();
  platform::setWindow(20, 5, 75, 15);
  setColors(0, 15);
  platform::clearScreen();
  writeAt(15, 2, "WARNING");
  writeAt(1, 5, " If you choose YES, Entire ");
  writeAt(1, 6, " " + w.db[slot].fileTitle + " file will be erased ");
  writeAt(1, 8, "            Remove base?");
  writeAt(1, 10, "         <Y>es     <N>o");
  // Both answers must be yes, Y in the warning box and then the confirm box; after N the && skips
  // the second question.
  const bool yes = askKey("YN", 13) == 'Y' && askYesNo("REMOVE BASE?", 13);
  // The whole-screen window is restored before either path, so the warning box's window never
  // outlives this command.
  platform::wholeScreenWindow();
  if (!yes) {
    setCursor(false);
    return;
  }

  w.db[slot].fileTitle = defaultTitle(slot);
  // The four files are emptied through one change set kept in the slot's journal and committed
  // together; a failed commit ends the program before the counts below are cleared.
  store::ChangeSet changes(store::journalFileName(slot));
  for (const std::string& name :
       {dataFileName(slot), definitionFileName(slot), indexFileName(slot), commentFileName(slot)})
    changes.replaceWithBytes(name, {});
  if (!store::commitChanges(changes).ok()) ioErrorExit();
  // With fieldCount 0 the define menu refuses every item that needs a field.
  w.db[slot].recordCount = 0;
  w.db[slot].recordLength = 0;
  w.db[slot].fieldCount = 0;
  setCursor(false);
}

void setColors() {
  Workspace& w = ws();
  if (platform::isMonochrome()) {
    showMessage("Only for color system");
    return;
  }
  platform::setWindow(1, 4, 80, 25);
  setColors(w.textColor, w.backColor);
  platform::clearScreen();
  platform::wholeScreenWindow();
  writeAt(31, 10, "Set Colors");
  drawBox(w.textColor, 31, 12, 49, 23);
  static const std::vector<std::string> kItems = {
      "White  on Black  ", "Yellow on Black  ", "Cyan   on Black  ", "White  on Blue   ",
      "Yellow on Blue   ", "Cyan   on Blue   ", "White  on Magenta", "Yellow on Magenta",
      "Cyan   on Magenta", "Exit             "};
  int choice = 1;
  int menuSlot = w.currentSlot;
  showLightBarMenu(menuSlot, w.textColor, 32, 13, static_cast<int>(kItems.size()), kItems, choice,
                   17);
  // Items 1..9 are schemes; Exit (10) or any other value leaves the colours and the colour file
  // unchanged.
  if (choice < 1 || choice > 9) return;
  // The scheme is kept as one digit: choice 4, White on Blue, is stored as '4'.
  const char code = static_cast<char>('0' + choice);
  applyColorScheme(code);
  // The colour file has its own journal, apart from the slot journals.
  store::ChangeSet changes(store::kColorJournalName);
  changes.replaceWithBytes(kColorFileName, std::string(1, code));
  if (!store::commitChanges(changes).ok()) ioErrorExit();
}

}  // namespace filora
