// The record entry form through the real program loop (Add from the main
// menu) and, for the edit modes, called directly on a database fixture.
#include "entry/entry_form.h"

#include <gtest/gtest.h>

#include "model/workspace.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

using fixture::FieldSpec;

// Records of this two-field layout sit 32 bytes apart in file1.dat, as the offsets used by the
// edit tests show.
const std::vector<FieldSpec> kPeople = {{"Name", 20}, {"City", 10}};

// File 1 -> Add.
Scenario& toAddForm(Scenario& s) {
  // Enter opens File 1's main menu, and two Downs then Enter choose Add.
  return s.press({keys::Enter, keys::Down, keys::Down, keys::Enter});
}

TEST(EntryForm, DrawsHeaderRuleLabelsAndMarksTheCurrentField) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  toAddForm(s).run();
  EXPECT_EQ(s.text(1, 1, 21), "Filora!   People    :");
  EXPECT_EQ(s.attr(1, 1), 0x0B);  // line colour 11 on black
  EXPECT_EQ(s.text(1, 2, 50), "F1 Help     F10 Accept     Escape     F6 Delete   ");
  EXPECT_EQ(s.attr(1, 2), 0x3F);  // text colour on cyan
  EXPECT_EQ(s.text(51, 2, 30), "  PgDn= comments  ALT-P= PRINT");
  EXPECT_EQ(s.text(30, 3, 17), "[ F10 to Accept ]");
  EXPECT_EQ(s.text(1, 3, 1), "\xC4");
  EXPECT_EQ(s.text(80, 3, 1), "\xC4");
  EXPECT_EQ(s.text(1, 4, 18), "            Name: ");  // the label ends at column 18
  EXPECT_EQ(s.attr(13, 4), 0x0E);
  EXPECT_EQ(s.text(1, 5, 18), "            City: ");
  // Field 1 is current, so its 20 value cells, columns 19 to 38, are in the bar colour.
  for (int x = 19; x < 39; ++x) EXPECT_EQ(s.attr(x, 4), 0x70) << x;  // 20 cells of field 1
  EXPECT_EQ(s.attr(39, 4), 0x0B);  // the form is cleared in the line colour
  EXPECT_EQ(s.attr(19, 5), 0x0B);
}

TEST(EntryForm, EditModeHeaderRunsOnToTheSecondRow) {
  fixture::Sandbox box;
  fixture::define(0, "People", kPeople);
  fixture::addRecord(0, {"Smith", "Oslo"});
  // displayList is the list the edit form pages through; here it is File 1's index, with one
  // record.
  ws().displayList = ws().db[0].recordIndex;
  ws().displayCount = 1;
  int slot = 0, pos = 1;
  uint8_t changed = 0;
  // The form waits for a key after drawing. The empty key script makes it throw ScriptEnded, which
  // stops it so the screen can be read.
  EXPECT_THROW(RecordEntryForm(slot, kEditMode, pos, changed, 1), platform::ScriptEnded);
  std::string row1, row2;
  for (int x = 1; x <= 80; ++x) {
    row1.push_back(static_cast<char>(platform::cellChar(x, 1)));
    row2.push_back(static_cast<char>(platform::cellChar(x, 2)));
  }
  EXPECT_EQ(row1,
            "Filora!   People    :                    Home = last record   End = Next record ");
  // The cyan text colour starts right after the "People    :" title on row 1.
  EXPECT_EQ(platform::cellAttr(22, 1), 0x3F);
  EXPECT_EQ(row2,
            "F1 Help     F10 Accept     Escape     F6 Delete     PgDn= comments  ALT-P= PRINT");
}

TEST(EntryForm, AddingRecordsStoresThemByteExactAndInKeyOrder) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  toAddForm(s)
      .press({"Smith", keys::Enter, "Oslo", keys::F10})
      .press({"  Adams  ", keys::Down, "Rome", keys::F10})  // blanks at both ends go
      .press({"42", keys::F10})
      .run();
  // A fresh, empty form follows each stored record.
  EXPECT_EQ(s.text(19, 4, 5), "     ");
  EXPECT_EQ(s.text(1, 4, 18), "            Name: ");
  s.press({keys::Esc}).run();
  EXPECT_TRUE(s.screenContains("Main Menu for"));
  // file1.dat keeps records in the order they were entered.
  EXPECT_EQ(s.fileBytes("file1.dat"), fixture::recordBytes(0, {"Smith", "Oslo"}) +
                                          fixture::recordBytes(0, {"Adams", "Rome"}) +
                                          fixture::recordBytes(0, {"42", ""}));
  // The index is in key order by byte value: "42" before "Adams" ('4' sorts below 'A'), then
  // "Smith", so records 3, 2, 1.
  EXPECT_EQ(s.fileBytes("file1.idx"), fixture::indexBytes({3, 2, 1}));
  // Every stored record gets a 3402-byte comment page, all zero when no comment was typed.
  EXPECT_EQ(s.fileBytes("comment1.dat").size(), 3u * 3402);
  EXPECT_EQ(s.fileBytes("comment1.dat"), std::string(3 * 3402, '\0'));
}

TEST(EntryForm, FirstFieldMustHaveData) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  // Down leaves Name empty and fills City; F10 is then refused.
  toAddForm(s).press({keys::Down, "Oslo", keys::F10}).run();
  EXPECT_EQ(s.text(27, 11, 26), "First field must have data");
  s.press({keys::Enter}).run();  // back in the same field, the typed value kept
  EXPECT_EQ(s.text(19, 5, 4), "Oslo");
  EXPECT_EQ(s.attr(19, 5), 0x70);
  // Up returns to Name; "Bo" fills it, and the City typed earlier is stored with it.
  s.press({keys::Up, "Bo", keys::F10, keys::Esc}).run();
  EXPECT_EQ(s.fileBytes("file1.dat"), fixture::recordBytes(0, {"Bo", "Oslo"}));
}

TEST(EntryForm, F6OnTheAddFormLeavesWithoutStoring) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  toAddForm(s).press({"Smith", keys::F6}).run();
  EXPECT_EQ(s.text(27, 11, 28), "Delete Record: Are you Sure?");
  // Esc and Enter do nothing at the prompt; a lower-case "y" confirms, and no file gets a byte.
  s.press({keys::Esc, keys::Enter, "y"}).run();  // only Y or N answer
  EXPECT_TRUE(s.screenContains("Main Menu for"));
  EXPECT_EQ(s.fileBytes("file1.dat"), "");
  EXPECT_EQ(s.fileBytes("file1.idx"), "");
}

TEST(EntryForm, UpAndDownWrapAroundAndHomeEndDoNothingWhenAdding) {
  Scenario s;
  fixture::define(0, "People", {{"Name", 10}, {"City", 10}, {"Zip", 5}});
  toAddForm(s).press({keys::Up}).run();
  // Up from field 1 wraps to field 3, at row 6.
  EXPECT_EQ(s.attr(19, 6), 0x70);  // from field 1 to the last
  EXPECT_EQ(s.attr(19, 4), 0x0F);
  // Down from the last field wraps to field 1, while Home and End neither move the field nor leave
  // the add form.
  s.press({keys::Down, keys::Home, keys::End}).run();
  EXPECT_EQ(s.attr(19, 4), 0x70);  // from the last to field 1
  EXPECT_EQ(s.text(1, 1, 7), "Filora!");
}

TEST(EntryForm, LongFieldIsMarkedAndWrittenPastColumn80) {
  Scenario s;
  fixture::define(0, "Notes", {{"Key", 10}, {"Text", 100, false, false, 0, 19, 0}});
  toAddForm(s).press({"k", keys::Down, std::string(70, 'x')}).run();
  EXPECT_EQ(s.attr(80, 5), 0x70);
  EXPECT_EQ(s.attr(1, 6), 0x70);
  // The value starts at column 19, so columns 19 to 80 give 62 cells on row 5 and the other 38 of
  // the width of 100 continue on row 6.
  EXPECT_EQ(s.attr(38, 6), 0x70);  // 62 cells on row 5, 38 on row 6
  EXPECT_EQ(s.attr(39, 6), 0x0B);
  EXPECT_EQ(s.text(19, 5, 62), std::string(62, 'x'));
  // Of the 70 typed characters, 62 fill row 5 and 8 land on row 6, followed by a blank.
  EXPECT_EQ(s.text(1, 6, 9), "xxxxxxxx ");
  s.press({keys::F10, keys::Esc}).run();
  EXPECT_EQ(s.fileBytes("file1.dat"), fixture::recordBytes(0, {"k", std::string(70, 'x')}));
}

TEST(EntryForm, CommentsReachTheFileOnlyWithF10) {
  Scenario dropped;
  fixture::define(0, "People", kPeople);
  // PgDn opens the comment page and PgUp returns. Esc then leaves without F10, so neither record
  // nor comment is stored.
  toAddForm(dropped).press({"Smith", keys::PgDn, "call back", keys::PgUp, keys::Esc}).run();
  EXPECT_EQ(dropped.fileBytes("comment1.dat"), "");

  Scenario kept;
  fixture::define(0, "People", kPeople);
  toAddForm(kept).press({"Smith", keys::PgDn, "call back", keys::PgUp, keys::F10, keys::Esc}).run();
  EXPECT_EQ(kept.fileBytes("comment1.dat"),
            fixture::pageBytes(fixture::commentPage({"call back"})));
}

TEST(EntryForm, AltPPrintsTheFormAndReportsAFailedPrinter) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  toAddForm(s).press({"Smith", keys::AltP}).run();
  const std::string out = s.printerOutput();
  // The 19 leading bytes are four empty CRLF lines, "Filora!" with CRLF, and one more CRLF.
  ASSERT_EQ(out.substr(0, 19), "\r\n\r\n\r\n\r\nFilora!\r\n\r\n");
  // Row 4: the label in the label colour, the value in the bar colour.
  const std::string row4 = out.substr(19, 82);
  EXPECT_EQ(row4, "            Name: Smith" + std::string(57, ' ') + "\r\n");
  // After the header come 22 printed rows of 80 cells plus CRLF (82 bytes each), then CRLF and a
  // form feed.
  EXPECT_EQ(out.size(), 19u + 22 * 82 + 3);
  EXPECT_EQ(out.substr(out.size() - 3), "\r\n\f");

  Scenario failing;
  fixture::define(0, "People", kPeople);
  platform::setPrinterFailure(true);
  toAddForm(failing).press({"Smith", keys::AltP}).run();
  EXPECT_EQ(failing.text(27, 11, 17), "Printer not Ready");
  // After Enter the cursor is still after "Smith", so "s" gives "Smiths".
  failing.press({keys::Enter, "s", keys::F10, keys::Esc}).run();  // editing goes on
  EXPECT_EQ(failing.fileBytes("file1.dat"), fixture::recordBytes(0, {"Smiths", ""}));
}

TEST(EntryForm, AddStopsWhenTheBaseIsFull) {
  Scenario s;
  fixture::define(0, "People", kPeople);
  std::vector<uint16_t> entries;
  // The index lists 999 records, and record 999 exists, which fills the base for this test.
  for (int r = 1; r <= 999; ++r) entries.push_back(static_cast<uint16_t>(r));
  fixture::setIndex(0, entries);
  fixture::putRecord(0, 999, {"last", ""});
  toAddForm(s).press({"new", keys::F10}).run();
  EXPECT_EQ(s.text(27, 11, 13), " base is full");
  EXPECT_EQ(s.fileBytes("file1.idx").size(), 2000u);
}

// Edit modes: the form opened on records of displayList.
class EntryFormEdit : public ::testing::Test {
 protected:
  // The three records are entered in key order, so positions 1 to 3 on displayList are adams,
  // baker, clark.
  void SetUp() override {
    fixture::define(0, "People", kPeople);
    fixture::addRecords(0, {{"adams", "Rome"}, {"baker", "Oslo"}, {"clark", "Bonn"}});
    ws().displayList = ws().db[0].recordIndex;
    ws().displayCount = ws().db[0].recordCount;
  }
  // A Key step is pushed as it is; a text step is pushed one character at a time, with a zero
  // second byte.
  void press(std::initializer_list<KeyStep> steps) {
    for (const KeyStep& step : steps) {
      if (const auto* k = std::get_if<platform::Key>(&step)) {
        box.backend().pushKey(*k);
        continue;
      }
      const std::string text = std::holds_alternative<std::string>(step)
                                   ? std::get<std::string>(step)
                                   : std::get<const char*>(step);
      for (char c : text) box.backend().pushKey({static_cast<uint8_t>(c), 0});
    }
  }
  // Runs the form until it returns (true) or waits for a key (false).
  bool runForm(int mode, int startPos) {
    // pos and changed are reset before each run because the form reads and writes both through
    // references.
    pos = startPos;
    changed = 0;
    try {
      RecordEntryForm(slot, mode, pos, changed, 1);
      return true;
    } catch (const platform::ScriptEnded&) {
      return false;
    }
  }
  std::string screenText(int x, int y, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(platform::cellChar(x + i, y)));
    return out;
  }

  fixture::Sandbox box;
  int slot = 0;
  int pos = 0;
  uint8_t changed = 0;
};

TEST_F(EntryFormEdit, HomeAndEndPageAlongTheListAndDropUnacceptedChanges) {
  // "zzz" is typed into record 1 but End moves on without F10, so the change is dropped and
  // position 2 (baker) shows.
  press({"zzz", keys::End});
  EXPECT_FALSE(runForm(kEditMode, 1));
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(screenText(19, 4, 5), "baker");
  // Starting at 2: End goes to 3, End on the last stays at 3, and Home comes back to 2.
  press({keys::End, keys::End, keys::Home});
  EXPECT_FALSE(runForm(kEditMode, 2));
  EXPECT_EQ(pos, 2);  // End on the last record stays there
  // From 3, Home goes to 2, then 1, then stays on 1.
  press({keys::Home, keys::Home, keys::Home});
  EXPECT_FALSE(runForm(kEditMode, 3));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(readFileBytes("file1.dat").substr(0, 32), fixture::recordBytes(0, {"adams", "Rome"}));
}

TEST_F(EntryFormEdit, ChangingOnlyTheCaseOfTheKeyDoesNotResort) {
  // With the index set to 3, 1, 2, position 3 is record 2, "baker".
  fixture::setIndex(0, {3, 1, 2});  // out of key order on purpose
  ws().displayList = ws().db[0].recordIndex;
  press({"BAKER", keys::F10});
  // "BAKER" replaces the key. Because it differs from "baker" only in case, changed stays 0 and
  // the index order is left as it was.
  EXPECT_TRUE(runForm(kEditMode, 3));
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{3, 1, 2}));
  // The bytes at offset 32 are record 2, rewritten with the new case.
  EXPECT_EQ(readFileBytes("file1.dat").substr(32, 32), fixture::recordBytes(0, {"BAKER", "Oslo"}));
}

TEST_F(EntryFormEdit, ChangedKeyResortsAndSetsTheFlag) {
  // Position 3 is record 3, "clark". "aaron" sorts before "adams", so the index becomes 3, 1, 2
  // and changed is set.
  press({"aaron", keys::F10});
  EXPECT_TRUE(runForm(kEditMode, 3));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{3, 1, 2}));
  EXPECT_EQ(readFileBytes("file1.dat").substr(64, 32), fixture::recordBytes(0, {"aaron", "Bonn"}));
}

TEST_F(EntryFormEdit, DeleteRemovesTheRecordFromTheIndex) {
  // The first F6 is answered "n" and keeps the record; the second, answered "Y", deletes record 2
  // at position 2.
  press({keys::F6, "n", keys::F6, "Y"});
  EXPECT_TRUE(runForm(kEditMode, 2));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 3}));
}

TEST(EntryFormOnly, DeletingTheOnlyRecordEmptiesDataAndIndexButKeepsComments) {
  fixture::Sandbox box;
  fixture::define(0, "People", kPeople);
  fixture::addRecord(0, {"Smith", "Oslo"}, fixture::commentPage({"keep me"}));
  ws().displayList = ws().db[0].recordIndex;
  ws().displayCount = 1;
  for (auto k : {keys::F6, platform::Key{'y', 0}}) box.backend().pushKey(k);
  int slot = 0, pos = 1;
  uint8_t changed = 0;
  RecordEntryForm(slot, kEditMode, pos, changed, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ws().db[0].recordCount, 0);
  EXPECT_EQ(readFileBytes("file1.dat"), "");
  EXPECT_EQ(readFileBytes("file1.idx"), "");
  // Deleting the last record empties file1.dat and file1.idx, but the record's comment page stays
  // in the comment file.
  EXPECT_EQ(fixture::commentPageBytes(0, 1), fixture::pageBytes(fixture::commentPage({"keep me"})));
}

TEST_F(EntryFormEdit, SearchModeReversesTheFirstOccurrenceOfEachTerm) {
  fixture::define(0, "People", kPeople);
  fixture::addRecords(0, {{"Joanne", "xanna"}, {"JOANNE", ""}});
  ws().displayList = ws().db[0].recordIndex;
  ws().displayCount = 2;
  // Search terms are stored by letter, here in the slots for 'b' and 'c', with lastTermLetter set
  // to 'c'.
  ws().searchTerms['b' - 'a'] = "ann";
  ws().searchTerms['c' - 'a'] = "q";
  ws().lastTermLetter = 'c';
  for (int start : {1, 2}) {
    press({keys::Down});  // field 2 becomes the current field; field 1 shows its marks
    EXPECT_FALSE(runForm(kSearchEditMode, start));
    // "ann" first occurs at the third character of "Joanne", so columns 21 to 23 are reversed. The
    // same columns are marked in "JOANNE", which shows the match ignores case. "q" occurs nowhere.
    for (int x = 19; x <= 24; ++x)
      EXPECT_EQ(platform::cellAttr(x, 4), x >= 21 && x <= 23 ? 0x70 : 0x0F) << start << " " << x;
  }
  // In edit mode 1 nothing is marked.
  press({keys::Down});
  EXPECT_FALSE(runForm(kEditMode, 1));
  EXPECT_EQ(platform::cellAttr(21, 4), 0x0F);
}

}  // namespace
}  // namespace filora::test
