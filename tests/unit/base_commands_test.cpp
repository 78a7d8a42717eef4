/*
 * Tests three define commands, choosing search fields, removing a database and setting colours, on
 * files that a fresh Sandbox holds for each test. Each test first queues its steps on stages: key
 * presses, look callbacks that check the screen at that point, and message captures. Then it calls
 * the command, which meets those steps in order as it reads input. Afterwards the test checks both
 * the workspace in memory and the bytes the command wrote to the slot's files, where slot 1 uses
 * file2.def, file2.dat, file2.idx and comment2.dat.
 */
#include "define/base_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_exit.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "unit/define_test_support.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using platform::Key;
using test::KeyStages;
using test::readFileBytes;
using test::screenText;
using test::writeFileBytes;

// Enter, Esc and Space carry their character code in the first value.
const Key kEnter{13, 0}, kEsc{27, 0}, kDown{0, 80}, kSpace{32, 0};

class BaseCommandTest : public testing::Test {
 protected:
  // Index i matches the field's number as these tests use it, so the third defined field is i = 3.
  const FieldDef& field(FileSlot slot, int i) const { return ws().db[slot].fieldDefs[i]; }
  // The search flag of field i as stored in fileN.def.
  int storedSearchFlag(FileSlot slot, int i) const {
    const std::string def = readFileBytes(definitionFileName(slot));
    // The byte lies at offset 262 of field i's record in the definition file; at() throws when the
    // file is too short, so a missing record fails the test instead of reading past the data.
    return static_cast<uint8_t>(def.at(static_cast<size_t>(i) * sizeof(FieldDef) + 262));
  }
  int storedExactFlag(FileSlot slot, int i) const {
    const std::string def = readFileBytes(definitionFileName(slot));
    return static_cast<uint8_t>(def.at(static_cast<size_t>(i) * sizeof(FieldDef) + 263));
  }

  // box is declared first, so the sandbox exists before stages takes its backend; members are
  // built in declaration order.
  fixture::Sandbox box;
  KeyStages stages{box.backend()};
};

// ---- Searches ----

TEST_F(BaseCommandTest, SearchesListsFieldsWithoutContinuationsAndMarksSearchFields) {
  // The second field, "same", must stay off the list: row 4 shows Artist, so the menu holds fields
  // 1 and 3 and Exit.
  fixture::define(1, "Music", {{"Album", 20, true, true}, {"same", 20, true}, {"Artist", 15}});
  ws().currentSlot = 1;
  ws().searchFieldCount = 10;  // left over from another slot: must not count here
  stages
      .look([] {
        EXPECT_EQ(screenText(37, 1, 44), "Filora!        SEARCHES            (F1=Help)");
        EXPECT_EQ(screenText(1, 7, 17), "File:  Music     ");
        EXPECT_EQ(screenText(1, 12, 20), "Toggle with Spacebar");
        EXPECT_EQ(screenText(34, 3, 16), "Album           ");
        EXPECT_EQ(screenText(34, 4, 16), "Artist          ");
        EXPECT_EQ(screenText(34, 5, 16), " Exit           ");
        EXPECT_EQ(screenText(31, 3, 1), "*");
        EXPECT_EQ(screenText(31, 4, 1), " ");
      })
      .keys({kDown, kSpace})
      .look([] { EXPECT_EQ(screenText(31, 4, 1), "*"); })
      .keys({kEsc});
  chooseSearchFields();
  EXPECT_EQ(field(1, 3).searchField, 1);
  EXPECT_EQ(storedSearchFlag(1, 3), 1);
  EXPECT_EQ(ws().menuFieldCount, 2);
  // menuFieldNumbers counts from 1, so entry 2 is field 3, Artist.
  EXPECT_EQ(ws().menuFieldNumbers[2], 3);
}

TEST_F(BaseCommandTest, SearchesOffClearsExactMatchAndOnAgainDoesNotRestoreIt) {
  fixture::define(0, "Music", {{"Album", 20, true, true}, {"Artist", 15}});
  // Space turns Album off and Space turns it on again, then Enter redraws. Two Downs reach Exit,
  // where Space is ignored and Enter leaves, so the search flag is back on but exact match stays
  // cleared.
  stages.keys({kSpace})
      .look([] { EXPECT_EQ(screenText(31, 3, 1), " "); })
      .keys({kSpace, kEnter})  // Enter on a field draws the screen again
      .look([] { EXPECT_EQ(screenText(31, 3, 1), "*"); })
      .keys({kDown, kDown, kSpace, kEnter});  // Space on Exit does nothing
  chooseSearchFields();
  EXPECT_EQ(field(0, 1).searchField, 1);
  EXPECT_EQ(field(0, 1).exactMatch, 0);
  EXPECT_EQ(storedSearchFlag(0, 1), 1);
  EXPECT_EQ(storedExactFlag(0, 1), 0);
  EXPECT_EQ(ws().searchFieldCount, 1);
}

TEST_F(BaseCommandTest, SearchesRefusesAnEleventhSearchField) {
  std::vector<fixture::FieldSpec> fields;
  // F1 to F10 are search fields and F11 is not.
  for (int i = 1; i <= 11; ++i) fields.push_back({"F" + std::to_string(i), 5, i <= 10});
  fixture::define(0, "Many", fields);
  std::string refusal;
  stages.keys({});
  // Ten Downs move the bar from F1 to F11, whose Space is refused; the look still counts exactly
  // ten marks on rows 3 to 14.
  for (int i = 0; i < 10; ++i) stages.keys({kDown});
  stages.keys({kSpace}).message(refusal).look([] {
    int marks = 0;
    for (int row = 3; row <= 14; ++row) marks += screenText(31, row, 1) == "*";
    EXPECT_EQ(marks, 10);
  });
  stages.keys({kEsc});
  chooseSearchFields();
  EXPECT_EQ(refusal, "10 Search fields already");
  EXPECT_EQ(field(0, 11).searchField, 0);
  EXPECT_EQ(storedSearchFlag(0, 11), 0);
}

// ---- Remove Base ----

class RemoveBaseTest : public BaseCommandTest {
 protected:
  void SetUp() override {
    fixture::define(1, "Music", {{"Album", 20}, {"Artist", 15}});
    // The record and its comment page give all four slot-1 files content, which untouched checks
    // for.
    fixture::addRecord(1, {"Blue", "Joni"}, fixture::commentPage({"a note"}));
  }
  bool untouched() const {
    return ws().db[1].fieldCount == 2 && ws().db[1].recordCount == 1 &&
           ws().db[1].fileTitle == " Music     " && !readFileBytes("file2.dat").empty() &&
           !readFileBytes("file2.def").empty() && !readFileBytes("file2.idx").empty() &&
           !readFileBytes("comment2.dat").empty();
  }
};

TEST_F(RemoveBaseTest, AnsweredNoAtEitherQuestionChangesNothing) {
  stages
      .look([] {
        EXPECT_EQ(screenText(34, 6, 7), "WARNING");
        EXPECT_EQ(screenText(20, 10, 33), "  Music      file will be erased ");
        EXPECT_EQ(platform::cellAttr(20, 5), 0x70);
      })
      .keys({std::string("x"), std::string("n")});
  removeBase(1);
  EXPECT_TRUE(untouched());

  // Y at the first question leads to the second one, where N still leaves the base as it was.
  stages.keys({std::string("Y")})
      .look([] { EXPECT_TRUE(test::screenHas("REMOVE BASE?")); })
      .keys({std::string("N")});
  removeBase(1);
  EXPECT_TRUE(untouched());
}

TEST_F(RemoveBaseTest, YesTwiceEmptiesTheFourFilesAndGivesTheDefaultTitle) {
  stages.keys({Key{0, 89}, std::string("y")});  // Shift-F6 stands for Y
  removeBase(1);
  // The files stay in place but are emptied, and the title falls back to the slot's default " File
  // 2    ".
  for (const char* name : {"file2.dat", "file2.def", "file2.idx", "comment2.dat"}) {
    EXPECT_TRUE(platform::fileExists(name)) << name;
    EXPECT_EQ(readFileBytes(name), "") << name;
  }
  EXPECT_EQ(ws().db[1].fileTitle, " File 2    ");
  EXPECT_EQ(ws().db[1].fieldCount, 0);
  EXPECT_EQ(ws().db[1].recordCount, 0);
  EXPECT_EQ(ws().db[1].recordLength, 0);
  EXPECT_FALSE(platform::cursorVisible());
}

TEST_F(RemoveBaseTest, AFailedTruncationEndsThroughTheIoErrorExit) {
  // The injected fault makes truncating file2.idx fail, so removeBase shows cannot_access_disk and
  // leaves through ProgramExit; "YY" answers both questions with one step.
  filora::test::addFileFault({platform::FileOp::Truncate, "file2.idx", platform::kIoAccessDenied});
  std::string seen;
  stages.keys({std::string("YY")}).message(seen);
  EXPECT_THROW(removeBase(1), platform::ProgramExit);
  EXPECT_EQ(seen, "cannot_access_disk");
}

// ---- Set Color ----

TEST_F(BaseCommandTest, SetColorAppliesSchemeFiveAndKeepsIt) {
  writeFileBytes("file10.dat", "1");
  // The bar starts on row 13 of the ten rows from 13 to 22, so four Downs select the fifth scheme
  // and file10.dat is rewritten as "5".
  stages
      .look([] {
        EXPECT_EQ(screenText(31, 10, 10), "Set Colors");
        EXPECT_EQ(screenText(32, 13, 17), "White  on Black  ");
        EXPECT_EQ(screenText(32, 22, 17), "Exit             ");
      })
      .keys({kDown, kDown, kDown, kDown, kEnter});
  setColors();
  EXPECT_EQ(ws().textColor, 14);
  EXPECT_EQ(ws().backColor, 9);
  EXPECT_EQ(ws().labelColor, 15);
  EXPECT_EQ(readFileBytes("file10.dat"), "5");
}

TEST_F(BaseCommandTest, SetColorExitOrEscKeepsColoursAndFile) {
  writeFileBytes("file10.dat", "3");
  // The first pass leaves with Esc; the second uses nine Downs to reach Exit on row 22 and presses
  // Enter. Neither pass applies the stored "3" or rewrites the file, so the colours stay 15 on 0.
  for (Key last : {kEsc, kEnter}) {
    if (last == kEnter) stages.keys({std::vector<KeyStages::Step>(9, kDown)});
    stages.keys({last});
    setColors();
  }
  EXPECT_EQ(ws().textColor, 15);
  EXPECT_EQ(ws().backColor, 0);
  EXPECT_EQ(readFileBytes("file10.dat"), "3");
}

TEST_F(BaseCommandTest, SetColorOnMonochromeOnlySaysSo) {
  // On a monochrome backend, the command only shows its message and never creates file10.dat.
  box.backend().setMonochrome(true);
  std::string seen;
  stages.message(seen);
  setColors();
  EXPECT_EQ(seen, "Only for color system");
  EXPECT_FALSE(platform::fileExists("file10.dat"));
}

}  // namespace
}  // namespace filora
