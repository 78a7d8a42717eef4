// The record list through the real program loop: File 1 -> All.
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

// Records 1..n (with their comment pages) whose Name is "r1".."rn", listed in that order.
void numberedRecords(int n) {
  // Field widths are 20 for Name and 10 for City. Records are stored at positions 1..n and the
  // index lists them in that order, so the list order equals the record number.
  fixture::define(0, "Numbers", {{"Name", 20}, {"City", 10}});
  std::vector<uint16_t> index;
  for (int r = 1; r <= n; ++r) {
    fixture::putRecord(0, r, {"r" + std::to_string(r), "c" + std::to_string(r)});
    fixture::putCommentPage(0, r, {});
    index.push_back(static_cast<uint16_t>(r));
  }
  fixture::setIndex(0, index);
}

// Enter, Enter opens file 1 and chooses All, which shows the record list.
Scenario& toList(Scenario& s) {
  return s.press({keys::Enter, keys::Enter});
}

// A page line as listed: the text padded to 50 columns.
std::string listed(const std::string& text) {
  // The list's value area is columns 25 to 74. Every expected line is padded to that width so
  // trailing cells are checked too.
  return text + std::string(50 - text.size(), ' ');
}

// Counts the 20 list rows (4 to 23) whose value area is not all spaces. Empty values show as
// "(blank)", so each listed record counts.
int linesShown(const Scenario& s) {
  int n = 0;
  for (int y = 4; y <= 23; ++y)
    if (s.text(25, y, 50) != std::string(50, ' ')) ++n;
  return n;
}

// Returns the row whose value cell has the highlight attribute. It returns 0 when no row has it
// and -1 when two do, so a highlight left on an old line fails the check.
int highlightedRow(const Scenario& s) {
  int found = 0;
  for (int y = 4; y <= 23; ++y)
    if (s.attr(25, y) == 0x70) {
      if (found) return -1;  // two highlighted lines
      found = y;
    }
  return found;
}

// Three records fit on one page, so the counter reads "[Pge 1 of 1]" and the first record is
// highlighted.
TEST(RecordList, DrawsHeaderTitleRuleCounterAndSortField) {
  Scenario s;
  numberedRecords(3);
  toList(s).run();
  EXPECT_EQ(s.text(1, 1, 75),
            " Numbers   : F1=Help PgDn  PgUp  F3  Enter  Escape  ALT-P=PRINT  Alt-S=sort");
  EXPECT_EQ(s.attr(1, 1), 0x3F);  // text colour on cyan
  EXPECT_EQ(s.attr(75, 1), 0x3F);
  EXPECT_EQ(s.attr(76, 1), 0x0F);  // the rest of the row on the background
  EXPECT_EQ(s.text(1, 2, 8), "[ All ] ");
  EXPECT_EQ(s.attr(1, 2), 0x0F);
  EXPECT_EQ(s.text(1, 3, 1), "\xCD");
  EXPECT_EQ(s.text(2, 3, 16), "Sorted by: Name ");
  EXPECT_EQ(s.text(18, 3, 1), "\xCD");
  EXPECT_EQ(s.text(60, 3, 16), "[Pge 1 of 1]    ");
  EXPECT_EQ(s.text(76, 3, 1), " ");  // the rule is 75 long
  EXPECT_EQ(s.text(25, 4, 50), listed("r1"));
  EXPECT_EQ(s.text(25, 6, 50), listed("r3"));
  EXPECT_EQ(s.text(1, 4, 24), std::string(24, ' '));
  EXPECT_EQ(s.attr(25, 4), 0x70);  // line 1 highlighted
  EXPECT_EQ(s.attr(25, 5), 0x0F);  // line colour 15 on the background
  // The cursor waits at the start of the highlighted line's value.
  EXPECT_EQ(platform::whereX(), 25);
  EXPECT_EQ(platform::whereY(), 4);

  s.press({keys::Esc}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
}

// Masking with 0x70 compares only the background bits. Column 1 of the header must share column
// 80's background.
TEST(RecordList, MonochromeHeaderStandsOnTheBackground) {
  Scenario s;
  numberedRecords(1);
  s.monochrome();
  toList(s).run();
  EXPECT_EQ(s.text(1, 1, 12), " Numbers   :");
  EXPECT_EQ(s.attr(1, 1) & 0x70, s.attr(80, 1) & 0x70);  // no cyan
}

// One paging case. The counter is compared over its own length, so a counter with trailing spaces
// also checks the padding. lines counts non-blank list rows. highlightRow is the screen row, where
// 4 is the first list line.
struct PagingCase {
  const char* name;
  int records;
  std::vector<platform::Key> keys;
  std::string counter;
  int lines;
  std::string highlighted;  // the Name on the highlighted line
  int highlightRow;
};

class RecordListPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(RecordListPaging, CountsPagesAndLines) {
  const PagingCase& c = GetParam();
  Scenario s;
  numberedRecords(c.records);
  toList(s);
  for (auto k : c.keys) s.press({k});
  s.run();
  EXPECT_EQ(s.text(60, 3, static_cast<int>(c.counter.size())), c.counter) << s.screen();
  EXPECT_EQ(linesShown(s), c.lines) << s.screen();
  EXPECT_EQ(highlightedRow(s), c.highlightRow) << s.screen();
  EXPECT_EQ(s.text(25, c.highlightRow, 50), listed(c.highlighted));
  EXPECT_EQ(platform::whereY(), c.highlightRow);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RecordListPaging,
    ::testing::Values(
        PagingCase{"One", 1, {}, "[Pge 1 of 1]    ", 1, "r1", 4},
        PagingCase{"OneNothingMoves",
                   1,
                   {keys::PgDn, keys::PgUp, keys::Down, keys::Up, keys::CtrlPgDn},
                   "[Pge 1 of 1]",
                   1,
                   "r1",
                   4},
        PagingCase{"TwentyPgDnDoesNothing", 20, {keys::PgDn}, "[Pge 1 of 1]", 20, "r1", 4},
        PagingCase{"TwentyOneFirstPage", 21, {}, "[Pge 1 of 2]", 20, "r1", 4},
        PagingCase{"TwentyOneSecondPageHoldsOne",
                   21,
                   {keys::Down, keys::PgDn},
                   "[Pge 2 of 2]",
                   1,
                   "r21",
                   4},
        PagingCase{
            "CtrlPgDnGoesToFirstLineOfLastPage", 45, {keys::CtrlPgDn}, "[Pge 3 of 3]", 5, "r41", 4},
        PagingCase{"PgDnStopsOnTheLastPage",
                   45,
                   {keys::PgDn, keys::PgDn, keys::PgDn},
                   "[Pge 3 of 3]",
                   5,
                   "r41",
                   4},
        PagingCase{
            "PgUpBackOnePage", 45, {keys::CtrlPgDn, keys::PgUp}, "[Pge 2 of 3]", 20, "r21", 4},
        PagingCase{"PgUpStopsOnTheFirstPage",
                   45,
                   {keys::PgDn, keys::PgUp, keys::PgUp},
                   "[Pge 1 of 3]",
                   20,
                   "r1",
                   4},
        PagingCase{"CtrlPgUpBackToTheFirstPage",
                   45,
                   {keys::CtrlPgDn, keys::Down, keys::CtrlPgUp},
                   "[Pge 1 of 3]",
                   20,
                   "r1",
                   4},
        PagingCase{"ThousandFirstPage", 1000, {}, "[Pge 1 of 50]    ", 20, "r1", 4},
        PagingCase{"ThousandLastPage", 1000, {keys::CtrlPgDn}, "[Pge 50 of 50]    ", 20, "r981", 4},
        PagingCase{"DownStopsOnTheLastLineWithoutTurning",
                   21,
                   {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down,
                    keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down,
                    keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down,
                    keys::Down, keys::Down, keys::Down, keys::Down},
                   "[Pge 1 of 2]",
                   20,
                   "r20",
                   23},
        PagingCase{
            "UpOnTheFirstLineDoesNothing", 21, {keys::Up, keys::Home}, "[Pge 1 of 2]", 20, "r1", 4},
        PagingCase{"EndAndHomeMoveOneLine",
                   20,
                   {keys::End, keys::End, keys::Home},
                   "[Pge 1 of 1]",
                   20,
                   "r2",
                   5}),
    [](const auto& info) { return std::string(info.param.name); });

// Moving the bar must redraw the line it leaves in the normal colour and the text unchanged.
TEST(RecordList, MovingRedrawsTheOldLineNormally) {
  Scenario s;
  numberedRecords(5);
  toList(s).press({keys::Down, keys::Down, keys::Up}).run();
  EXPECT_EQ(s.attr(25, 4), 0x0F);
  EXPECT_EQ(s.attr(25, 5), 0x70);
  EXPECT_EQ(s.attr(25, 6), 0x0F);
  EXPECT_EQ(s.text(25, 6, 50), listed("r3"));
}

// Page 2 of 25 records holds r21 to r25 on rows 4 to 8. Rows 9 to 23, left over from the full
// first page, must be blanked across all 80 columns.
TEST(RecordList, PageTurnClearsTheRowsOfTheLongerPage) {
  Scenario s;
  numberedRecords(25);
  toList(s).press({keys::PgDn}).run();
  EXPECT_EQ(s.text(25, 8, 50), listed("r25"));
  EXPECT_EQ(s.row(9), std::string(80, ' '));
  EXPECT_EQ(s.row(23), std::string(80, ' '));
}

// Whole-number-looking values ("42", "-7", "$1F", "+5") are right-aligned in 11 columns, so a
// 10-character value gets one leading space. "12 " with its trailing space and "3.5" stay
// left-aligned, and empty shows "(blank)". The 60-character value is cut to its first 50.
TEST(RecordList, FormatsValuesNumbersRightBlanksAndCuts) {
  Scenario s;
  fixture::define(0, "Values", {{"Value", 60}});
  const std::string sixty = std::string(50, 'x') + "0123456789";
  fixture::addRecords(0, {{"42"},
                          {"-7"},
                          {"$1F"},
                          {"12 "},
                          {"3.5"},
                          {""},
                          {sixty},
                          {"1234567890"},
                          {"-123456789"},
                          {"-1234567890"},
                          {"+5"}});
  toList(s).run();
  const std::vector<std::string> expected = {std::string(9, ' ') + "42",
                                             std::string(9, ' ') + "-7",
                                             std::string(8, ' ') + "$1F",
                                             "12 ",
                                             "3.5",
                                             "(blank)",
                                             std::string(50, 'x'),
                                             " 1234567890",
                                             " -123456789",
                                             "-1234567890",  // 11 characters: left as it stands
                                             std::string(9, ' ') + "+5"};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(s.text(25, 4 + static_cast<int>(i), 50), listed(expected[i])) << "line " << i + 1;
  EXPECT_EQ(s.text(75, 10, 6), "      ");  // nothing of the cut value beyond the 50 columns
}

// After the first byte is overwritten, the list shows five characters: "abc" and two NUL bytes. It
// shows neither 200 characters nor the next field's "zzzzz".
TEST(RecordList, DamagedLengthByteShowsOnlyWhatWasRead) {
  Scenario s;
  fixture::define(0, "Values", {{"Value", 5}, {"Next", 5}});
  fixture::addRecords(0, {{"abc", "zzzzz"}});
  fixture::patchBytes("file1.dat", 0, std::string(1, '\xC8'));  // claims 200 characters
  toList(s).run();
  EXPECT_EQ(s.text(25, 4, 50), listed(std::string("abc\0\0", 5)));
}

// The index names record 7, but only records 1 to 3 exist. The list stops with
// "cannot_access_disk", and Enter ends the program with exit code 1.
TEST(RecordList, RecordBeyondTheDataFileEndsThroughTheIoErrorExit) {
  Scenario s;
  numberedRecords(3);
  fixture::setIndex(0, {1, 2, 7});
  toList(s).run();
  EXPECT_EQ(s.text(27, 11, 18), "cannot_access_disk") << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), 1);
}

// The fault is added only after page 1 is drawn, so only the refill for PgDn can hit it.
TEST(RecordList, EveryFillReopensTheDataFile) {
  // A data file that cannot be opened any more is noticed on the next page.
  Scenario s;
  numberedRecords(25);
  toList(s).run();
  filora::test::addFileFault({platform::FileOp::Open, "file1.dat", platform::kIoAccessDenied});
  s.press({keys::PgDn}).run();
  EXPECT_EQ(s.text(27, 11, 18), "cannot_access_disk") << s.screen();
}

// Four fields, the third being the unlabelled "same". The second record has an empty City and
// third field, and the fixture already sits on the list.
class RecordListView : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::define(0, "People", {{"Name", 20}, {"City", 10}, {"same", 5}, {"Notes", 30}});
    fixture::addRecords(0, {{"Smith", "Oslo", "West", "42"}, {"Jones", "", "", "x"}});
    toList(s);
  }
  Scenario s;
};

// Left from the first field wraps to Notes. Its label sits in the normal colour and ends at column
// 23. The value "42" stays left-aligned, unlike the sort-field list, and the "Sorted by" header
// keeps Name.
TEST_F(RecordListView, LeftFromFieldOneWrapsToTheLastField) {
  s.press({keys::Left}).run();
  EXPECT_EQ(s.text(1, 4, 24), std::string(16, ' ') + "(Notes) ");  // ends at column 23
  EXPECT_EQ(s.attr(17, 4), 0x0F);
  EXPECT_EQ(s.text(25, 4, 50), listed("42"));  // no right-alignment here
  EXPECT_EQ(s.attr(25, 4), 0x70);
  EXPECT_EQ(s.text(2, 3, 16), "Sorted by: Name ");
}

// Each label is right-aligned to end at column 23, so "(City)" (6 characters) starts at column 18.
// The blank cell before it proves a longer earlier label such as "(Notes)" leaves no trace. Right
// from the last field wraps to Name.
TEST_F(RecordListView, RightVisitsEveryFieldAndWrapsToFieldOne) {
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"(City)", "Oslo"}, {"(same)", "West"}, {"(Notes)", "42"}, {"(Name)", "Smith"}};
  for (const auto& [label, value] : steps) {
    s.press({keys::Right}).run();
    const int start = 23 - static_cast<int>(label.size()) + 1;
    EXPECT_EQ(s.text(start, 4, static_cast<int>(label.size()) + 1), label + " ");
    EXPECT_EQ(s.text(start - 1, 4, 1), " ") << label;
    EXPECT_EQ(s.text(25, 4, 50), listed(value)) << label;
  }
}

// Down then Right shows Jones's empty City as "(blank)".
TEST_F(RecordListView, EmptyFieldShowsBlankAndMovingDropsTheLabel) {
  s.press({keys::Down, keys::Right}).run();
  EXPECT_EQ(s.text(18, 5, 7), "(City) ");
  EXPECT_EQ(s.text(25, 5, 50), listed("(blank)"));
  s.press({keys::Up}).run();
  // Going back up redraws row 5 with no label, only the Name value and trailing blanks, across the
  // full 80 columns.
  EXPECT_EQ(s.row(5), std::string(24, ' ') + listed("Jones") + std::string(6, ' '));
  EXPECT_EQ(s.attr(25, 5), 0x0F);
  // The view starts again from the sort field.
  s.press({keys::Right}).run();
  EXPECT_EQ(s.text(18, 4, 6), "(City)");
}

// PgDn shows r21 on row 4, and two Downs reach r23 on row 6. The form shows r23, and Esc must
// return to page 2 with row 6 highlighted and the set label unchanged.
TEST(RecordList, EnterEditEscReturnsToTheSameRecordsPageAndLine) {
  Scenario s;
  numberedRecords(45);
  toList(s).press({keys::PgDn, keys::Down, keys::Down, keys::Enter}).run();
  EXPECT_TRUE(s.screenContains("[ F10 to Accept ]")) << s.screen();
  EXPECT_EQ(s.text(19, 4, 3), "r23");
  s.press({keys::Esc}).run();
  EXPECT_EQ(s.text(60, 3, 12), "[Pge 2 of 3]") << s.screen();
  EXPECT_EQ(highlightedRow(s), 6);
  EXPECT_EQ(s.text(25, 6, 50), listed("r23"));
  EXPECT_EQ(s.text(1, 2, 7), "[ All ]");
}

TEST(RecordList, RecordPagedToOnTheFormIsHighlightedAfterwards) {
  // End on the form moves to the next record of the set: from the last line
  // of page 1 that is the first line of page 2.
  Scenario s;
  numberedRecords(45);
  // 19 Downs put the bar on the last line of page 1, r20 on row 23.
  toList(s).pressTimes(keys::Down, 19);
  s.press({keys::Enter, keys::End}).run();
  EXPECT_EQ(s.text(19, 4, 3), "r21");
  s.press({keys::Esc}).run();
  EXPECT_EQ(s.text(60, 3, 12), "[Pge 2 of 3]") << s.screen();
  // Back on the list, page 2's first line, r21, is highlighted.
  EXPECT_EQ(highlightedRow(s), 4);
}

TEST(RecordList, EditWithoutKeyChangeReturnsToTheListReadAnew) {
  // Listed by City, the form starts in City; the key (Name) stays as it was.
  Scenario s;
  numberedRecords(3);
  // Down selects r2. Alt-S then picks City, the second item on the sort menu.
  toList(s).press({keys::Down, keys::AltS, keys::Down, keys::Enter}).run();
  ASSERT_EQ(s.text(2, 3, 16), "Sorted by: City ");
  // The form opens in City. The typed "x" replaces the value, and F10 stores it without touching
  // the Name key.
  s.press({keys::Enter, "x", keys::F10}).run();
  EXPECT_EQ(highlightedRow(s), 5) << s.screen();
  EXPECT_EQ(s.text(25, 5, 50), listed("x"));  // the first key typed replaces the field
  EXPECT_EQ(s.text(2, 3, 16), "Sorted by: City ");
}

// F6 with "y" deletes record 2. The index keeps 1 and 3, and control goes to the main menu instead
// of the list.
TEST(RecordList, DeleteOnTheFormReturnsToTheMainMenu) {
  Scenario s;
  numberedRecords(3);
  toList(s).press({keys::Down, keys::Enter, keys::F6, "y"}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 3}));
}

// Typing "z" into Name, the sort field, changes the record's key. F10 then leads to the main menu.
TEST(RecordList, KeyChangeOnTheFormReturnsToTheMainMenu) {
  Scenario s;
  numberedRecords(3);
  toList(s).press({keys::Enter, "z", keys::F10}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
}

TEST(RecordList, EnterStartsTheFormInTheSortField) {
  Scenario s;
  numberedRecords(3);
  // Sort by City (menu item 2), then open the first record.
  toList(s).press({keys::AltS, keys::Down, keys::Enter, keys::Enter}).run();
  // Only City's value row (row 5) carries the highlight. Name's row 4 stays normal.
  EXPECT_EQ(s.attr(19, 5), 0x70) << s.screen();  // City's value cells
  EXPECT_EQ(s.attr(19, 4), 0x0F);
}

// The third value of a field spec marks a search field. Each row entry pairs a screen row with the
// text expected from column 22.
struct SearchFieldsCase {
  const char* name;
  std::vector<FieldSpec> fields;
  std::vector<std::pair<int, std::string>> rows;  // row, text at column 22
};

class RecordListSearchFields : public ::testing::TestWithParam<SearchFieldsCase> {};

// The box spans columns 20 to 50 and rows 10 to 23. Only Enter closes it, and the screen and
// cursor must then match what they were before F3.
TEST_P(RecordListSearchFields, F3ShowsThemAndPutsTheListBack) {
  const SearchFieldsCase& c = GetParam();
  Scenario s;
  fixture::define(0, "People", c.fields);
  fixture::addRecords(0, {{"Smith"}, {"Jones"}});
  toList(s).press({keys::Down}).run();
  // The screen and cursor position are saved here to compare after the box closes.
  const std::string listScreen = s.screen();
  const int x = platform::whereX(), y = platform::whereY();

  s.press({keys::F3}).run();
  EXPECT_EQ(s.text(20, 10, 1), "\xC9");
  EXPECT_EQ(s.text(50, 23, 1), "\xBC");
  EXPECT_EQ(s.text(25, 10, 15), " Search fields ");
  EXPECT_EQ(s.attr(25, 10), 0x70);
  EXPECT_EQ(s.attr(21, 11), 0x70);
  EXPECT_EQ(s.attr(49, 22), 0x70);
  EXPECT_EQ(s.text(25, 22, 23), "Press Enter to continue");
  for (const auto& [row, text] : c.rows)
    EXPECT_EQ(s.text(22, row, static_cast<int>(text.size()) + 1), text + " ") << s.screen();

  s.press({"x", keys::Space, keys::Down}).run();  // other keys do not close it
  EXPECT_EQ(s.text(25, 22, 23), "Press Enter to continue");
  s.press({keys::Enter}).run();
  EXPECT_EQ(s.screen(), listScreen);
  EXPECT_EQ(s.attr(25, 5), 0x70);
  EXPECT_EQ(platform::whereX(), x);
  EXPECT_EQ(platform::whereY(), y);
}

// In "Some", the flagged "same" field is not listed, so City is numbered 1 and Zip 2. With no
// search fields, a single message appears on row 14.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordListSearchFields,
    ::testing::Values(
        SearchFieldsCase{"Some",
                         {{"Name", 20}, {"City", 10, true}, {"same", 5, true}, {"Zip", 5, true}},
                         {{11, "1  City"}, {12, "2  Zip"}}},
        SearchFieldsCase{
            "None", {{"Name", 20}, {"City", 10}}, {{14, "No search fields currently"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc closes the box without leaving the list; only the second Esc reaches the main menu.
TEST(RecordList, EscClosesTheSearchFieldsToo) {
  Scenario s;
  numberedRecords(2);
  toList(s).press({keys::F3, keys::Esc}).run();
  EXPECT_FALSE(s.screenContains("Press Enter to continue"));
  EXPECT_EQ(s.text(25, 4, 50), listed("r1"));
  s.press({keys::Esc}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for"));
}

// Alt-P left at once with Esc must restore the list exactly, with the cursor on row 5 and no
// printer file. The Record List help page closes on Space and also restores the list.
TEST(RecordList, F1ShowsTopicThreeAndAltPLeftWithEscapeChangesNothing) {
  Scenario s;
  numberedRecords(2);
  toList(s).press({keys::Down}).run();
  const std::string list = s.screen();
  s.press({keys::AltP, keys::Esc}).run();  // the printing options, left at once
  EXPECT_EQ(s.screen(), list);
  EXPECT_EQ(platform::whereX(), 25);
  EXPECT_EQ(platform::whereY(), 5);
  EXPECT_FALSE(s.fileExists("LPT1"));
  s.press({keys::F1}).run();
  EXPECT_EQ(s.text(30, 2, 35), "Filora! Help System:    Record List") << s.screen();
  s.press({keys::Space}).run();
  EXPECT_EQ(s.screen(), list);
  EXPECT_EQ(s.attr(25, 5), 0x70);
}

}  // namespace
}  // namespace filora::test
