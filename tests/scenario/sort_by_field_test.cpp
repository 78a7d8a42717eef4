// Alt-S on the record list through the real program loop: the field menu,
// the new order on screen and the record that stays highlighted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

using fixture::FieldSpec;

const std::vector<FieldSpec> kFields = {{"Name", 20}, {"City", 10}, {"same", 5}, {"Notes", 30}};

Scenario& toList(Scenario& s) {
  return s.press({keys::Enter, keys::Enter});
}
std::string listed(const std::string& text) {
  return text + std::string(50 - text.size(), ' ');
}

int highlightedRow(const Scenario& s) {
  for (int y = 4; y <= 23; ++y)
    if (s.attr(25, y) == 0x70) return y;
  return 0;
}

void fiveRecords() {
  fixture::define(0, "People", kFields);
  fixture::addRecords(0,
                      {{"n1", "10"}, {"n2", "9"}, {"n3", "apple"}, {"n4", "Banana"}, {"n5", "2"}});
}

TEST(SortByField, MenuOffersFieldsButContinuationsAndExitLast) {
  Scenario s;
  fiveRecords();
  toList(s).run();
  const std::string list = s.screen();
  s.press({keys::AltS}).run();
  // Three fields and Exit: n = 4, the frame from row 19 to row 24.
  EXPECT_EQ(s.text(10, 19, 22), "\xC9\xCD\xCDSELECT SORT FIELD\xCD\xBB") << s.screen();
  EXPECT_EQ(s.attr(13, 19), 0x0E);  // label colour
  EXPECT_EQ(s.text(10, 24, 1), "\xC8");
  EXPECT_EQ(s.text(31, 24, 1), "\xBC");
  const std::vector<std::string> items = {" Name               ", " City               ",
                                          " Notes              ", " Exit               "};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.text(11, 20 + i, 20), items[i]);
  EXPECT_EQ(s.attr(11, 20), 0x70);  // the bar on the first item
  EXPECT_FALSE(s.screenContains(" same "));

  s.press({keys::F1}).run();
  EXPECT_EQ(s.text(30, 2, 42), "Filora! Help System:    Sort List by Field");
  s.press({keys::Space, keys::Esc}).run();
  EXPECT_EQ(s.screen(), list);
}

TEST(SortByField, EscAndExitChangeNothing) {
  const std::vector<std::vector<platform::Key>> leaving = {
      {keys::Esc}, {keys::Down, keys::Down, keys::Down, keys::Enter}};
  for (const auto& leave : leaving) {
    Scenario s;
    fiveRecords();
    // First sort by City, then open the menu again and leave it.
    toList(s).press({keys::AltS, keys::Down, keys::Enter, keys::Down}).run();
    const std::string before = s.screen();
    s.press({keys::AltS});
    for (auto k : leave) s.press({k});
    s.run();
    EXPECT_EQ(s.screen(), before);
    EXPECT_EQ(s.text(2, 3, 16), "Sorted by: City ");
    EXPECT_EQ(highlightedRow(s), 7);  // "10", third by City, one line down
    // Still the list: Down moves on.
    s.press({keys::Down}).run();
    EXPECT_EQ(highlightedRow(s), 8);
  }
}

TEST(SortByField, SortsTheListAndKeepsTheRecordHighlighted) {
  Scenario s;
  fiveRecords();
  // Highlight "apple" (line 3), sort by City.
  toList(s).press({keys::Down, keys::Down}).run();
  s.press({keys::AltS, keys::Down, keys::Enter}).run();
  const std::vector<std::string> expected = {std::string(10, ' ') + "2", std::string(10, ' ') + "9",
                                             std::string(9, ' ') + "10", "apple", "Banana"};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(s.text(25, 4 + static_cast<int>(i), 50), listed(expected[i])) << s.screen();
  EXPECT_EQ(highlightedRow(s), 7);
  EXPECT_EQ(s.text(2, 3, 16), "Sorted by: City ");
  EXPECT_EQ(s.text(60, 3, 12), "[Pge 1 of 1]");
  EXPECT_EQ(platform::whereY(), 7);
  // The view starts from the new sort field; the continuation field is next.
  s.press({keys::Right}).run();
  EXPECT_EQ(s.text(17, 7, 8), " (same) ");
}

TEST(SortByField, HighlightedRecordFollowsToItsNewPage) {
  Scenario s;
  fixture::define(0, "Numbers", kFields);
  for (int r = 1; r <= 45; ++r) fixture::addRecord(0, {std::to_string(r), std::to_string(100 - r)});
  toList(s).press({keys::Down, keys::Down, keys::AltS, keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(60, 3, 12), "[Pge 3 of 3]") << s.screen();
  EXPECT_EQ(highlightedRow(s), 6);
  EXPECT_EQ(s.text(25, 6, 50), listed(std::string(9, ' ') + "97"));
  EXPECT_EQ(s.text(25, 4, 50), listed(std::string(9, ' ') + "95"));
  // Sorting by Name again gives the index order back.
  s.press({keys::AltS, keys::Enter}).run();
  EXPECT_EQ(s.text(60, 3, 12), "[Pge 1 of 3]");
  EXPECT_EQ(s.text(25, 6, 50), listed(std::string(10, ' ') + "3"));
  EXPECT_EQ(highlightedRow(s), 6);
}

TEST(SortByField, SetOfOneStillSwitchesTheField) {
  Scenario s;
  fixture::define(0, "People", kFields);
  fixture::addRecords(0, {{"Smith", "Oslo"}});
  toList(s).press({keys::AltS, keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(2, 3, 16), "Sorted by: City ");
  EXPECT_EQ(s.text(25, 4, 50), listed("Oslo"));
  EXPECT_EQ(highlightedRow(s), 4);
}

TEST(SortByField, SortingMessageBlinksWhileTheKeysAreRead) {
  // A read that fails during the sort stops it with the message on screen.
  Scenario s;
  fiveRecords();
  toList(s).run();
  filora::test::addFileFault({platform::FileOp::Read, "file1.dat", platform::kIoReadError});
  s.press({keys::AltS, keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(30, 1, 27), "         SORTING           ") << s.screen();
  EXPECT_EQ(s.attr(30, 1), 0x8F);
  EXPECT_EQ(s.text(27, 11, 18), "cannot_access_disk");
  s.press({keys::Enter}).run();
  EXPECT_TRUE(s.ended());
}

TEST(SortByField, MenuOfManyFieldsStaysOnTheScreen) {
  // 23 fields and Exit do not fit below row 1: the menu starts on row 2 and
  // keeps 22 fields and Exit.
  std::vector<FieldSpec> fields;
  for (int i = 1; i <= 23; ++i) fields.push_back({"F" + std::to_string(i), 3});
  Scenario s;
  fixture::define(0, "Wide", fields);
  fixture::addRecords(0, {{"a", "b"}, {"c", "a"}});
  toList(s).press({keys::AltS}).run();
  EXPECT_EQ(s.text(10, 1, 22), "\xC9\xCD\xCDSELECT SORT FIELD\xCD\xBB") << s.screen();
  EXPECT_EQ(s.text(11, 2, 20), " F1                 ");
  EXPECT_EQ(s.text(11, 23, 20), " F22                ");
  EXPECT_EQ(s.text(11, 24, 20), " Exit               ");
  EXPECT_EQ(s.text(10, 25, 1), "\xC8");
  EXPECT_EQ(s.text(31, 25, 1), "\xBC");

  s.press({keys::Down, keys::Enter}).run();
  EXPECT_EQ(s.text(2, 3, 14), "Sorted by: F2 ");
  EXPECT_EQ(s.text(25, 4, 50), listed("a"));
  EXPECT_EQ(s.text(1, 1, 12), " Wide      :");  // the screen under the menu is back
}

}  // namespace
}  // namespace filora::test
