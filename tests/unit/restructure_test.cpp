/*
 * Tests how a database's data and definition files are rewritten when its fields change:
 * appending, inserting, deleting, lengthening or shortening fields. Each test starts from the same
 * three-record database built in SetUp and checks the rewritten file1.dat byte for byte against
 * stored fields built from text and width. Other tests cover the free-space check, which puts the
 * old layout back in memory and on disk when space is short, and I/O faults that end through the
 * I/O-error exit with the old data kept. The tests also cover how saveDefinition and
 * reloadDefinition write and read file1.def.
 */
#include "define/restructure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "unit/define_test_support.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;
using test::storedField;
using test::writeFileBytes;

// Size of one record in file1.def; the definition holds one such record per field plus one before
// them, so a three-field database has four.
constexpr int64_t kDefRecord = sizeof(FieldDef);

// Name 10, City 6, Zip 4: 23-byte records. Records 1 and 3 are in the index,
// record 2 is a hole whose bytes stay in the file.
class RestructureTest : public testing::Test {
 protected:
  // Database 0 gets three stored records, but only records 3 and 1 are listed in the index, and
  // record 1 has a comment page, so the tests can check that restructuring keeps record numbers
  // and comments as they were.
  void SetUp() override {
    fixture::define(0, "People", {{"Name", 10}, {"City", 6}, {"Zip", 4}});
    fixture::putRecord(0, 1, {"Andersonia", "Oslo", "0150"});
    fixture::putRecord(0, 2, {"Hole", "Bergen", "5003"});
    fixture::putRecord(0, 3, {"Ann", "Rome", "1234"});
    fixture::setIndex(0, {3, 1});
    fixture::putCommentPage(0, 1, fixture::commentPage({"note"}));
  }

  // Stored records built from (text, width) pairs.
  static std::string records(const std::vector<std::vector<std::pair<std::string, int>>>& rows) {
    // Concatenates the stored form of every field, row after row, giving the exact bytes file1.dat
    // should hold for that layout.
    std::string out;
    for (const auto& row : rows)
      for (const auto& [text, width] : row) out += storedField(text, width);
    return out;
  }

  std::string definitionBytes() const { return readFileBytes("file1.def"); }

  fixture::Sandbox box;
};

// Only the name and width are set; the width is narrowed to uint16_t, so the value 300 used later
// passes through unchanged.
FieldDef fieldOfWidth(const char* name, int width) {
  FieldDef f;
  f.setName(name);
  f.width = static_cast<uint16_t>(width);
  return f;
}

// Appends Phone (5) as the wizard leaves it: already in fieldDefs.
void appendPhone(bool& ok) {
  // Three fields are already in the data file, so only field 4, set just below, is new to
  // appendFieldsToData.
  ws().savedFieldCount = 3;
  ws().db[0].fieldDefs[4] = fieldOfWidth("Phone", 5);
  ws().db[0].fieldCount = 4;
  appendFieldsToData(0, ok);
}

// name becomes the test's name suffix; run performs one restructure and reports success through
// its bool.
struct PassCase {
  const char* name;
  std::function<void(bool&)> run;
  std::vector<int> widths;                       // the new layout
  std::vector<std::vector<std::string>> values;  // records 1, 2 (hole), 3
};

class RestructurePass : public RestructureTest, public testing::WithParamInterface<PassCase> {};

// Index and comment bytes are read before the run so that the test can show afterwards that both
// are unchanged.
TEST_P(RestructurePass, RewritesEveryStoredRecordByteForByte) {
  const PassCase& c = GetParam();
  const std::string indexBefore = readFileBytes("file1.idx");
  const std::string commentsBefore = readFileBytes("comment1.dat");
  bool ok = false;
  c.run(ok);
  EXPECT_TRUE(ok);

  std::vector<std::vector<std::pair<std::string, int>>> rows;
  for (const auto& v : c.values) {
    // A case whose value rows and widths differ in length stops here instead of building a wrong
    // expectation.
    ASSERT_EQ(v.size(), c.widths.size());
    rows.emplace_back();
    for (size_t i = 0; i < v.size(); ++i) rows.back().emplace_back(v[i], c.widths[i]);
  }
  EXPECT_EQ(readFileBytes("file1.dat"), records(rows));
  // Record numbers stay valid: index and comment pages are not touched.
  EXPECT_EQ(readFileBytes("file1.idx"), indexBefore);
  EXPECT_EQ(readFileBytes("comment1.dat"), commentsBefore);
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{3, 1}));
  // The rewrite goes through file1.out, which must be gone once the new data has replaced
  // file1.dat.
  EXPECT_FALSE(platform::fileExists("file1.out"));
  // The in-memory record length must follow the new field layout, not the one the data file had
  // before.
  EXPECT_EQ(ws().db[0].recordLength, computeRecordLength(0));
}

// Each list holds one field's values for records 1, 2 and 3 in file order, including the hole,
// because every stored record is rewritten.
const std::vector<std::string> kName = {"Andersonia", "Hole", "Ann"};
const std::vector<std::string> kCity = {"Oslo", "Bergen", "Rome"};
const std::vector<std::string> kZip = {"0150", "5003", "1234"};

// Turns columns into rows; a null column stands for a new, empty field. For example,
// columns({&kName, nullptr}) gives {{"Andersonia", ""}, {"Hole", ""}, {"Ann", ""}}.
std::vector<std::vector<std::string>> columns(
    const std::vector<const std::vector<std::string>*>& cols) {
  std::vector<std::vector<std::string>> rows(3);
  for (const auto* col : cols)
    for (int r = 0; r < 3; ++r) rows[r].push_back(col ? (*col)[r] : "");
  return rows;
}

// Deletion ranges are inclusive: (0, 2, 3) removes City and Zip. An insert at position 1 or 2 puts
// the three-wide Id before that field. Shortening Name to 4 cuts only "Andersonia", to "Ande".
INSTANTIATE_TEST_SUITE_P(
    Restructure, RestructurePass,
    testing::Values(
        PassCase{"AppendGivesEmptyNewFields",
                 appendPhone,
                 {10, 6, 4, 5},
                 columns({&kName, &kCity, &kZip, nullptr})},
        PassCase{"InsertBeforeFirst",
                 [](bool& ok) { insertFieldInData(0, 1, fieldOfWidth("Id", 3), ok); },
                 {3, 10, 6, 4},
                 columns({nullptr, &kName, &kCity, &kZip})},
        PassCase{"InsertInTheMiddle",
                 [](bool& ok) { insertFieldInData(0, 2, fieldOfWidth("Id", 3), ok); },
                 {10, 3, 6, 4},
                 columns({&kName, nullptr, &kCity, &kZip})},
        PassCase{"DeleteFirst",
                 [](bool& ok) { deleteFieldsFromData(0, 1, 1, ok); },
                 {6, 4},
                 columns({&kCity, &kZip})},
        PassCase{"DeleteMiddle",
                 [](bool& ok) { deleteFieldsFromData(0, 2, 2, ok); },
                 {10, 4},
                 columns({&kName, &kZip})},
        PassCase{"DeleteLast",
                 [](bool& ok) { deleteFieldsFromData(0, 3, 3, ok); },
                 {10, 6},
                 columns({&kName, &kCity})},
        PassCase{"DeleteARunOfFields",
                 [](bool& ok) { deleteFieldsFromData(0, 2, 3, ok); },
                 {10},
                 columns({&kName})},
        PassCase{"LengthenKeepsValues",
                 [](bool& ok) { lengthenFieldInData(0, 2, 9, ok); },
                 {10, 9, 4},
                 columns({&kName, &kCity, &kZip})},
        PassCase{"ShortenCutsLongValuesOnly",
                 [](bool& ok) { shortenFieldInData(0, 1, 4, ok); },
                 {4, 6, 4},
                 {{"Ande", "Oslo", "0150"}, {"Hole", "Bergen", "5003"}, {"Ann", "Rome", "1234"}}}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// Offset 16 is record 1's City: the length byte is at 11 and "Oslo" fills 12 to 15, so "xy" lands
// in the filler. After lengthening to 8, the filler moves with the value, two zero bytes are added
// at the end, and Zip shifts to offset 20.
TEST_F(RestructureTest, LengthenedFieldKeepsItsFillerAndGainsZeroBytes) {
  // Filler behind a value is whatever the writer's buffer held; it moves along.
  fixture::patchBytes("file1.dat", 11 + 5, "xy");  // record 1, City filler
  bool ok = false;
  lengthenFieldInData(0, 2, 8, ok);
  ASSERT_TRUE(ok);
  const std::string data = readFileBytes("file1.dat");
  EXPECT_EQ(data.substr(11, 9), std::string("\x04Osloxy\0\0", 9));
  EXPECT_EQ(data.substr(20, 5), storedField("0150", 4));
}

// Bytes 3 to 10 are the filler behind "Bo" in Name. After shortening to 4, the length byte stays 2
// and the first two filler bytes remain.
TEST_F(RestructureTest, ShortenKeepsFillerInsideTheNewWidth) {
  fixture::putRecord(0, 1, {"Bo", "Oslo", "0150"});
  fixture::patchBytes("file1.dat", 3, "zzzzzzzz");  // filler of "Bo"
  bool ok = false;
  shortenFieldInData(0, 1, 4, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(readFileBytes("file1.dat").substr(0, 5), std::string("\x02"
                                                                 "Bozz",
                                                                 5));
}

// The message must appear at column 30 of row 2 with the blink bit, background 1 (0x10) and text
// colour 14. Afterwards the blink bit and foreground of the current attribute (mask 0x8F) must be
// back to plain 14.
TEST_F(RestructureTest, ShowsPleaseWaitBlinkingWhileRewriting) {
  ws().textColor = 14;
  ws().backColor = 1;
  bool ok = false;
  deleteFieldsFromData(0, 2, 2, ok);
  EXPECT_EQ(test::screenText(30, 2, 11), "PLEASE WAIT");
  EXPECT_EQ(platform::cellAttr(30, 2), 0x80 | 0x10 | 14);
  EXPECT_EQ(platform::textAttr() & 0x8F, 14);  // the text colour is back
}

// With an empty index there is nothing to rewrite. The faults on every open and create, together
// with zero free space, prove that no file is touched and no space check is made. Only the record
// length changes, to 11 + 7 + 5 + 6 = 29.
TEST_F(RestructureTest, NoRecordsTouchesNoFileAndShowsNothing) {
  fixture::setIndex(0, {});
  writeFileBytes("file1.dat", "left-over bytes of deleted records");
  ws().savedFieldCount = 3;
  ws().db[0].fieldDefs[4] = fieldOfWidth("Phone", 5);
  ws().db[0].fieldCount = 4;
  // Any open or create would end the test through the I/O-error exit.
  filora::test::addFileFault({platform::FileOp::Open, "", platform::kIoAccessDenied});
  filora::test::addFileFault({platform::FileOp::Create, "", platform::kIoAccessDenied});
  filora::test::setFreeSpaceOverride(0);

  bool ok = false;
  appendFieldsToData(0, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ws().db[0].recordLength, 11 + 7 + 5 + 6);
  EXPECT_EQ(readFileBytes("file1.dat"), "left-over bytes of deleted records");
  EXPECT_FALSE(test::screenHas("PLEASE WAIT"));
}

// Need: new record length x stored records + definition + 6300. Three stored
// records (the hole counts) of 23 + 6 bytes after appending Phone, and a
// definition of five records.
constexpr int64_t kAppendNeed = 29 * 3 + 5 * kDefRecord + kFreeSpaceReserve;

// kAppendNeed is 87 bytes of data (29 × 3), five definition records (one before the four fields)
// and the reserve; at exactly that amount the append goes ahead.
TEST_F(RestructureTest, FreeSpaceExactlyTheNeedRuns) {
  filora::test::setFreeSpaceOverride(kAppendNeed);
  bool ok = false;
  appendPhone(ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(readFileBytes("file1.dat").size(), 87u);
}

// One byte short of the need: the message appears, Phone leaves memory, the record length returns
// to 23, and both files match their earlier bytes.
TEST_F(RestructureTest, OneByteTooLittleRestoresTheOldLayoutEverywhere) {
  const std::string dataBefore = readFileBytes("file1.dat");
  const std::string defBefore = definitionBytes();
  filora::test::setFreeSpaceOverride(kAppendNeed - 1);
  std::string seen;
  test::KeyStages stages(box.backend());
  stages.message(seen);

  bool ok = true;
  appendPhone(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen, "Full Disk: data restored");
  EXPECT_EQ(ws().db[0].fieldCount, 3);  // Phone is gone from memory
  EXPECT_EQ(ws().db[0].recordLength, 23);
  EXPECT_EQ(readFileBytes("file1.dat"), dataBefore);
  EXPECT_EQ(definitionBytes(), defBefore);
  EXPECT_FALSE(platform::fileExists("file1.out"));
}

// Shortening checks space before it touches fieldDefs. On failure the definition is reloaded from
// disk, so the unsaved searchField change is lost and Name keeps width 10.
TEST_F(RestructureTest, FullDiskBeforeAFieldChangeLeavesDefinitionAsOnDisk) {
  // The caller has not changed fieldDefs yet; memory matches the file again.
  ws().db[0].fieldDefs[2].searchField = 1;  // an unsaved change is dropped by the reload
  filora::test::setFreeSpaceOverride(0);
  std::string seen;
  test::KeyStages stages(box.backend());
  stages.message(seen);
  bool ok = true;
  shortenFieldInData(0, 1, 4, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen, "Full Disk: data restored");
  EXPECT_EQ(ws().db[0].fieldDefs[2].searchField, 0);
  EXPECT_EQ(ws().db[0].fieldDefs[1].width, 10);
  EXPECT_EQ(readFileBytes("file1.dat").substr(0, 11), storedField("Andersonia", 10));
}

// A stale file1.out of 500 'J' bytes must not leak into the result; the new data holds only the
// two kept fields of each record.
TEST_F(RestructureTest, LeftOverTemporaryFileIsReplacedNotRead) {
  writeFileBytes("file1.out", std::string(500, 'J'));
  bool ok = false;
  deleteFieldsFromData(0, 3, 3, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(readFileBytes("file1.dat"), records({{{"Andersonia", 10}, {"Oslo", 6}},
                                                 {{"Hole", 10}, {"Bergen", 6}},
                                                 {{"Ann", 10}, {"Rome", 6}}}));
  EXPECT_FALSE(platform::fileExists("file1.out"));
}

// A write fault on the temporary file ends through the I/O-error exit; file1.dat keeps its old
// bytes and file1.out is removed.
TEST_F(RestructureTest, FailedWriteKeepsTheOldDataAndLeavesNoTemporaryFile) {
  const std::string before = readFileBytes("file1.dat");
  filora::test::addFileFault({platform::FileOp::Write, "file1.out", platform::kIoWriteError});
  bool ok = false;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { deleteFieldsFromData(0, 2, 2, ok); }));
  EXPECT_EQ(readFileBytes("file1.dat"), before);
  EXPECT_FALSE(platform::fileExists("file1.out"));
}

// The temporary file is complete but cannot be renamed, so file1.dat must still hold the old
// layout.
TEST_F(RestructureTest, FailedRenameKeepsTheOldData) {
  const std::string before = readFileBytes("file1.dat");
  filora::test::addFileFault({platform::FileOp::Rename, "file1.out", platform::kIoAccessDenied});
  bool ok = false;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { lengthenFieldInData(0, 1, 12, ok); }));
  EXPECT_EQ(readFileBytes("file1.dat"), before);
}

// Three bytes written at 69 (3 × 23) add a partial fourth record. The length is not a whole number
// of records, so the pass ends through the I/O-error exit without changing anything.
TEST_F(RestructureTest, PartialLastRecordEndsThroughIoErrorExit) {
  fixture::patchBytes("file1.dat", 3 * 23, "abc");
  const std::string before = readFileBytes("file1.dat");
  bool ok = false;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { deleteFieldsFromData(0, 1, 1, ok); }));
  EXPECT_EQ(readFileBytes("file1.dat"), before);
  EXPECT_FALSE(platform::fileExists("file1.out"));
}

// Stored records are 51 + 22 × 84 = 1899 bytes, and lengthening field 1 from 50 to 60 makes them
// 1909.
TEST_F(RestructureTest, ThousandLargeRecordsMoveInBlocksNotRecordByRecord) {
  // 23 fields, about 1900 bytes a record, 1000 records.
  std::vector<fixture::FieldSpec> fields;
  for (int i = 1; i <= 23; ++i) fields.push_back({"F" + std::to_string(i), i == 1 ? 50 : 83});
  fixture::define(0, "Big", fields);
  std::string data;
  for (int r = 1; r <= 1000; ++r)
    data += fixture::recordBytes(0, {"key" + std::to_string(r), "v" + std::to_string(r)});
  writeFileBytes("file1.dat", data);
  std::vector<uint16_t> all;
  for (int r = 1; r <= 1000; ++r) all.push_back(static_cast<uint16_t>(r));
  fixture::setIndex(0, all);
  // More than 200 reads or writes fails the pass: record-by-record or
  // byte-by-byte transfers would need thousands.
  filora::test::addFileFault({platform::FileOp::Write, "file1.out", platform::kIoWriteError, 200});
  filora::test::addFileFault({platform::FileOp::Read, "file1.dat", platform::kIoReadError, 200});

  bool ok = false;
  lengthenFieldInData(0, 1, 60, ok);
  ASSERT_TRUE(ok);
  const std::string out = readFileBytes("file1.dat");
  // Each record grows by exactly the 10 added bytes of field 1.
  const size_t newLength = data.size() / 1000 + 10;
  ASSERT_EQ(out.size(), newLength * 1000);
  // Record 1000 is the last one; field 1 is now 61 bytes stored, and field 2 follows it unchanged
  // at 84.
  EXPECT_EQ(out.substr(999 * newLength, 61), storedField("key1000", 60));
  EXPECT_EQ(out.substr(999 * newLength + 61, 84), storedField("v1000", 83));
}

// A data file can hold no more than records 1..1000: a sparse file of 2 GB
// (bytes far past record 1000) is rewritten as its first 1000 records, and the
// free space asked for is that of 1000 records, not of the file's size.
TEST_F(RestructureTest, HugeSparseDataFileKeepsRecordsOneToThousandOnly) {
  // Extends file1.dat to 2 GiB without writing data; the bytes past the three written records read
  // back as zeros.
  ASSERT_EQ(::truncate("file1.dat", int64_t{2} << 30), 0);
  constexpr int64_t kNewLength = 23 + 2;  // City lengthened from 6 to 8
  // The need is 1000 records of 25 bytes, four definition records and the reserve. Record count is
  // capped at 1000, not taken from the file size.
  const int64_t need = kNewLength * 1000 + 4 * kDefRecord + kFreeSpaceReserve;
  // The first pass fails and restores the old layout, so the second pass starts from the same
  // file.
  for (const int64_t room : {need - 1, need}) {
    SCOPED_TRACE(room);
    filora::test::setFreeSpaceOverride(room);
    std::string seen;
    test::KeyStages stages(box.backend());
    stages.message(seen);
    bool ok = false;
    lengthenFieldInData(0, 2, 8, ok);
    EXPECT_EQ(ok, room == need);
    if (!ok) {
      EXPECT_EQ(seen, "Full Disk: data restored");
      continue;
    }
    const std::string out = readFileBytes("file1.dat");
    ASSERT_EQ(static_cast<int64_t>(out.size()), kNewLength * 1000);
    EXPECT_EQ(out.substr(0, 2 * kNewLength),
              records({{{"Andersonia", 10}, {"Oslo", 8}, {"0150", 4}},
                       {{"Hole", 10}, {"Bergen", 8}, {"5003", 4}}}));
    // Offsets from record 4 onwards held only zeros, so those records come out as zeros at the new
    // length too; record 3 is not checked.
    EXPECT_EQ(out.substr(3 * kNewLength), std::string(997 * kNewLength, '\0'));
  }
}

// ---- The definition file ----

TEST_F(RestructureTest, SaveDefinitionWritesTitleAndFieldsWhole) {
  // Record 0 plus fieldCount field records are written, so cutting the count to 2 drops Zip. Each
  // record must equal the raw in-memory FieldDef bytes.
  ws().db[0].fieldDefs[2].setName("Town");
  ws().db[0].fieldCount = 2;  // the third record goes
  saveDefinition(0);
  const std::string def = definitionBytes();
  ASSERT_EQ(def.size(), 3u * kDefRecord);
  for (int i = 0; i <= 2; ++i)
    EXPECT_EQ(def.substr(i * kDefRecord, kDefRecord),
              std::string(reinterpret_cast<const char*>(&ws().db[0].fieldDefs[i]), kDefRecord));
  EXPECT_FALSE(platform::fileExists("file1.def.new"));
}

// Below the reserve nothing is written and the definition is reloaded, so the name is back to
// "Name". At exactly the reserve the change is saved; the name text begins one byte into field
// record 1.
TEST_F(RestructureTest, SaveDefinitionNeedsTheReserve) {
  const std::string before = definitionBytes();
  ws().db[0].fieldDefs[1].setName("Changed");
  filora::test::setFreeSpaceOverride(kFreeSpaceReserve - 1);
  std::string seen;
  test::KeyStages stages(box.backend());
  stages.message(seen);
  saveDefinition(0);
  EXPECT_EQ(seen, "Full Disk: data restored");
  EXPECT_EQ(definitionBytes(), before);
  EXPECT_EQ(ws().db[0].fieldDefs[1].name(), "Name");

  filora::test::setFreeSpaceOverride(kFreeSpaceReserve);
  ws().db[0].fieldDefs[1].setName("Changed");
  saveDefinition(0);
  EXPECT_EQ(definitionBytes().substr(kDefRecord + 1, 7), "Changed");
}

// The fault applies to writes on any file; the old definition must survive whole and no
// file1.def.new may remain.
TEST_F(RestructureTest, FailedDefinitionWriteLeavesTheOldFileWhole) {
  const std::string before = definitionBytes();
  ws().db[0].fieldDefs[1].setName("Changed");
  filora::test::addFileFault({platform::FileOp::Write, "", platform::kIoWriteError});
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { saveDefinition(0); }));
  EXPECT_EQ(definitionBytes(), before);
  EXPECT_FALSE(platform::fileExists("file1.def.new"));
}

// 4 good records plus 30 odd ones make 34. Only 24 are read: the record before the fields and 23
// fields. Width 300 is cut to 255 and exactMatch 2 becomes 0, while fileTitle and recordLength in
// memory stay as they were.
TEST_F(RestructureTest, ReloadReadsAtMost24RecordsAndRepairsThem) {
  std::string def = definitionBytes();
  FieldDef odd = fieldOfWidth("Odd", 300);
  odd.exactMatch = 2;
  for (int i = 0; i < 30; ++i) def += std::string(reinterpret_cast<const char*>(&odd), kDefRecord);
  writeFileBytes("file1.def", def);
  ws().db[0].fileTitle = "kept";
  ws().db[0].recordLength = 99;

  reloadDefinition(0);
  EXPECT_EQ(ws().db[0].fieldCount, 23);
  EXPECT_EQ(ws().db[0].fieldDefs[2].name(), "City");
  EXPECT_EQ(ws().db[0].fieldDefs[23].width, 255);
  EXPECT_EQ(ws().db[0].fieldDefs[23].exactMatch, 0);
  EXPECT_EQ(ws().db[0].fileTitle, "kept");
  EXPECT_EQ(ws().db[0].recordLength, 99);

  // An empty definition file leaves no fields.
  writeFileBytes("file1.def", "");
  reloadDefinition(0);
  EXPECT_EQ(ws().db[0].fieldCount, 0);
}

}  // namespace
}  // namespace filora
