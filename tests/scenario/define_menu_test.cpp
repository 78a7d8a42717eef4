// The define-file menu: its screen, refusals on small layouts, the bar that
// comes back to the last choice, and the search-field list rebuilt on leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/workspace.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

std::string definition(const std::string& title, const std::vector<FieldDef>& fields) {
  FieldDef head;
  head.setName(title);
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (const FieldDef& f : fields) bytes.append(reinterpret_cast<const char*>(&f), sizeof f);
  return bytes;
}

FieldDef field(const std::string& name, int row, int search = 0) {
  FieldDef f;
  f.setName(name);
  f.width = 10;
  f.labelColumn = 1;
  f.labelRow = f.valueRow = static_cast<uint8_t>(row);
  f.valueColumn = 19;
  f.searchField = static_cast<uint8_t>(search);
  return f;
}

// Main menu of File 1: Define.
Scenario& openDefineMenu(Scenario& s) {
  return s.press({keys::Enter, keys::Down, keys::Down, keys::Down, keys::Enter});
}

int barRow(const Scenario& s) {
  for (int y = 12; y <= 21; ++y)
    if (s.attr(34, y) == 112) return y;
  return 0;
}

TEST(DefineMenu, ShowsTitleItemsAndFrame) {
  Scenario s;
  s.writeFile("file1.def", definition(" Books     ", {field("Author", 4)}));
  openDefineMenu(s).run();
  EXPECT_EQ(s.text(37, 1, 7), "Filora!");
  EXPECT_EQ(s.text(29, 6, 32), "Define File Menu for  Books     ");
  EXPECT_EQ(s.attr(29, 6), 0x0E);
  EXPECT_EQ(s.text(29, 8, 26), "(Esc = Exit     F1 = Help)");
  EXPECT_EQ(s.attr(29, 8), 0x0D);
  EXPECT_EQ(s.text(33, 11, 1), "\xC9");
  EXPECT_EQ(s.text(49, 22, 1), "\xBC");
  EXPECT_EQ(s.attr(33, 11), 0x0D);
  const char* items[] = {" Titles        ", " Add    Field  ", " Insert Field  ", " Longer Field  ",
                         " Shorter Field ", " Delete Field  ", " Searches      ", " Remove Base   ",
                         " Set Color     ", " Exit         "};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(s.text(34, 12 + i, 15).substr(0, std::string(items[i]).size()), items[i]);
  EXPECT_EQ(barRow(s), 12);
}

struct RefusalCase {
  int item;  // 1-based menu item
  int fields;
  const char* message;
};

TEST(DefineMenu, RefusesCommandsTheLayoutCannotTake) {
  const RefusalCase cases[] = {
      {1, 0, "Only Add field avail."},  {3, 0, "Only Add field avail."},
      {4, 0, "Only Add field avail."},  {5, 0, "Only Add field avail."},
      {6, 0, "Only Add field avail."},  {8, 0, "Only Add field avail."},
      {6, 1, "Only 1 field in record"},
  };
  for (const RefusalCase& c : cases) {
    Scenario s;
    if (c.fields > 0) s.writeFile("file1.def", definition(" One       ", {field("Only", 4)}));
    openDefineMenu(s).pressTimes(keys::Down, c.item - 1).press({keys::Enter}).run();
    EXPECT_TRUE(s.screenContains(c.message)) << "item " << c.item << "\n" << s.screen();
    s.press({keys::Enter}).run();
    // Drawn again, with the bar still on the refused item.
    EXPECT_EQ(s.text(29, 6, 21), "Define File Menu for ") << "item " << c.item;
    EXPECT_EQ(barRow(s), 11 + c.item) << "item " << c.item;
    EXPECT_EQ(s.fileBytes("file1.def").size(), c.fields ? 2u * sizeof(FieldDef) : 0u);
  }
}

TEST(DefineMenu, EscAndExitGoBackToTheMainMenu) {
  for (bool useEsc : {true, false}) {
    Scenario s;
    openDefineMenu(s);
    if (useEsc)
      s.press({keys::Esc});
    else
      s.pressTimes(keys::Down, 9).press({keys::Enter});
    s.run();
    EXPECT_EQ(s.text(29, 7, 14), "Main Menu for ") << useEsc << "\n" << s.screen();
  }
}

TEST(DefineMenu, RebuildsSearchFieldsWithoutContinuations) {
  Scenario s;
  s.writeFile("file1.def", definition(" Books     ", {field("Author", 4, 1), field("SaMe", 5, 1),
                                                      field("Title", 6, 0), field("Year", 7, 1),
                                                      field("same ", 8, 1)}));
  openDefineMenu(s).press({keys::Esc}).run();
  ASSERT_EQ(s.text(29, 7, 14), "Main Menu for ");
  ASSERT_EQ(ws().searchFieldCount, 3);
  EXPECT_EQ(ws().searchFields[1], 1);
  EXPECT_EQ(ws().searchFields[2], 4);
  EXPECT_EQ(ws().searchFields[3], 5);  // "same " with a blank is a field of its own
}

TEST(DefineMenu, AddFieldOnAnUndefinedSlotDefinesItAndRetitlesTheMenu) {
  Scenario s;
  openDefineMenu(s)
      .press({keys::Down, keys::Enter, "Music", keys::Enter, "Album", keys::Enter, "30",
              keys::Enter, "Y", "N"})
      .run();
  EXPECT_EQ(s.text(29, 6, 32), "Define File Menu for  Music     ") << s.screen();
  EXPECT_EQ(barRow(s), 13);  // back on Add Field
  // Titles is no longer refused: its field chooser opens.
  s.press({keys::Up, keys::Enter}).run();
  EXPECT_FALSE(s.screenContains("Only Add field avail.")) << s.screen();
}

// The user's story: a publisher on two lines is deleted, and its second line
// does not turn up as part of the genre on the entry form.
TEST(DefineMenu, DeletedFieldLeavesTheEntryFormWithItsContinuationLines) {
  for (int lines : {1, 2}) {
    Scenario s;
    std::vector<fixture::FieldSpec> fields = {{"Title", 20}, {"Publisher", 10}};
    std::vector<std::string> record = {"Dune", "Books"};
    for (int i = 0; i < lines; ++i) {
      fields.push_back({"same", 10});
      record.push_back(i == 0 ? "Ltd" : "Oslo");
    }
    fields.push_back({"Genre", 8});
    record.push_back("SF");
    fixture::define(0, "Library", fields);
    fixture::addRecord(0, record);
    // Delete Field, the second field, Yes; then back to the main menu's All
    // and the record's entry form.
    openDefineMenu(s)
        .pressTimes(keys::Down, 5)
        .press({keys::Enter, keys::Down, keys::Enter, "Y", keys::Esc})
        .pressTimes(keys::Up, 3)
        .press({keys::Enter, keys::Enter})
        .run();
    ASSERT_TRUE(s.screenContains("Title: ")) << s.screen();
    EXPECT_EQ(s.text(1, 5, 20), "           Genre: SF") << lines << "\n" << s.screen();
    EXPECT_EQ(s.row(6), std::string(80, ' ')) << lines;
    EXPECT_FALSE(s.screenContains("Books")) << lines;
    EXPECT_FALSE(s.screenContains("Ltd")) << lines;
    EXPECT_FALSE(s.screenContains("Oslo")) << lines;
  }
}

}  // namespace
}  // namespace filora::test
