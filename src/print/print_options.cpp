/*
 * Runs the printing options. It saves the screen, draws the title, heading and box, and lets the
 * user pick a layout from a light-bar menu. It then runs that layout and puts the screen back.
 * Whole records and selected fields share printInRecordLayout; the tabular report asks fields
 * under its own rule; list only asks nothing.
 */
#include "print/print_options.h"

#include <vector>

#include "platform/console.h"
#include "print/field_choice.h"
#include "print/list_only.h"
#include "print/record_layout.h"
#include "print/tabular_report.h"
#include "screen/light_bar_menu.h"
#include "screen/primitives.h"

namespace filora {
namespace {

constexpr int kPrintHelpTopic = 7;
// The values number the menu items from 1 in their order.
enum Choice { kWholeRecords = 1, kSelectedFields, kTabularReport, kListOnly, kExit };

void drawOptionsScreen(FileSlot slot) {
  const Workspace& w = ws();
  platform::wholeScreenWindow();
  setColors(w.textColor, w.backColor);
  platform::clearScreen();
  // The title line is cut to the screen width.
  writeAt(1, 1, ("Filora! " + w.db[slot].fileTitle).substr(0, platform::kScreenCols));
  writeAt(26, 3, "Printing Options");
  drawBox(w.labelColor, 26, 8, 46, 15);
}

int chooseLayout(FileSlot& slot) {
  static const std::vector<std::string> items = {"  Whole Records    ", "  Selected Fields  ",
                                                 "  Tabular  Report  ", "  List only        ",
                                                 "  Exit             "};
  int choice = kWholeRecords;
  showLightBarMenu(slot, ws().textColor, 27, 9, static_cast<int>(items.size()), items, choice,
                   kPrintHelpTopic);
  return choice;
}

void printInRecordLayout(FileSlot slot, const std::string& listTitle, print::Layout layout) {
  const print::FieldSelection selection = print::chooseFields(slot, layout);
  // With no field chosen no PrintRun is made, so no job is started.
  if (!selection.any) return;
  print::printRecords(slot, listTitle, selection, print::recordLines(slot, selection),
                      layout == print::Layout::WholeRecords ? "Whole Records" : "Selected Fields");
}

}  // namespace

void printingOptions(FileSlot& slot, int& sortField, const std::string& listTitle) {
  saveScreen();
  drawOptionsScreen(slot);
  switch (chooseLayout(slot)) {
    case kWholeRecords:
      printInRecordLayout(slot, listTitle, print::Layout::WholeRecords);
      break;
    case kSelectedFields:
      printInRecordLayout(slot, listTitle, print::Layout::SelectedFields);
      break;
    case kTabularReport: {
      const print::FieldSelection selection = print::chooseFields(slot, print::Layout::Tabular);
      if (selection.any) print::printTabularReport(slot, selection);
      break;
    }
    case kListOnly:
      print::printListOnly(slot, listTitle, sortField);
      break;
    // Exit, or any other value, prints nothing.
    default:
      break;
  }
  // The screen comes back after every choice, including Exit.
  restoreScreen();
  setCursor(false);
}

}  // namespace filora
