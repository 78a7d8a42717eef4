/*
 * Runs one search from the search screen. chooseSearchKind draws the heading and a light-bar menu
 * of the search fields followed by Whole Record, Regular and Exit. readRequest draws the input
 * panel and edits the request. searchScreen then opens the data file, runs the matching search
 * loop to fill displayList, and reports through searchTitle, searchFound and searchDone. The menu
 * choice is kept in lastSearchChoice for the next visit.
 */
#include "search/search_screen.h"

#include <vector>

#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/field_editor.h"
#include "screen/light_bar_menu.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "search/record_search.h"
#include "store/store_file.h"

namespace filora {
namespace {

constexpr int kMaxRequestChars = 77;
constexpr int kMenuColumn = 25, kMenuTopRow = 9;
constexpr int kExactMarkColumn = 20;
constexpr int kInputRow = 20;
constexpr uint8_t kInputPanelBoxColor = 9;
// Help topics of the input line.
constexpr int kFieldHelp = 8, kRegularHelp = 9, kWholeRecordHelp = 20;

enum class Kind { Field, WholeRecord, Regular, Exit };

Kind kindOf(int choice) {
  const int fields = ws().searchFieldCount;
  // Example with 3 search fields: choices 1..3 are fields, 4 is Whole Record, 5 Regular, and 6 or
  // more Exit.
  if (choice <= fields) return Kind::Field;
  if (choice == fields + 1) return Kind::WholeRecord;
  if (choice == fields + 2) return Kind::Regular;
  return Kind::Exit;
}

const FieldDef& searchFieldDef(FileSlot slot, int choice) {
  const Workspace& w = ws();
  // choice picks a search field number, which searchFields turns into a field number.
  return w.db[slot].fieldDefs[w.searchFields[static_cast<size_t>(choice)]];
}

// Heading, exact marks and the menu; the chosen item.
int chooseSearchKind(FileSlot slot) {
  Workspace& w = ws();
  setColors(w.textColor, w.backColor);
  platform::wholeScreenWindow();
  platform::clearScreen();
  writeAt(1, 1, "Filora!         ---Search---  FILE IS: " + w.db[slot].fileTitle);
  platform::writeText("    F1 = Help");
  platform::writeLineEnd();

  setColors(w.labelColor, w.backColor);
  writeAt(17, 7, "Exact");
  std::vector<std::string> items;
  for (int i = 1; i <= w.searchFieldCount; ++i) {
    // Row i + 8 lines up with menu item i, which starts at kMenuTopRow.
    if (searchFieldDef(slot, i).exactMatch == 1) writeAt(kExactMarkColumn, i + 8, "*");
    items.push_back(searchFieldDef(slot, i).name());
  }
  // The fixed items are padded with blanks to one width.
  for (const char* item : {"Whole Record    ", "Regular         ", "Exit            "})
    items.push_back(item);
  const int count = static_cast<int>(items.size());

  setColors(w.textColor, w.backColor);
  writeAt(20, 20, "[toggle exact searches with Spacebar]");
  platform::writeLineEnd();
  // Box rows 8..count+9 enclose menu rows 9..count+8.
  drawBox(w.textColor, 24, 8, 47, static_cast<uint8_t>(count + 9));
  int menuSlot = slot;
  int choice = w.lastSearchChoice;
  showLightBarMenu(menuSlot, w.textColor, kMenuColumn, kMenuTopRow, count, items, choice,
                   kMenuModeExactSearch);
  return choice;
}

// The numbers by which a regular request names the search fields.
void listSearchFieldNumbers(FileSlot slot) {
  Workspace& w = ws();
  setColors(w.textColor, w.backColor);
  // Clears rows 4 to the bottom, then restores the whole-screen window so writeAt keeps absolute
  // coordinates.
  platform::setWindow(1, 4, platform::kScreenCols, platform::kScreenRows);
  platform::clearScreen();
  platform::wholeScreenWindow();
  for (int i = 1; i <= w.searchFieldCount; ++i) {
    // Regular requests name search fields by these numbers.
    writeAt(30, i + 4, std::to_string(i) + "  " + searchFieldDef(slot, i).name());
    platform::writeLineEnd();
  }
}

// The input panel and the typed request; false after Esc.
bool readRequest(FileSlot slot, Kind kind, int choice, std::string& request) {
  Workspace& w = ws();
  setColors(0, 7);
  // Clears the panel's inside (rows 16..20) before drawing its frame on rows 15..21.
  platform::setWindow(2, 16, 78, 20);
  platform::clearScreen();
  platform::wholeScreenWindow();
  drawBox(kInputPanelBoxColor, 1, 15, 79, 21);
  setColors(0, 7);
  writeAt(10, 16, w.db[slot].fileTitle);
  platform::writeLineEnd();
  const std::string heading = kind == Kind::WholeRecord ? "Whole Record"
                              : kind == Kind::Regular
                                  ? "Regular Conditional Search"
                                  : "Search " + searchFieldDef(slot, choice).name() + " for :  ";
  writeAt(10, 17, heading);
  platform::writeLineEnd();
  // The input line: the panel's blanks in white on black.
  setColors(15, 0);
  // 77 blanks from column 2 to 78 mark out the full input line.
  writeAt(2, kInputRow, std::string(kMaxRequestChars, ' '));
  platform::gotoXY(2, kInputRow);

  const int help = kind == Kind::WholeRecord ? kWholeRecordHelp
                   : kind == Kind::Regular   ? kRegularHelp
                                             : kFieldHelp;
  request.clear();
  uint8_t exitCode = 0;
  editField(request, 0, kMaxRequestChars, w.insertMode, true, exitCode, help);
  // Leaving with exitcode::Leave counts as Esc.
  return exitCode != exitcode::Leave;
}

}  // namespace

void searchScreen(FileSlot slot, std::string& searchTitle, uint8_t& searchFound,
                  uint8_t& searchDone) {
  Workspace& w = ws();
  // Reset first, so the early returns after Esc or an empty request report nothing found and not
  // done.
  searchFound = 0;
  searchDone = 0;
  w.displayCount = 0;

  const int choice = chooseSearchKind(slot);
  w.lastSearchChoice = choice;
  const Kind kind = kindOf(choice);
  if (kind == Kind::Exit) {
    searchDone = 1;
    return;
  }
  if (kind == Kind::Regular) listSearchFieldNumbers(slot);

  std::string request;
  if (!readRequest(slot, kind, choice, request)) return;
  trimBlanks(request);
  if (request.empty()) return;

  store::ScopedRecordFile data(dataFileName(slot), 1);
  // This open file is read only by searchSingleField; searchByExpression opens its own.
  store::requireOk(platform::openForReading(data.file));
  request = foldLower(request);
  w.lastTermLetter = 'b';
  // Term 'b' is set to the whole request. searchByExpression's parse resets the letters and
  // refills them.
  w.searchTerms['b' - 'a'] = request;

  // Field 0 stands for the kinds that search no single field.
  const int field = kind == Kind::Field ? w.searchFields[static_cast<size_t>(choice)] : 0;
  if (kind == Kind::Field)
    searchSingleField(data.file, slot, field, request);
  else
    searchByExpression(slot, request, kind == Kind::Regular);
  const int code = platform::closeFile(data.file);
  if (code != platform::kIoOk) platform::runtimeError(code, "closing " + dataFileName(slot));

  if (w.displayCount == 0) {
    showMessage("No Search Records Found");
    return;
  }
  searchFound = 1;
  if (kind == Kind::Field)
    searchTitle = "[" + w.db[slot].fieldDefs[field].name() + "=" + request + "]";
  else if (kind == Kind::WholeRecord)
    searchTitle = "[Entire Record=" + request + "]";
  else
    searchTitle = "[" + request + "]";
}

}  // namespace filora
