// The opening menu and the main menu: bar memory, keys, help, preconditions.
#include <gtest/gtest.h>

#include <cstring>

#include "model/workspace.h"
#include "platform/console.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

// Builds a definition file image of fields+1 raw FieldDef records: record 0 carries the title,
// records 1..fields are named "Field1", "Field2"… with width 10. For example, definition(" Stock
// ", 1) yields two records, 2 * sizeof(FieldDef) bytes.
std::string definition(const std::string& title, int fields) {
  std::string bytes;
  for (int i = 0; i <= fields; ++i) {
    FieldDef d;
    d.setName(i == 0 ? title : "Field" + std::to_string(i));
    if (i > 0) d.width = 10;
    bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
  }
  return bytes;
}

std::string indexOf(int records) {
  std::string bytes;
  // Each index entry is two bytes, low byte first, counting 1..records; record 300 becomes 0x2C,
  // 0x01.
  for (int r = 1; r <= records; ++r) bytes += std::string{char(r & 0xFF), char(r >> 8)};
  return bytes;
}

// Returns the row, from 13 to 17, whose cell at column 32 has attribute 112, the highlighted bar;
// 0 when no row is highlighted.
int barRow(const Scenario& s) {
  for (int y = 13; y <= 17; ++y)
    if (s.attr(32, y) == 112) return y;
  return 0;
}

TEST(OpeningMenu, ShowsTitlesOfDefinedFilesAndItsTexts) {
  Scenario s;
  s.writeFile("file2.def", definition(" Stock     ", 1)).run();
  EXPECT_EQ(s.text(28, 1, 22), "Filora!    Version 4.0");
  EXPECT_EQ(s.text(35, 10, 5), "Files");
  EXPECT_EQ(s.text(33, 7, 9), "F1 = Help");
  EXPECT_EQ(s.text(32, 13, 11), " File 1    ");
  EXPECT_EQ(s.text(32, 14, 11), " Stock     ");
  EXPECT_EQ(s.text(31, 12, 13), "\xC9" + std::string(11, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(31, 18, 1), "\xC8");
  EXPECT_EQ(s.attr(32, 13), 112);
  EXPECT_EQ(s.attr(32, 14), 0x0F);
}

// One script quits with Esc; the other takes four Downs from row 13 to the fifth item on row 17,
// then Enter. Both must end with code 0.
TEST(OpeningMenu, EscAndQuitEndTheProgramWithCodeZero) {
  for (auto script :
       {std::vector<platform::Key>{keys::Esc},
        std::vector<platform::Key>{keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}}) {
    Scenario s;
    for (auto k : script) s.press({k});
    s.run();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.exitCode(), 0);
  }
}

// Up on the first row, letters, a digit and Space leave the bar on 13; seven Downs from 13 stop on
// 17 rather than wrapping.
TEST(OpeningMenu, NoWrapAroundAndLettersIgnored) {
  Scenario s;
  s.press({keys::Up, "q", "Q", "2", keys::Space}).run();
  EXPECT_EQ(barRow(s), 13);

  Scenario bottom;
  bottom.pressTimes(keys::Down, 7).run();
  EXPECT_EQ(barRow(bottom), 17);
}

TEST(MainMenu, ShowsItemsTitleAndHints) {
  Scenario s;
  s.writeFile("file1.def", definition(" Stock     ", 1)).press({keys::Enter}).run();
  EXPECT_EQ(s.text(37, 1, 7), "Filora!");
  EXPECT_EQ(s.text(29, 7, 25), "Main Menu for  Stock     ");
  EXPECT_EQ(s.text(29, 9, 26), "(Esc = Exit     F1 = Help)");
  EXPECT_EQ(s.attr(29, 9), 0x0D);
  const char* items[] = {" All        ", " Search     ", " Add        ", " Define     ",
                         " Exit       "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.text(32, 13 + i, 12), items[i]);
  EXPECT_EQ(s.text(31, 12, 1), "\xC9");
  EXPECT_EQ(s.text(44, 18, 1), "\xBC");
  EXPECT_EQ(barRow(s), 13);
}

TEST(MainMenu, BarMemory) {
  // File 3, Search (message), back on the main menu: the bar stays on Search.
  Scenario search;
  // Down, Down, Enter opens File 3; Down, Enter picks Search; the last Enter closes its message,
  // leaving the bar on row 14.
  search.press({keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter, keys::Enter}).run();
  EXPECT_EQ(barRow(search), 14) << search.screen();

  // Define brings the bar back on All.
  Scenario define;
  // Enter opens File 1; three Downs reach Define, and Esc comes back from it.
  define.press({keys::Enter, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Esc}).run();
  EXPECT_TRUE(define.screenContains("Main Menu for"));
  EXPECT_EQ(barRow(define), 13);

  // Exit with Esc: the opening menu remembers File 3; another file starts on All.
  const std::vector<platform::Key> toFile3Search = {
      keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter, keys::Enter, keys::Esc};
  Scenario opening;
  for (auto k : toFile3Search) opening.press({k});
  opening.run();
  // Row 15 is File 3, the file that was left with Esc.
  EXPECT_EQ(barRow(opening), 15);

  Scenario other;
  for (auto k : toFile3Search) other.press({k});
  // Up moves to File 2, which opens with its bar on All.
  other.press({keys::Up, keys::Enter}).run();
  EXPECT_TRUE(other.screenContains("Main Menu for"));
  EXPECT_EQ(barRow(other), 13);
}

TEST(MainMenu, EscReturnsTheLastItem) {
  Scenario s;
  // Enter opens File 1 and two Downs reach Add; Esc then leaves the main menu, so the opening menu
  // must be back with its fifth item, " Quit      ", on row 17.
  s.press({keys::Enter, keys::Down, keys::Down, keys::Esc}).run();
  EXPECT_FALSE(s.screenContains("Main Menu for"));
  EXPECT_EQ(s.text(32, 17, 11), " Quit      ");
}

struct Precondition {
  const char* name;
  std::vector<platform::Key> keys;
  // freeSpace is handed to the scenario as the free disk space.
  int records;  // -1: the file is not defined
  int64_t freeSpace;
  std::string message;
};

class MainMenuPreconditions : public ::testing::TestWithParam<Precondition> {};

TEST_P(MainMenuPreconditions, ShowTheirMessage) {
  const Precondition& p = GetParam();
  Scenario s;
  if (p.records >= 0) {
    s.writeFile("file1.def", definition(" Stock     ", 1));
    s.writeFile("file1.idx", indexOf(p.records));
    // Each record takes 11 zero bytes, so AddNoSpace's 10999 is one byte under the 11000 its
    // message names, and AddFull's 1000 records give an index of 2000 bytes.
    s.writeFile("file1.dat", std::string(static_cast<size_t>(p.records) * 11, '\0'));
  }
  // Enter opens File 1; the case's keys move the bar, and the final Enter picks the item.
  s.freeSpace(p.freeSpace).press({keys::Enter});
  for (auto k : p.keys) s.press({k});
  s.press({keys::Enter}).run();
  EXPECT_EQ(s.text(27, 11, static_cast<int>(p.message.size())), p.message) << s.screen();
  EXPECT_EQ(s.text(27, 13, 17), "Enter to Continue");
  EXPECT_EQ(s.attr(27, 11), 0x70);
  EXPECT_EQ(s.text(25, 9, 1), "\xC9");
  // Only the low nibble, the foreground colour of the frame corner, is checked.
  EXPECT_EQ(s.attr(25, 9) & 0x0F, 12);
}

// All needs no keys because the main menu opens with its bar on All.
const std::vector<platform::Key> kAll = {}, kSearch = {keys::Down}, kAdd = {keys::Down, keys::Down};

INSTANTIATE_TEST_SUITE_P(
    Messages, MainMenuPreconditions,
    ::testing::Values(Precondition{"AllUndefined", kAll, -1, 1 << 30, "Must \"DEFINE FILE\""},
                      Precondition{"SearchUndefined", kSearch, -1, 1 << 30, "Must \"DEFINE FILE\""},
                      Precondition{"AllEmpty", kAll, 0, 1 << 30, "No records in  Stock     "},
                      Precondition{"SearchEmpty", kSearch, 0, 1 << 30, "No records in  Stock     "},
                      Precondition{"AddUndefined", kAdd, -1, 1 << 30, "Must \"Define FIle\""},
                      Precondition{"AddNoSpace", kAdd, 0, 10999, "Need 11000 bytes disk space"},
                      Precondition{"AddFull", kAdd, 1000, 1 << 30, " base is full"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, MessageBoxWaitsForEnterOnlyAndRestoresTheMenu) {
  Scenario s;
  // Esc, Space, F1 and "x" must all leave the message standing.
  s.press({keys::Enter, keys::Enter, keys::Esc, keys::Space, keys::F1, "x"}).run();
  EXPECT_EQ(s.text(27, 11, 18), "Must \"DEFINE FILE\"");

  Scenario closed;
  closed.press({keys::Enter, keys::Enter, keys::Esc, keys::Space, keys::F1, "x", keys::Enter})
      .run();
  EXPECT_FALSE(closed.screenContains("Enter to Continue"));
  EXPECT_EQ(closed.text(32, 13, 12), " All        ");
  // Once Enter closes the box, the cell where its frame corner stood shows a space again.
  EXPECT_EQ(closed.text(25, 9, 1), " ");
}

// The screen and attributes, for comparing a screen before and after help.
std::vector<uint8_t> cells() {
  // 4000 bytes are 80 columns by 25 rows at two bytes per cell.
  return {platform::cellMemory(), platform::cellMemory() + 4000};
}

TEST(Help, F1ShowsTheTopicOfEachMenuAndRestoresTheScreenExactly) {
  struct Case {
    std::vector<platform::Key> toMenu;
    std::string header;
  };
  // Each case reaches its menu in two runs, one left at the menu and one that opens and closes
  // help; the cell memory of both must match byte for byte.
  for (const Case& c : {Case{{}, "Files Menu"}, Case{{keys::Enter, keys::Down}, "Menu Menu"}}) {
    Scenario plain;
    for (auto k : c.toMenu) plain.press({k});
    plain.run();
    const std::vector<uint8_t> before = cells();

    Scenario help;
    for (auto k : c.toMenu) help.press({k});
    help.press({keys::F1}).run();
    EXPECT_EQ(help.text(30, 2, 24 + static_cast<int>(c.header.size())),
              "Filora! Help System:    " + c.header);
    EXPECT_EQ(help.text(20, 25, 28), "Press any key to continue...");
    EXPECT_EQ(help.attr(30, 2), 0x1E);             // yellow on blue
    EXPECT_NE(help.row(4), std::string(80, ' '));  // the page has text

    help.press({keys::F1}).run();  // F1 on the page is just the closing key
    EXPECT_EQ(cells(), before);
  }
}

TEST(Help, MissingHelpFileShowsMessageAndReturns) {
  Scenario s;
  s.withoutHelpFiles().press({keys::F1}).run();
  EXPECT_EQ(s.text(1, 1, 23), "Cannot access help file");
  EXPECT_EQ(s.text(1, 2, 28), "Press any key to continue...");

  Scenario back;
  // Enter dismisses the message, and the Down that follows must move the opening menu's bar to row
  // 14, proving the menu takes keys again.
  back.withoutHelpFiles().press({keys::F1, keys::Enter, keys::Down}).run();
  EXPECT_EQ(barRow(back), 14);
  EXPECT_EQ(back.text(32, 13, 11), " File 1    ");
}

}  // namespace
}  // namespace filora::test
