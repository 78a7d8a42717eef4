// The search through the real program loop: File 1 -> Search, the search
// menu, the three kinds of request, the found records in the record list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/workspace.h"
#include "platform/console.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

// Search fields: 1 Name (continued by field 2), 2 City. Note is no search field.
void people() {
  // Name and City are search fields. "same" continues Name, and Brown's continuation holds "jr
  // smith". Note is neither. Names mix case to show that matching ignores case.
  fixture::define(0, "People",
                  {{"Name", 20, true}, {"same", 20}, {"City", 10, true}, {"Note", 30}});
  fixture::addRecords(0, {{"Smith", "", "Oslo", "n1"},
                          {"Adams", "", "Rome", "n2"},
                          {"MITCHELL", "", "Oslo", "n3"},
                          {"Brown", "jr smith", "Paris", "n4"},
                          {"mit", "", "Bergen", "n5"}});
}

// File 1 -> Search.
Scenario& toSearch(Scenario& s) {
  // Enter opens file 1. Down and Enter then choose Search.
  return s.press({keys::Enter, keys::Down, keys::Enter});
}

// Menu rows: Name 9, City 10, Whole Record 11, Regular 12, Exit 13.
int barRow(const Scenario& s) {
  // Returns 0 when the bar is on none of the five menu rows.
  for (int y = 9; y <= 13; ++y)
    if (s.attr(25, y) == 0x70) return y;
  return 0;
}

bool onSearchMenu(const Scenario& s) {
  return s.text(1, 1, 28) == "Filora!         ---Search---";
}

// Copies displayList from index 1 through displayCount, leaving out entry 0. The result is the
// found record numbers in list order.
std::vector<uint16_t> found() {
  const Workspace& w = ws();
  return {w.displayList.begin() + 1, w.displayList.begin() + 1 + w.displayCount};
}

// Pads to the record list's 50-column value area.
std::string listed(const std::string& text) {
  return text + std::string(50 - text.size(), ' ');
}

// The exactMatch byte of field i in file1.def.
char exactByte(const Scenario& s, int field) {
  // Reads one byte per field record in file1.def; at() throws if the file is too short.
  return s.fileBytes("file1.def").at(static_cast<size_t>(field) * sizeof(FieldDef) + 263);
}

// The fourth value marks City as exact. Its "*" appears in column 20 in the label colour, and the
// box bottom sits at row 14 (5 items + 9).
TEST(SearchMenu, DrawsHeadingExactMarksItemsAndInputHint) {
  Scenario s;
  fixture::define(0, "People",
                  {{"Name", 20, true}, {"same", 20}, {"City", 10, true, true}, {"Note", 30}});
  fixture::addRecord(0, {"Smith", "", "Oslo"});
  toSearch(s).run();
  const std::string heading =
      "Filora!         ---Search---  FILE IS: " + fixture::storedTitle("People") + "    F1 = Help";
  EXPECT_EQ(s.text(1, 1, static_cast<int>(heading.size()) + 1), heading + " ") << s.screen();
  EXPECT_EQ(s.text(17, 7, 5), "Exact");
  EXPECT_EQ(s.text(20, 9, 1), " ");
  EXPECT_EQ(s.text(20, 10, 1), "*");  // City is exact
  EXPECT_EQ(s.attr(20, 10), 0x0E);    // in the label colour
  EXPECT_EQ(s.text(25, 9, 4), "Name");
  EXPECT_EQ(s.text(25, 10, 4), "City");
  EXPECT_EQ(s.text(25, 11, 16), "Whole Record    ");
  EXPECT_EQ(s.text(25, 12, 16), "Regular         ");
  EXPECT_EQ(s.text(25, 13, 16), "Exit            ");
  EXPECT_EQ(s.text(24, 8, 1), "\xC9");
  EXPECT_EQ(s.text(47, 14, 1), "\xBC");  // box bottom at item count + 9
  EXPECT_EQ(s.text(20, 20, 37), "[toggle exact searches with Spacebar]");
  EXPECT_EQ(barRow(s), 9);
}

// With no search fields, only Whole Record, Regular and Exit are offered on rows 9 to 11. The box
// bottom moves to row 12 (3 + 9).
TEST(SearchMenu, AFileWithoutSearchFieldsOffersOnlyTheThreeFixedItems) {
  Scenario s;
  fixture::define(0, "People", {{"Name", 20}, {"City", 10}});
  fixture::addRecord(0, {"Smith", "Oslo"});
  toSearch(s).run();
  EXPECT_EQ(s.text(25, 9, 16), "Whole Record    ");
  EXPECT_EQ(s.text(25, 11, 16), "Exit            ");
  EXPECT_EQ(s.text(47, 12, 1), "\xBC");
}

// "  Mit " is trimmed and lowercased to "mit". It matches Smith, MITCHELL, Brown through its
// continuation "jr smith", and mit, but not Adams. The term is kept under letter 'b', which is
// also the last letter used.
TEST(SingleFieldSearch, FindsTheTextAnywhereInTheFieldOrItsContinuation) {
  Scenario s;
  people();
  toSearch(s).press({keys::Enter}).run();
  EXPECT_EQ(s.text(10, 17, 20), "Search Name for :   ");
  EXPECT_EQ(s.attr(2, 20), 0x0F);  // the input line: white on black
  EXPECT_EQ(s.attr(78, 20), 0x0F);
  EXPECT_EQ(s.attr(2, 19), 0x70);
  s.press({"  Mit ", keys::Enter}).run();
  EXPECT_EQ(found(), (std::vector<uint16_t>{1, 3, 4, 5}));
  EXPECT_EQ(s.text(1, 2, 11), "[Name=mit] ") << s.screen();
  EXPECT_EQ(s.text(25, 4, 50), listed("Smith"));
  EXPECT_EQ(s.text(25, 6, 50), listed("Brown"));
  EXPECT_EQ(ws().lastTermLetter, 'b');
  EXPECT_EQ(ws().searchTerms['b' - 'a'], "mit");
}

// Space on Name sets the "*" and stores 1 in the definition file. The exact "MIT" then finds only
// record 5 ("mit"): the whole value must match, though case still does not matter.
TEST(SingleFieldSearch, SpaceMakesTheFieldExactAndTheChoiceLasts) {
  Scenario s;
  people();
  toSearch(s).press({keys::Space}).run();
  EXPECT_EQ(s.text(20, 9, 1), "*");
  EXPECT_EQ(exactByte(s, 1), 1);
  s.press({keys::Enter, "MIT", keys::Enter}).run();
  EXPECT_EQ(found(), (std::vector<uint16_t>{5}));
  EXPECT_EQ(s.text(1, 2, 10), "[Name=mit]");

  // Space again takes the mark and the flag back.
  s.press({keys::Esc, keys::Space}).run();
  ASSERT_TRUE(onSearchMenu(s)) << s.screen();
  EXPECT_EQ(s.text(20, 9, 1), " ");
  EXPECT_EQ(exactByte(s, 1), 0);
}

// The exact flag is read back from file1.def after the restart.
TEST(SingleFieldSearch, TheExactMarkSurvivesARestart) {
  Scenario s;
  people();
  toSearch(s).press({keys::Space}).run();
  s.restart();
  toSearch(s).run();
  EXPECT_EQ(s.text(20, 9, 1), "*") << s.screen();
}

// Space on Whole Record, Regular and Exit must leave file1.def byte-for-byte unchanged and set no
// mark.
TEST(SingleFieldSearch, SpaceOnTheFixedItemsChangesNothing) {
  Scenario s;
  people();
  const std::string before = readFileBytes("file1.def");
  toSearch(s)
      .press(
          {keys::Down, keys::Down, keys::Space, keys::Down, keys::Space, keys::Down, keys::Space})
      .run();
  EXPECT_EQ(s.fileBytes("file1.def"), before);
  for (int y = 9; y <= 13; ++y) EXPECT_EQ(s.text(20, y, 1), " ") << y;
}

// With Name exact, "jr smith" is found nowhere, because only Brown's continuation holds it.
TEST(SingleFieldSearch, AnExactFieldNeverLooksAtItsContinuation) {
  Scenario s;
  people();
  toSearch(s).press({keys::Space, keys::Enter, "jr smith", keys::Enter}).run();
  EXPECT_TRUE(s.screenContains("No Search Records Found")) << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(onSearchMenu(s));
}

// No City is "madrid", so displayCount is 0. Enter goes back to the menu with the bar still on
// City (row 10).
TEST(SearchNotFound, ShowsTheMessageAndComesBackToTheMenuOnTheSameItem) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Enter, "madrid", keys::Enter}).run();
  EXPECT_TRUE(s.screenContains("No Search Records Found")) << s.screen();
  EXPECT_EQ(ws().displayCount, 0);
  s.press({keys::Enter}).run();
  ASSERT_TRUE(onSearchMenu(s)) << s.screen();
  EXPECT_EQ(barRow(s), 10);
}

// Oslo matches records 1 and 3. "not smith" removes record 1, leaving 3. The lowercased terms take
// letters 'b' and 'c'.
TEST(WholeRecordSearch, FindsRecordsWhereTheExpressionHolds) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(10, 17, 12), "Whole Record");
  s.press({"Oslo and not SMITH", keys::Enter}).run();
  EXPECT_EQ(found(), (std::vector<uint16_t>{3}));
  EXPECT_EQ(s.text(1, 2, 35), "[Entire Record=oslo and not smith] ") << s.screen();
  EXPECT_EQ(ws().lastTermLetter, 'c');
  EXPECT_EQ(ws().searchTerms['b' - 'a'], "oslo");
  EXPECT_EQ(ws().searchTerms['c' - 'a'], "smith");
}

// "n" occurs in every record's Note (n1 to n5), so all five are found. They come in the index's
// order, not by record number.
TEST(WholeRecordSearch, FoundRecordsComeInIndexOrder) {
  Scenario s;
  people();
  fixture::setIndex(0, {5, 3, 1, 4, 2});
  toSearch(s).press({keys::Down, keys::Down, keys::Enter, "n", keys::Enter}).run();
  EXPECT_EQ(found(), (std::vector<uint16_t>{5, 3, 1, 4, 2}));
}

// The input screen lists the search fields by number. "2 = oslo or paris" ties both terms to City,
// finding records 1 and 3 (Oslo) and record 4 (Paris).
TEST(RegularSearch, ListsTheSearchFieldNumbersAndTiesTermsToAField) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Down, keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(30, 5, 7), "1  Name");
  EXPECT_EQ(s.text(30, 6, 7), "2  City");
  EXPECT_EQ(s.text(10, 17, 26), "Regular Conditional Search");
  s.press({"2 = oslo or paris", keys::Enter}).run();
  EXPECT_EQ(found(), (std::vector<uint16_t>{1, 3, 4}));
  EXPECT_EQ(s.text(1, 2, 20), "[2 = oslo or paris] ") << s.screen();
}

// "a not b" is refused, and "No Search Records Found" follows. The bar returns to Regular on row
// 12. lastTermLetter stays 'a', the letter before the first stored term in the other tests, so no
// term was kept.
TEST(RegularSearch, AnIllogicalRequestIsReportedThenNothingIsFound) {
  Scenario s;
  people();
  toSearch(s)
      .press({keys::Down, keys::Down, keys::Down, keys::Enter, "a not b", keys::Enter})
      .run();
  EXPECT_TRUE(s.screenContains("Request illogical")) << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(s.screenContains("No Search Records Found")) << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(onSearchMenu(s));
  EXPECT_EQ(barRow(s), 12);
  EXPECT_EQ(ws().lastTermLetter, 'a');
}

// On record 1's form, only the four cells of "Oslo" in City (row 6) are highlighted. The cell
// after it and Note's row are not.
TEST(SearchResult, TheEntryFormReversesTheSearchTerms) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Down, keys::Enter, "oslo", keys::Enter}).run();
  ASSERT_EQ(found(), (std::vector<uint16_t>{1, 3}));
  s.press({keys::Enter}).run();  // the first record on the form
  EXPECT_EQ(s.text(19, 6, 4), "Oslo") << s.screen();
  for (int x = 19; x <= 22; ++x) EXPECT_EQ(s.attr(x, 6), 0x70) << x;
  EXPECT_NE(s.attr(23, 6), 0x70);
  EXPECT_NE(s.attr(19, 7), 0x70);  // Note holds no term
}

// Esc from the found list returns to the menu on Whole Record (row 11).
TEST(SearchLoop, AfterTheListTheSearchMenuComesBackOnTheItemUsed) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Down, keys::Enter, "oslo", keys::Enter, keys::Esc}).run();
  ASSERT_TRUE(onSearchMenu(s)) << s.screen();
  EXPECT_EQ(barRow(s), 11);
  // Leaving to the main menu and coming back starts on the first item.
  s.press({keys::Esc}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
  s.press({keys::Enter}).run();  // the main menu's bar stayed on Search
  ASSERT_TRUE(onSearchMenu(s)) << s.screen();
  EXPECT_EQ(barRow(s), 9);
}

// Leaving the input line with Esc, or entering only spaces, returns to the menu on City without
// searching. KeyStep mixes text and keys, so each step is pressed through std::visit.
TEST(SearchLoop, EscapeOrAnEmptyRequestInTheInputLineSearchesNothing) {
  for (auto leave :
       {std::vector<KeyStep>{"smith", keys::Esc}, std::vector<KeyStep>{"   ", keys::Enter}}) {
    Scenario s;
    people();
    toSearch(s).press({keys::Down, keys::Enter});
    for (const KeyStep& k : leave) std::visit([&](const auto& v) { s.press({v}); }, k);
    s.run();
    ASSERT_TRUE(onSearchMenu(s)) << s.screen();
    EXPECT_FALSE(s.screenContains("No Search Records Found"));
    EXPECT_EQ(barRow(s), 10);
  }
}

// F1 in the search menu and in the input line of each kind of search shows
// that screen's own help page and then puts the screen back as it was.
TEST(SearchHelp, F1ShowsTheTopicOfTheMenuAndOfEachKindOfSearch) {
  struct Case {
    std::vector<platform::Key> toScreen;
    std::string header;
  };
  // Each case lists the keys from the search menu to the screen under test and the help page title
  // expected there.
  const Case cases[] = {
      {{}, "Search"},
      {{keys::Enter}, "Single Field Search"},
      {{keys::Down, keys::Down, keys::Enter}, "Whole Record Search"},
      {{keys::Down, keys::Down, keys::Down, keys::Enter}, "Regular Conditional Search"},
  };
  for (const Case& c : cases) {
    Scenario s;
    people();
    toSearch(s);
    for (platform::Key k : c.toScreen) s.press({k});
    s.run();
    // The 4000 bytes cover 80 by 25 cells of two bytes each. After the help page closes they must
    // match exactly.
    const std::vector<uint8_t> before(platform::cellMemory(), platform::cellMemory() + 4000);
    s.press({keys::F1}).run();
    EXPECT_EQ(s.text(30, 2, 24 + static_cast<int>(c.header.size()) + 1),
              "Filora! Help System:    " + c.header + " ")
        << c.header << "\n"
        << s.screen();
    s.press({"x"}).run();  // any key closes the page
    EXPECT_EQ(std::vector<uint8_t>(platform::cellMemory(), platform::cellMemory() + 4000), before)
        << c.header;
  }
}

// Four Downs reach Exit on row 13. The main menu then shows its bar on Search.
TEST(SearchLoop, ExitItemLeavesToTheMainMenu) {
  Scenario s;
  people();
  toSearch(s).press({keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
  EXPECT_EQ(s.attr(32, 14), 0x70);  // the bar on Search
}

}  // namespace
}  // namespace filora::test
