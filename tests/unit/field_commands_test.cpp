/*
 * Tests the field-definition commands (renaming, inserting, lengthening, shortening and deleting
 * fields) against a sandboxed database in slot 0. Each test defines fields through the fixture and
 * queues keys and screen checks on a KeyStages object bound to the sandbox backend. Only then does
 * it call the command with slot 0, which consumes those stages. Results are read back from
 * ws().db[0], from file1.def as fixed-size FieldDef records, from file1.dat as stored fields, and
 * from the index. A parameterised suite covers deleting fields together with their "same"
 * continuation lines, and a last test checks linesTaken directly.
 */
#include "define/field_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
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
using test::storedField;

// Keys are a character code and a scan code; an extended key such as kDown has 0 as its character.
const Key kEnter{13, 0}, kEsc{27, 0}, kDown{0, 80};

// Fixture fields stand one to a row from row 4, values from column 19.
class FieldCommandTest : public testing::Test {
 protected:
  // Every test uses slot 0 with the file title "People", which the Titles screen shows in its
  // "File:" line.
  void define(const std::vector<fixture::FieldSpec>& fields) {
    fixture::define(0, "People", fields);
  }
  // Field numbers count from 1, as the loops up to fieldCount show.
  const FieldDef& field(int i) const { return ws().db[0].fieldDefs[i]; }
  std::string defBytes() const { return readFileBytes("file1.def"); }
  // file1.def holds one FieldDef-sized record per field after a leading record, and each record
  // starts with a length byte followed by the name; with i = 2 the name is read from
  // 2*sizeof(FieldDef)+1 for def[2*sizeof(FieldDef)] bytes.
  std::string defName(int i) const {
    const std::string def = defBytes();
    const size_t at = static_cast<size_t>(i) * sizeof(FieldDef);
    // A file too short to hold record i gives "<missing>" instead of reading past its end.
    if (def.size() < at + sizeof(FieldDef)) return "<missing>";
    // The length byte is read as uint8_t so that a length above 127 does not turn negative when
    // passed to substr.
    return def.substr(at + 1, static_cast<uint8_t>(def[at]));
  }
  // Any write of the definition file ends the test through the I/O-error exit.
  void forbidDefinitionWrite() {
    filora::test::addFileFault({platform::FileOp::Create, "", platform::kIoAccessDenied});
  }
  std::vector<int> labelRows() const {
    std::vector<int> rows;
    for (int i = 1; i <= ws().db[0].fieldCount; ++i) rows.push_back(field(i).labelRow);
    return rows;
  }

  // box is declared before stages because stages is built from box.backend() and members are
  // constructed in declaration order.
  fixture::Sandbox box;
  KeyStages stages{box.backend()};
};

// ---- Titles ----

TEST_F(FieldCommandTest, TitlesListsNoContinuationAndRefusesExactSame) {
  // The chooser lists only Name and City, skipping the "same" field, so kDown plus Enter picks
  // City and puts Exit on row 5.
  define({{"Name", 10}, {"same", 10}, {"City", 8}});
  std::string refusal;
  stages
      .look([] {
        EXPECT_EQ(screenText(37, 1, 40), "Filora!        TITLE CHANGE    (F1=Help)");
        EXPECT_EQ(screenText(1, 7, 17), "File:  People    ");
        EXPECT_EQ(screenText(34, 3, 16), "Name            ");
        EXPECT_EQ(screenText(34, 4, 16), "City            ");
        EXPECT_EQ(screenText(34, 5, 16), " Exit           ");
      })
      .keys({kDown, kEnter})
      .look([] { EXPECT_EQ(screenText(1, 10, 19), "old title: City    "); })
      .keys({std::string(" same "), kEnter})
      .message(refusal)
      .keys({std::string("Same"), kEnter})
      .look([] { EXPECT_EQ(screenText(1, 10, 4), "    "); })  // the chooser again
      .keys({kEsc});
  // " same " is refused with the blanks trimmed from the message, while "Same" passes because the
  // comparison is exact, so field 3 changes and field 2 keeps "same".
  renameField(0);
  EXPECT_EQ(refusal, "cannot change to \"same\"");
  EXPECT_EQ(field(3).name(), "Same");
  EXPECT_EQ(defName(3), "Same");
  EXPECT_EQ(defName(2), "same");
}

TEST_F(FieldCommandTest, TitlesKeepsTheBarAndWritesOnlyWhenANameChanged) {
  // After a rename the bar stays on the renamed item, so one kDown reaches City and a second
  // reaches Zip; attribute 112 is the bar's highlight.
  define({{"Name", 10}, {"City", 8}, {"Zip", 4}});
  // Two renames, then a third field left with Esc: the file is written.
  stages.keys({kEnter, std::string("Surname"), kEnter})
      .keys({kDown, kEnter, std::string("Town "), kEnter})
      .look([] { EXPECT_EQ(platform::cellAttr(34, 4), 112); })  // bar stayed on City
      .keys({kDown, kEnter, kEsc})
      .keys({kEsc});
  renameField(0);
  EXPECT_EQ(defName(1), "Surname");
  EXPECT_EQ(defName(2), "Town ");  // stored as typed, blank included
  EXPECT_EQ(defName(3), "Zip");
}

TEST_F(FieldCommandTest, TitlesWithoutAChangeLeavesTheDefinitionFile) {
  define({{"Name", 10}, {"City", 8}});
  // Esc on Name and an all-blank answer for City both count as no change, so any write of
  // file1.def would end the test.
  forbidDefinitionWrite();
  stages.keys({kEnter, kEsc}).keys({kDown, kEnter, std::string("   "), kEnter}).keys({kEsc});
  renameField(0);
  EXPECT_EQ(field(1).name(), "Name");
  EXPECT_EQ(field(2).name(), "City");
}

// ---- Insert Field ----

TEST_F(FieldCommandTest, InsertMovesLaterFieldsDownByTheNewFieldsLines) {
  // kDown selects City, and the new field goes in before it, becoming field 2.
  define({{"Name", 10}, {"City", 8}, {"Zip", 4}});
  fixture::addRecords(0, {{"Smith", "Oslo", "0150"}, {"Brown", "Rome", "1234"}});
  // Phone on the row below its label takes 2 lines.
  stages.keys({kDown, kEnter})
      .look([] {
        EXPECT_EQ(screenText(20, 2, 46), "Filora!       INSERT FIELD         (F1 = Help)");
      })
      .keys({std::string("Phone"), kEnter, std::string("12"), kEnter, std::string("N"),
             std::string("Y")});
  // "N" puts Phone's value on the row below its label (row 6, column 1) and "Y" sets searchField
  // to 1; later fields move down by Phone's 2 lines, so City goes from label row 5 to 7 and Zip
  // from 6 to 8.
  insertField(0);

  ASSERT_EQ(ws().db[0].fieldCount, 4);
  EXPECT_EQ(field(2).name(), "Phone");
  EXPECT_EQ(field(2).width, 12);
  EXPECT_EQ(field(2).labelRow, 5);
  EXPECT_EQ(field(2).valueRow, 6);
  EXPECT_EQ(field(2).valueColumn, 1);
  EXPECT_EQ(field(2).searchField, 1);
  EXPECT_EQ(labelRows(), (std::vector<int>{4, 5, 7, 8}));
  EXPECT_EQ(field(3).valueRow, 7);
  // Each field is stored as width + 1 bytes: 11 for Name, 13 for Phone, 9 for City and 5 for Zip.
  EXPECT_EQ(ws().db[0].recordLength, 11 + 13 + 9 + 5);
  // Existing records are rewritten with an empty Phone value between Name and City.
  EXPECT_EQ(readFileBytes("file1.dat"), storedField("Smith", 10) + storedField("", 12) +
                                            storedField("Oslo", 8) + storedField("0150", 4) +
                                            storedField("Brown", 10) + storedField("", 12) +
                                            storedField("Rome", 8) + storedField("1234", 4));
  EXPECT_EQ(defName(2), "Phone");
  // Four fields plus the leading record make 5 FieldDef records.
  EXPECT_EQ(defBytes().size(), 5 * sizeof(FieldDef));
}

TEST_F(FieldCommandTest, InsertBeforeFirstOrSecondRefusesSame) {
  define({{"Name", 10}, {"City", 8}});
  forbidDefinitionWrite();
  // No field stands before field 1 for "same" to continue, so the name is refused; the upper-case
  // "SAME" is refused too and the name is asked again.
  stages.keys({kEnter})
      .look([] { EXPECT_EQ(screenText(23, 8, 28), "Cannot use \"same\" in field 1"); })
      .keys({std::string("SAME"), kEnter})
      .look([] { EXPECT_EQ(screenText(11, 9, 12), "Field Name: "); })  // asked again
      .keys({kEsc});
  insertField(0);
  EXPECT_EQ(ws().db[0].fieldCount, 2);
}

TEST_F(FieldCommandTest, InsertedContinuationCopiesTheFieldBeforeIt) {
  // Inserting before Zip (two kDowns) with the name "same" asks nothing more, and the new field
  // takes City's width 30 and searchField 1 on the single row 6.
  define({{"Name", 10}, {"City", 30, true}, {"Zip", 4}});
  // No width, placement or search question follows the name.
  stages.keys({kDown, kDown, kEnter, std::string("same"), kEnter});
  insertField(0);
  ASSERT_EQ(ws().db[0].fieldCount, 4);
  EXPECT_EQ(field(3).name(), "same");
  EXPECT_EQ(field(3).width, 30);
  EXPECT_EQ(field(3).searchField, 1);
  EXPECT_EQ(field(3).labelRow, 6);
  EXPECT_EQ(labelRows(), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(FieldCommandTest, InsertIntoTwentyLinesSaysNoSpace) {
  std::vector<fixture::FieldSpec> fields;
  // Nineteen one-line fields fill rows 4 to 22.
  for (int i = 1; i <= 19; ++i) fields.push_back({"F" + std::to_string(i), 10});
  define(fields);  // last value on row 22: 20 lines used
  forbidDefinitionWrite();
  std::string refusal;
  stages
      .keys({kEnter, std::string("New"), kEnter, std::string("5"), kEnter, std::string("Y"),
             std::string("N")})
      .message(refusal);
  insertField(0);
  EXPECT_EQ(refusal, "No space in Record");
  EXPECT_EQ(ws().db[0].fieldCount, 19);
}

// ---- Longer Field ----

TEST_F(FieldCommandTest, LongerRefusesA255WideField) {
  // A width of 255 is refused at once, before any length is asked.
  define({{"Name", 10}, {"Memo", 255, false, false, 0, 1, 6}});
  forbidDefinitionWrite();
  std::string refusal;
  stages.keys({kDown, kEnter}).message(refusal);
  lengthenField(0);
  EXPECT_EQ(refusal, "Field already 255 chars.");
}

TEST_F(FieldCommandTest, LongerAsksAgainForBadAnswersAndLeavesOnSmallOnes) {
  define({{"Name", 10}, {"City", 20}});
  forbidDefinitionWrite();
  // Each pass rejects 256 (above the range) and "x1" (not a number), then gives an empty answer,
  // the old width or a smaller one, and none of these changes the width or writes the file.
  for (const char* answer : {"", "20", "5"}) {
    stages.keys({kDown, kEnter})
        .look([] {
          // City's value starts at column 19, so 19 + 20 - 1 = 38 is its last column, and the
          // lowest new length offered is the current 20.
          EXPECT_EQ(screenText(1, 10, 14), "old length: 20");
          EXPECT_EQ(screenText(1, 11, 29), "old length ends at column: 38");
          EXPECT_EQ(screenText(1, 12, 29), "Enter new length: (20 to 255)");
        })
        .keys({std::string("256"), kEnter})
        .look([] { EXPECT_EQ(screenText(1, 12, 18), "Enter new length: "); })
        .keys({std::string("x1"), kEnter, std::string(answer), kEnter});
    lengthenField(0);
    EXPECT_EQ(field(2).width, 20) << answer;
  }
}

TEST_F(FieldCommandTest, LongerNeedsAFreeLineWhenTheValuePassesColumn80) {
  // City ends at column 80; one more character needs a line.
  std::vector<fixture::FieldSpec> fields = {{"Name", 10}, {"City", 62}};
  for (int i = 3; i <= 20; ++i) fields.push_back({"F" + std::to_string(i), 10});
  define(fields);  // 21 lines used
  std::string refusal;
  stages.keys({kDown, kEnter})
      .look([] { EXPECT_EQ(screenText(1, 11, 29), "old length ends at column: 80"); })
      .keys({std::string("63"), kEnter})
      .message(refusal);
  // With no free line the command refuses, and the width stays 62.
  lengthenField(0);
  EXPECT_EQ(refusal, "Record too large");
  EXPECT_EQ(field(2).width, 62);

  // One line free: it grows and the fields below move down one row.
  ws().db[0].fieldCount = 19;
  fixture::addRecord(0, {"Smith", "Oslo"});
  stages.keys({kDown, kEnter, std::string("63"), kEnter});
  lengthenField(0);
  EXPECT_EQ(field(2).width, 63);
  // Field 3 moves from row 6 to 7 and field 19 from row 22 to 23.
  EXPECT_EQ(field(3).labelRow, 7);
  EXPECT_EQ(field(19).valueRow, 23);
  // Name's stored 11 bytes come first, so City's 63-wide value is read from offset 11 for 64
  // bytes.
  EXPECT_EQ(readFileBytes("file1.dat").substr(11, 64), storedField("Oslo", 63));
}

// ---- Shorter Field ----

TEST_F(FieldCommandTest, ShorterRefusesAOneCharField) {
  define({{"Name", 10}, {"Flag", 1}});
  forbidDefinitionWrite();
  std::string refusal;
  stages.keys({kDown, kEnter}).message(refusal);
  // A one-character field cannot be shortened, so no length is asked.
  shortenField(0);
  EXPECT_EQ(refusal, "Field only has 1 char.");
}

TEST_F(FieldCommandTest, ShorterAnsweredNoChangesNothing) {
  define({{"Name", 10}, {"City", 20}});
  forbidDefinitionWrite();
  stages.keys({kDown, kEnter})
      .look([] { EXPECT_EQ(screenText(1, 12, 27), "Enter new length: (1 to 19)"); })
      .keys({std::string("4"), kEnter})
      .look([] { EXPECT_TRUE(test::screenHas("Make Field Shorter?")); })
      .keys({std::string("n")});
  shortenField(0);
  EXPECT_EQ(field(2).width, 20);
}

TEST_F(FieldCommandTest, ShorterFirstFieldCutsValuesAndKeepsTheIndexOrder) {
  define({{"Name", 10}, {"City", 8}});
  // The index lists record 1 (Zebra) before record 2 (Andersonia), which is not in Name order.
  fixture::addRecords(0, {{"Zebra", "Oslo"}, {"Andersonia", "Rome"}});  // index 1, 2: unsorted
  stages.keys({kEnter, std::string("4"), kEnter, std::string("Y")});
  // Values are cut to the new width ("Zebr", "Ande"), and the index keeps its {1, 2} order instead
  // of being sorted again.
  shortenField(0);
  EXPECT_EQ(field(1).width, 4);
  EXPECT_EQ(readFileBytes("file1.dat"), storedField("Zebr", 4) + storedField("Oslo", 8) +
                                            storedField("Ande", 4) + storedField("Rome", 8));
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 2}));
  // The new record length is 5 for the 4-wide Name plus 9 for the 8-wide City.
  EXPECT_EQ(ws().db[0].recordLength, 5 + 9);
}

TEST_F(FieldCommandTest, ShorterAcrossALineMovesLaterFieldsUp) {
  // A 100-wide value beside its label takes 2 lines; 40 wide takes 1.
  define({{"Name", 10}, {"Memo", 100}, {"Zip", 4, false, false, 7, 19, 7}});
  stages.keys({kDown, kEnter, std::string("40"), kEnter, std::string("y")});
  shortenField(0);
  EXPECT_EQ(field(2).width, 40);
  EXPECT_EQ(field(3).labelRow, 6);
  EXPECT_EQ(field(3).valueRow, 6);
}

// ---- Delete Field ----

TEST_F(FieldCommandTest, DeleteFirstFieldResortsTheIndexByTheNewKey) {
  define({{"Name", 10}, {"City", 8}, {"Zip", 4}});
  fixture::addRecords(0, {{"Ann", "Rome", "1"}, {"Bob", "Berlin", "2"}, {"Cy", "Oslo", "3"}});
  // Enter picks Name, field 1, so City becomes the first field.
  stages.keys({kEnter})
      .look([] { EXPECT_TRUE(test::screenHas("DELETE FIELD?")); })
      .keys({std::string("y")});
  deleteField(0);
  ASSERT_EQ(ws().db[0].fieldCount, 2);
  EXPECT_EQ(field(1).name(), "City");
  EXPECT_EQ(labelRows(), (std::vector<int>{4, 5}));
  // The index is sorted by City: Berlin (record 2), Oslo (3), Rome (1).
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{2, 3, 1}));
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{2, 3, 1}));
  EXPECT_EQ(defName(1), "City");
  EXPECT_EQ(defBytes().size(), 3 * sizeof(FieldDef));
}

TEST_F(FieldCommandTest, DeleteMovesOnlyTheFieldsBelowByItsLines) {
  // Memo sits on two rows (label 5, value 6): 2 lines.
  define({{"Name", 10}, {"Memo", 30, false, false, 5, 1, 6}, {"Zip", 4, false, false, 7, 19, 7}});
  stages.keys({kDown, kEnter, std::string("Y")});
  deleteField(0);
  ASSERT_EQ(ws().db[0].fieldCount, 2);
  EXPECT_EQ(field(2).name(), "Zip");
  // Zip moves up by Memo's 2 lines, from row 7 to row 5.
  EXPECT_EQ(field(2).labelRow, 5);
  EXPECT_EQ(field(2).valueRow, 5);

  // The last field: nothing moves.
  stages.keys({kDown, kEnter, std::string("Y")});
  deleteField(0);
  EXPECT_EQ(labelRows(), (std::vector<int>{4}));
}

TEST_F(FieldCommandTest, DeleteAfterFullDiskKeepsTheField) {
  define({{"Name", 10}, {"City", 8}});
  fixture::addRecord(0, {"Ann", "Rome"});
  // With free space held at 100, the rewrite of the data cannot go ahead, so the field and the
  // data file stay as they were.
  filora::test::setFreeSpaceOverride(100);
  std::string seen;
  stages.keys({kDown, kEnter, std::string("Y")}).message(seen);
  deleteField(0);
  EXPECT_EQ(seen, "Full Disk: data restored");
  EXPECT_EQ(ws().db[0].fieldCount, 2);
  EXPECT_EQ(field(2).name(), "City");
  EXPECT_EQ(readFileBytes("file1.dat"), storedField("Ann", 10) + storedField("Rome", 8));
}

// A field goes with its continuation lines, in one pass over the data; no
// field becomes the continuation of another.
struct DeleteRunCase {
  const char* name;
  std::vector<fixture::FieldSpec> fields;
  // One record's values, one per field in order; the test stores this record twice.
  std::vector<std::string> record;
  // The 1-based number of the field picked in the chooser.
  int chosen;
  std::vector<std::string> namesAfter;
  std::vector<int> rowsAfter;
  std::vector<std::pair<std::string, int>> storedAfter;  // value, width
};

class DeleteFieldRun : public FieldCommandTest,
                       public testing::WithParamInterface<DeleteRunCase> {};

TEST_P(DeleteFieldRun, TakesTheContinuationLinesAlong) {
  const DeleteRunCase& c = GetParam();
  define(c.fields);
  fixture::addRecords(0, {c.record, c.record});
  filora::test::addFileFault({platform::FileOp::Create, "file1.out", platform::kIoWriteError, 1});
  // For chosen = 3 the keys are two kDowns, then Enter, then "Y" to confirm.
  std::vector<KeyStages::Step> keys(static_cast<size_t>(c.chosen - 1), kDown);
  keys.push_back(kEnter);
  keys.push_back(std::string("Y"));
  stages.keys(keys);
  deleteField(0);

  std::vector<std::string> names;
  for (int i = 1; i <= ws().db[0].fieldCount; ++i) names.push_back(field(i).name());
  EXPECT_EQ(names, c.namesAfter);
  EXPECT_EQ(labelRows(), c.rowsAfter);
  for (int i = 1; i <= ws().db[0].fieldCount; ++i) {
    EXPECT_EQ(defName(i), c.namesAfter[static_cast<size_t>(i) - 1]);
    // In every case the surviving fields have their value on their label row.
    EXPECT_EQ(field(i).valueRow, field(i).labelRow) << i;
  }
  // The leading record plus one record per remaining field.
  EXPECT_EQ(defBytes().size(), (c.namesAfter.size() + 1) * sizeof(FieldDef));
  std::string record;
  for (const auto& [value, width] : c.storedAfter) record += storedField(value, width);
  // Both records are rewritten alike; for "Dune" and "SF" each is 21 + 9 = 30 bytes, which is also
  // the record length.
  EXPECT_EQ(readFileBytes("file1.dat"), record + record);
  EXPECT_EQ(ws().db[0].recordLength, static_cast<int>(record.size()));
}

// Publisher is followed by one "same" line in kOneLine and by two in kTwoLines.
const std::vector<fixture::FieldSpec> kOneLine = {
    {"Title", 20}, {"Publisher", 10}, {"same", 10}, {"Genre", 8}};
const std::vector<fixture::FieldSpec> kTwoLines = {
    {"Title", 20}, {"Publisher", 10}, {"same", 10}, {"same", 10}, {"Genre", 8}};

INSTANTIATE_TEST_SUITE_P(
    Delete, DeleteFieldRun,
    testing::Values(DeleteRunCase{"OneContinuationLine",
                                  kOneLine,
                                  {"Dune", "Books", "Ltd", "SF"},
                                  2,
                                  {"Title", "Genre"},
                                  {4, 5},
                                  {{"Dune", 20}, {"SF", 8}}},
                    DeleteRunCase{"TwoContinuationLines",
                                  kTwoLines,
                                  {"Dune", "Books", "Ltd", "Oslo", "SF"},
                                  2,
                                  {"Title", "Genre"},
                                  {4, 5},
                                  {{"Dune", 20}, {"SF", 8}}},
                    // A continuation line chosen alone: the line after it stays a line of
                    // the same field.
                    DeleteRunCase{"OneOfTwoContinuationLines",
                                  kTwoLines,
                                  {"Dune", "Books", "Ltd", "Oslo", "SF"},
                                  3,
                                  {"Title", "Publisher", "same", "Genre"},
                                  {4, 5, 6, 7},
                                  {{"Dune", 20}, {"Books", 10}, {"Oslo", 10}, {"SF", 8}}},
                    // A field renamed "Same" by Titles continues field 1 all the same.
                    DeleteRunCase{"FirstFieldWithItsLine",
                                  {{"Title", 20}, {"Same", 20}, {"Year", 4}},
                                  {"Dune", "Messiah", "1965"},
                                  1,
                                  {"Year"},
                                  {4},
                                  {{"1965", 4}}},
                    // Nothing could stay as field 1: the command changes nothing.
                    DeleteRunCase{"KeyFieldContinuedByEveryOtherField",
                                  {{"Title", 20}, {"Same", 20}},
                                  {"Dune", "Messiah"},
                                  1,
                                  {"Title", "Same"},
                                  {4, 5},
                                  {{"Dune", 20}, {"Messiah", 20}}}),
    [](const testing::TestParamInfo<DeleteRunCase>& info) { return info.param.name; });

TEST_F(FieldCommandTest, ExitOrEscLeavesEveryCommandWithoutChange) {
  define({{"Name", 10}, {"City", 8}});
  forbidDefinitionWrite();
  const std::string before = defBytes();
  // With two fields the chooser shows Exit as its third item; each command is run once choosing
  // Exit and once with Esc, and must leave the count and file1.def unchanged.
  for (auto command : {insertField, lengthenField, shortenField, deleteField}) {
    stages.keys({kDown, kDown, kEnter});  // the Exit item
    command(0);
    stages.keys({kEsc});
    command(0);
  }
  EXPECT_EQ(ws().db[0].fieldCount, 2);
  EXPECT_EQ(defBytes(), before);
}

TEST(FieldLines, TwoRowFieldsCountTheirLabelRow) {
  struct Case {
    int width, labelRow, valueColumn, valueRow;
    const char* name;
    int lines;
  };
  // A value beside its label takes ceil((valueColumn - 1 + width) / 80) lines, and a value on
  // another row adds its label row unless the field is named "same". For example, 255 wide from
  // column 1 takes 4 value lines plus 1 label line, 5 in all; "same" 255 wide from column 19 ends
  // at 273 and takes 4.
  for (const Case& c :
       {Case{10, 4, 19, 4, "A", 1}, Case{62, 4, 19, 4, "A", 1}, Case{63, 4, 19, 4, "A", 2},
        Case{80, 4, 1, 5, "A", 2}, Case{81, 4, 1, 5, "A", 3}, Case{255, 4, 1, 5, "A", 5},
        Case{81, 4, 1, 7, "same", 2}, Case{255, 4, 19, 4, "same", 4}}) {
    FieldDef f;
    f.setName(c.name);
    f.width = static_cast<uint16_t>(c.width);
    f.labelRow = static_cast<uint8_t>(c.labelRow);
    f.valueColumn = static_cast<uint8_t>(c.valueColumn);
    f.valueRow = static_cast<uint8_t>(c.valueRow);
    EXPECT_EQ(linesTaken(f), c.lines) << c.width << " " << c.name;
  }
}

}  // namespace
}  // namespace filora
