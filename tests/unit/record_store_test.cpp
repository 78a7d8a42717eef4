/*
 * Tests the record store on database 0 inside a sandbox: saving records from the form (adding,
 * editing, reusing freed numbers), deleting, loading, reading the data file ahead, and rewriting
 * the index file. In the StoreTest layout each record takes 38 bytes in file1.dat, with record
 * number n at byte (n−1)×38 and its comment page at slot n of comment1.dat. Positions are 1-based
 * places in the in-memory index (recordIndex, recordCount entries), which maps a position to a
 * record number. entries() reads that index and fixture::readIndex reads file1.idx, so a test can
 * tell what was only changed in memory from what was written. Fault cases arm a FileFault on one
 * file and operation, then expect either the I/O-error exit or a run-time error carrying the
 * fault's code.
 */
#include "store/record_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "store/store_file.h"
#include "support/file_model.h"
#include "support/fixtures.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;
using test::writeFileBytes;

// A database of three fields, 20 + 10 + 5 wide: 38-byte records.
class StoreTest : public testing::Test {
 protected:
  // SetUp runs after the box member has been constructed, so the definition is made with the
  // Sandbox already in place.
  void SetUp() override { fixture::define(0, "People", {{"Name", 20}, {"City", 10}, {"Zip", 5}}); }

  // The record on the form: field texts and a comment page.
  void onForm(const std::vector<std::string>& fields, const CommentPage& page = {}) {
    // Fields past the given list are set to empty, so values from an earlier onForm don't leak
    // into the next save. Field numbers are 1-based, so slot 0 is left alone.
    for (int i = 1; i <= 3; ++i)
      ws().db[0].fieldValues[i] = i <= static_cast<int>(fields.size()) ? fields[i - 1] : "";
    // The default argument CommentPage{} stores an empty page.
    ws().commentBuffer = page;
  }

  // Adds the record on the form as the entry form does: pos = recordCount.
  int add(const std::vector<std::string>& fields, const CommentPage& page = {}) {
    onForm(fields, page);
    int pos = ws().db[0].recordCount;
    // Mode 0 is the add. pos is passed by reference, and the value returned is the one saveRecord
    // left in it.
    saveRecord(0, 0, pos);
    return pos;
  }

  // The in-memory index as a vector. Compare it with fixture::readIndex to see what reached
  // file1.idx.
  std::vector<uint16_t> entries() const { return fixture::indexInMemory(0); }

  fixture::Sandbox box;
};

// ---- Adding ----

TEST_F(StoreTest, AddToEmptyDataFileStoresRecordOneWithPageZero) {
  const CommentPage oldPage = fixture::commentPage({"old page 0"});
  const CommentPage otherPage = fixture::commentPage({"page 1 stays"});
  fixture::putCommentPage(0, 1, oldPage);
  // Slots 1 and 2 already hold pages, so the test can show that the first add overwrites slot 1
  // and leaves slot 2.
  fixture::putCommentPage(0, 2, otherPage);
  const CommentPage page = fixture::commentPage({"first line"}, {"second screen"});

  EXPECT_EQ(add({"Smith", "Oslo", "0150"}, page), 1);

  EXPECT_EQ(ws().db[0].recordCount, 1);
  EXPECT_EQ(entries(), std::vector<uint16_t>{1});
  EXPECT_EQ(fixture::readIndex(0), std::vector<uint16_t>{1});
  EXPECT_EQ(readFileBytes("file1.dat"), fixture::recordBytes(0, {"Smith", "Oslo", "0150"}));
  EXPECT_EQ(readFileBytes("comment1.dat"),
            fixture::pageBytes(page) + fixture::pageBytes(otherPage));
}

TEST_F(StoreTest, EmptyDataFileStartsOverAsRecordOneWhateverTheMode) {
  // The index still names records, but the data file was emptied.
  fixture::setIndex(0, {4, 2});
  for (int mode : {1, 2}) {
    writeFileBytes("file1.dat", "");
    // The index is set again each round because the round before left it as {1}.
    fixture::setIndex(0, {4, 2});
    onForm({"Edited"});
    // Position 2 would name record 2 in the old index. The empty data file overrides that, and pos
    // comes back as 1.
    int pos = 2;
    saveRecord(0, mode, pos);
    EXPECT_EQ(pos, 1) << "mode " << mode;
    EXPECT_EQ(entries(), std::vector<uint16_t>{1}) << "mode " << mode;
    EXPECT_EQ(fixture::readIndex(0), std::vector<uint16_t>{1}) << "mode " << mode;
    EXPECT_EQ(readFileBytes("file1.dat"), fixture::recordBytes(0, {"Edited"}));
  }
}

TEST_F(StoreTest, SeveralAddsStoreExactBytesAndAppendToIndexInMemoryOnly) {
  EXPECT_EQ(add({"Smith", "Oslo", "0150"}), 1);
  EXPECT_EQ(add({"Jones", "", "9"}), 2);
  // A text longer than its field is stored cut to the width.
  EXPECT_EQ(add({"Nakamura-Fitzgerald-Smythe", "Trondheim", "123456"}), 3);

  // Per field: length byte, text, zero filler up to the width.
  auto field = [](std::string_view text, size_t width) {
    // The length byte holds the stored length: 20 for the cut name, not the 26 characters given.
    std::string out(1, static_cast<char>(text.size()));
    out += text;
    // Pads with zeros to the width plus the length byte. For example "Oslo" in City gives 1 + 4 +
    // 6 zeros = 11 bytes.
    out.resize(width + 1, '\0');
    return out;
  };
  // Three records of 38 bytes each, 114 bytes in all.
  const std::string expected = field("Smith", 20) + field("Oslo", 10) + field("0150", 5) +
                               field("Jones", 20) + field("", 10) + field("9", 5) +
                               field("Nakamura-Fitzgerald-", 20) + field("Trondheim", 10) +
                               field("12345", 5);
  EXPECT_EQ(readFileBytes("file1.dat"), expected);
  EXPECT_EQ(entries(), (std::vector<uint16_t>{1, 2, 3}));
  // Only the first add (into the empty file) writes the index file; after
  // the others the key sort does it.
  EXPECT_EQ(fixture::readIndex(0), std::vector<uint16_t>{1});
  // Each add writes its record's page, even an empty one, so the comment file holds three pages.
  EXPECT_EQ(readFileBytes("comment1.dat").size(), 3 * sizeof(CommentPage));
}

TEST_F(StoreTest, AddReusesLowestFreeNumberAndItsCommentPage) {
  // Five adds give numbers 1 to 5 at positions 1 to 5.
  for (int k = 1; k <= 5; ++k)
    add({"Name" + std::to_string(k)}, fixture::commentPage({"page " + std::to_string(k)}));
  deleteRecord(0, 3);  // record number 3
  ASSERT_EQ(entries(), (std::vector<uint16_t>{1, 2, 4, 5}));
  const std::string before = readFileBytes("file1.dat");

  const CommentPage page = fixture::commentPage({"new"});
  // The new entry goes at position 5, the end of the four-entry index, but takes number 3, the
  // lowest number not in the index.
  EXPECT_EQ(add({"Newcomer", "Bergen"}, page), 5);

  EXPECT_EQ(entries(), (std::vector<uint16_t>{1, 2, 4, 5, 3}));
  std::string expected = before;
  // Number 3 lives at byte 2×38 = 76, so only those 38 bytes change.
  expected.replace(2 * 38, 38, fixture::recordBytes(0, {"Newcomer", "Bergen"}));
  EXPECT_EQ(readFileBytes("file1.dat"), expected);
  EXPECT_EQ(fixture::commentPageBytes(0, 3), fixture::pageBytes(page));
  // Page 4 is unchanged, so the page write went to slot 3 only.
  EXPECT_EQ(fixture::commentPageBytes(0, 4), fixture::pageBytes(fixture::commentPage({"page 4"})));
}

TEST_F(StoreTest, EditRewritesInPlaceKeepingNumberAndPage) {
  fixture::addRecords(0, {{"Ann"}, {"Bob"}, {"Cy"}});
  // Index order 3,1,2 puts record number 1 at position 2.
  fixture::setIndex(0, {3, 1, 2});
  const std::string before = readFileBytes("file1.dat");
  const CommentPage page = fixture::commentPage({"about Ann"});

  onForm({"Anne", "Rome"}, page);
  int pos = 2;  // record number 1
  // Mode 2 rewrites bytes 0 to 37 and comment page 1, the places of record number 1, while pos and
  // the index order stay as they were.
  saveRecord(0, 2, pos);

  EXPECT_EQ(pos, 2);
  EXPECT_EQ(entries(), (std::vector<uint16_t>{3, 1, 2}));
  std::string expected = before;
  expected.replace(0, 38, fixture::recordBytes(0, {"Anne", "Rome"}));
  EXPECT_EQ(readFileBytes("file1.dat"), expected);
  EXPECT_EQ(fixture::commentPageBytes(0, 1), fixture::pageBytes(page));
}

TEST_F(StoreTest, ModeThreeOrMoreDoesNothing) {
  fixture::addRecords(0, {{"Ann"}});
  const std::string data = readFileBytes("file1.dat");
  onForm({"Changed"});
  int pos = 1;
  // Mode 3 leaves the data file, the index and pos as they were.
  saveRecord(0, 3, pos);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(readFileBytes("file1.dat"), data);
  EXPECT_EQ(entries(), std::vector<uint16_t>{1});
}

TEST_F(StoreTest, MissingCommentFileIsCreatedOnStore) {
  fixture::addRecords(0, {{"Ann"}});
  // With comment1.dat gone, the add must create it, then write "hello" at slot 2, the new record's
  // number.
  std::remove("comment1.dat");
  add({"Bob"}, fixture::commentPage({"hello"}));
  EXPECT_EQ(fixture::commentPageBytes(0, 2), fixture::pageBytes(fixture::commentPage({"hello"})));
}

TEST_F(StoreTest, MissingDataFileOnStoreEndsThroughIoErrorExit) {
  std::remove("file1.dat");
  onForm({"Ann"});
  int pos = 0;
  // A missing data file makes the save end through the I/O-error exit, while a missing comment
  // file is created, as the test above shows.
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { saveRecord(0, 0, pos); }));
}

// The store was committed before the comment page failed: the next start
// finishes it, page included.
TEST_F(StoreTest, FailedCommentWriteIsFinishedAtTheNextStart) {
  fixture::addRecords(0, {{"Ann"}});
  filora::test::addFileFault({platform::FileOp::Write, "comment1.dat", platform::kIoWriteError});
  onForm({"Bob"}, fixture::commentPage({"call"}));
  int pos = 1;
  // The in-memory index already holds number 2 when the exit happens, because the record was
  // committed before the page write failed.
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { saveRecord(0, 0, pos); }));
  EXPECT_EQ(entries(), (std::vector<uint16_t>{1, 2}));
  // The journal left behind is what lets recoverInterruptedChanges finish the store.
  EXPECT_TRUE(platform::fileExists("file1.jnl"));
  filora::test::clearFileFaults();
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  // substr(38) skips record 1, so this checks record 2 at its place.
  EXPECT_EQ(readFileBytes("file1.dat").substr(38), fixture::recordBytes(0, {"Bob"}));
  EXPECT_EQ(fixture::commentPageBytes(0, 2), fixture::pageBytes(fixture::commentPage({"call"})));
  EXPECT_FALSE(platform::fileExists("file1.jnl"));
}

// ---- Free numbers ----

struct FreeNumberCase {
  // In-memory entries from position 1. recordCount is set to their count.
  std::vector<uint16_t> index;
  // The number firstFreeRecordNumber must return.
  int expected;
};

class StoreFirstFree : public testing::TestWithParam<FreeNumberCase> {
 protected:
  fixture::Sandbox box;
};

TEST_P(StoreFirstFree, IsLowestNumberNotInIndex) {
  const FreeNumberCase& c = GetParam();
  ws().db[0].recordCount = static_cast<int16_t>(c.index.size());
  // The index is 1-based, so the entries start at begin()+1.
  std::copy(c.index.begin(), c.index.end(), ws().db[0].recordIndex.begin() + 1);
  ws().db[0].recordIndex[c.index.size() + 1] = 1;  // past recordCount: not in use
  EXPECT_EQ(firstFreeRecordNumber(0), c.expected);
}

// Returns n down to 1, so a full index in reverse order must still yield n+1.
std::vector<uint16_t> numbersUpTo(int n) {
  std::vector<uint16_t> v;
  for (int r = n; r >= 1; --r) v.push_back(static_cast<uint16_t>(r));
  return v;
}

// {3,2}→1 and {3,1}→2 show that the gap is found in any order. {0,1001,65535,1}→2 shows that
// entries which are no record number fill no gap. 999 numbers give 1000.
INSTANTIATE_TEST_SUITE_P(Table, StoreFirstFree,
                         testing::Values(FreeNumberCase{{}, 1}, FreeNumberCase{{1, 2, 3}, 4},
                                         FreeNumberCase{{3, 2}, 1}, FreeNumberCase{{3, 1}, 2},
                                         FreeNumberCase{{5, 1, 2, 3, 4}, 6},
                                         FreeNumberCase{{0, 1001, 65535, 1}, 2},
                                         FreeNumberCase{numbersUpTo(999), 1000}));

// ---- Deleting ----

TEST_F(StoreTest, DeleteOnlyRecordEmptiesDataAndIndexButNotComments) {
  add({"Ann"}, fixture::commentPage({"keep me"}));
  const std::string comments = readFileBytes("comment1.dat");

  // Deleting the last record empties file1.dat and file1.idx, yet the comment page stays byte for
  // byte.
  deleteRecord(0, 1);

  EXPECT_EQ(ws().db[0].recordCount, 0);
  EXPECT_EQ(readFileBytes("file1.dat"), "");
  EXPECT_EQ(readFileBytes("file1.idx"), "");
  EXPECT_EQ(readFileBytes("comment1.dat"), comments);
}

class StoreDeleteFrom300 : public testing::TestWithParam<int> {
 protected:
  fixture::Sandbox box;
};

TEST_P(StoreDeleteFrom300, FollowingEntriesMoveForward) {
  const int pos = GetParam();
  fixture::define(0, "Many", {{"Key", 4}});
  std::vector<uint16_t> index;
  // Entries run from 300 down to 1, so position p holds number 301−p. For example, position 150
  // holds 151.
  for (int p = 1; p <= 300; ++p) index.push_back(static_cast<uint16_t>(301 - p));
  fixture::setIndex(0, index);
  // Record number p gets the text of p, so every record's bytes differ.
  for (int p = 1; p <= 300; ++p) fixture::putRecord(0, p, {std::to_string(p)});
  const std::string data = readFileBytes("file1.dat");

  deleteRecord(0, pos);

  std::vector<uint16_t> expected = index;
  // The vector is 0-based, so position pos is element pos−1. Erasing it moves every later entry
  // one place forward, in memory and in file1.idx alike.
  expected.erase(expected.begin() + (pos - 1));
  EXPECT_EQ(ws().db[0].recordCount, 299);
  EXPECT_EQ(fixture::indexInMemory(0), expected);
  EXPECT_EQ(fixture::readIndex(0), expected);
  EXPECT_EQ(readFileBytes("file1.dat"), data);  // the record's bytes stay
}

// The first position, a middle one, and the last two.
INSTANTIATE_TEST_SUITE_P(Positions, StoreDeleteFrom300, testing::Values(1, 150, 299, 300));

// ---- Loading ----

TEST_F(StoreTest, LoadReadsFieldsAndCommentPage) {
  const CommentPage page = fixture::commentPage({"line one"}, {"", "screen two"});
  fixture::addRecord(0, {"Ann", "Oslo", "0150"});
  fixture::addRecord(0, {"Bob", "", "7"}, page);
  // Index {2,1} puts Bob, record 2, at position 1.
  fixture::setIndex(0, {2, 1});
  // A stale value in City must be replaced by Bob's empty City, so every field is overwritten,
  // empty ones too.
  ws().db[0].fieldValues[2] = "stale";

  loadRecord(0, 1);

  EXPECT_EQ(ws().db[0].fieldValues[1], "Bob");
  EXPECT_EQ(ws().db[0].fieldValues[2], "");
  EXPECT_EQ(ws().db[0].fieldValues[3], "7");
  EXPECT_EQ(fixture::pageBytes(ws().commentBuffer), fixture::pageBytes(page));
}

struct LengthCase {
  uint8_t lengthByte;  // written over both fields' length bytes
  std::string field1, field2;
};

class StoreLoadLength : public testing::TestWithParam<LengthCase> {
 protected:
  fixture::Sandbox box;
};

TEST_P(StoreLoadLength, LengthByteIsCutToTheFieldWidth) {
  // Fields of 5 and 8: a length byte over 5 must not take field 2's bytes,
  // nor one over 8 bytes past the record.
  const LengthCase& c = GetParam();
  // Code takes bytes 0 to 5 and Word bytes 6 to 14, length bytes included: a 15-byte record.
  fixture::define(0, "Short", {{"Code", 5}, {"Word", 8}});
  fixture::addRecord(0, {"ABCDE", "tail"});
  const std::string length(1, static_cast<char>(c.lengthByte));
  // The same length byte goes over Code's length byte at 0 and Word's at 6.
  fixture::patchBytes("file1.dat", 0, length);
  fixture::patchBytes("file1.dat", 6, length);

  loadRecord(0, 1);

  EXPECT_EQ(ws().db[0].fieldValues[1], c.field1);
  EXPECT_EQ(ws().db[0].fieldValues[2], c.field2);
}

// The zero filler that follows "tail" inside Word's 8-byte width.
const std::string kZeros(4, '\0');

// 3 reads three characters of each field. 6 gives all of Code (cut to 5) and six bytes of Word,
// "tail" plus 2 zeros. 9 and 255 are cut to 8: "tail" plus 4 zeros.
INSTANTIATE_TEST_SUITE_P(Table, StoreLoadLength,
                         testing::Values(LengthCase{3, "ABC", "tai"},
                                         LengthCase{6, "ABCDE", "tail" + kZeros.substr(2)},
                                         LengthCase{9, "ABCDE", "tail" + kZeros},
                                         LengthCase{255, "ABCDE", "tail" + kZeros}));

// A data file copied without its comment file: the pages it lacks, or holds
// only in part, read as empty pages, and storing the record writes its page.
TEST_F(StoreTest, CommentPageBeyondTheEndReadsEmptyAndStoringWritesIt) {
  const CommentPage page1 = fixture::commentPage({"page one"});
  fixture::addRecords(0, {{"Ann"}, {"Bob"}, {"Cy"}});
  // Record 2's page begins after one page, so at 0 bytes and at one page it is missing, and at one
  // page plus 100 it is present only in part.
  for (const size_t commentBytes : {size_t{0}, sizeof(CommentPage), sizeof(CommentPage) + 100}) {
    SCOPED_TRACE(commentBytes);
    std::string comments = fixture::pageBytes(page1);
    // Padding with 'x' makes the partial page non-zero bytes, which must still read as an empty
    // page.
    comments.resize(commentBytes, 'x');
    writeFileBytes("comment1.dat", comments);
    // A leftover page in the buffer shows that the load replaces it rather than keeping it.
    ws().commentBuffer = fixture::commentPage({"left over from another record"});

    loadRecord(0, 2);

    EXPECT_EQ(ws().db[0].fieldValues[1], "Bob");
    EXPECT_EQ(fixture::pageBytes(ws().commentBuffer), fixture::pageBytes(CommentPage{}));
  }
  const CommentPage page3 = fixture::commentPage({"page three"});
  onForm({"Cy"}, page3);
  int pos = 3;
  // Mode 1 stores record 3. The file then ends at exactly three pages, with page 1 unchanged.
  saveRecord(0, 1, pos);
  EXPECT_EQ(readFileBytes("comment1.dat").size(), 3 * sizeof(CommentPage));
  EXPECT_EQ(fixture::commentPageBytes(0, 3), fixture::pageBytes(page3));
  EXPECT_EQ(fixture::commentPageBytes(0, 1), fixture::pageBytes(page1));
}

TEST_F(StoreTest, LoadBeyondEndOfDataFileEndsThroughIoErrorExit) {
  fixture::addRecords(0, {{"Ann"}, {"Bob"}});
  fixture::setIndex(0, {1, 2, 3});  // record 3 was never stored
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { loadRecord(0, 3); }));
}

// A pass over most records reads the data file ahead in one read; a record
// it does not hold whole (the file ends in it) is read on its own, and
// fails as it would have. Both ways give the same fields.
TEST_F(StoreTest, RecordsReadAheadAreTheRecordsReadOneByOne) {
  fixture::addRecords(0, {{"Ann", "Oslo", "0150"}, {"Bob", "Rome", "00100"}, {"Cy", "", "9"}});
  std::string bytes = readFileBytes("file1.dat");
  // Dropping one byte leaves 113 of 114 bytes, so record 3 is not whole.
  writeFileBytes("file1.dat", bytes.substr(0, bytes.size() - 1));  // record 3 cut short
  store::ScopedRecordFile data("file1.dat", 1);
  ASSERT_EQ(platform::openForReading(data.file), platform::kIoOk);

  std::vector<uint8_t> ahead;
  ASSERT_EQ(readDataFileAhead(data.file, 0, 1, ahead), platform::kIoOk);
  EXPECT_TRUE(ahead.empty());  // 38 of 113 bytes: not worth it
  // Asked for 3 records, the read-ahead holds the whole 113-byte file.
  ASSERT_EQ(readDataFileAhead(data.file, 0, 3, ahead), platform::kIoOk);
  EXPECT_EQ(ahead.size(), bytes.size() - 1);
  for (int r : {1, 2}) {
    ASSERT_EQ(tryReadRecordFields(data.file, 0, r), platform::kIoOk);
    const std::vector<std::string> alone(ws().db[0].fieldValues.begin() + 1,
                                         ws().db[0].fieldValues.begin() + 4);
    // Clearing fieldValues makes the read from the buffer fill every field itself.
    ws().db[0].fieldValues = {};
    ASSERT_EQ(tryReadRecordFields(data.file, 0, r, ahead), platform::kIoOk);
    EXPECT_EQ(std::vector<std::string>(ws().db[0].fieldValues.begin() + 1,
                                       ws().db[0].fieldValues.begin() + 4),
              alone);
  }
  // The last record read from the buffer was record 2.
  EXPECT_EQ(ws().db[0].fieldValues[1], "Bob");
  EXPECT_EQ(tryReadRecordFields(data.file, 0, 3, ahead), platform::kIoReadError);
  // A number beyond the records fails with the same read-error code.
  EXPECT_EQ(tryReadRecordFields(data.file, 0, 1001, ahead), platform::kIoReadError);
}

TEST_F(StoreTest, LoadWithMissingDataFileCreatesItAndEndsThroughIoErrorExit) {
  fixture::addRecords(0, {{"Ann"}});
  std::remove("file1.dat");
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { loadRecord(0, 1); }));
  // The missing file exists afterwards, even though the load still failed.
  EXPECT_TRUE(platform::fileExists("file1.dat"));
}

TEST_F(StoreTest, IndexEntryThatIsNoRecordNumberEndsThroughIoErrorExit) {
  // 0, 1001 and 65535 are not record numbers. The full index holds 1000 entries (see below).
  for (uint16_t bad : {uint16_t{0}, uint16_t{1001}, uint16_t{65535}}) {
    fixture::setIndex(0, {bad});
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { loadRecord(0, 1); })) << bad;
    onForm({"Ann"});
    // A one-record data file is restored each round. After the failed save it must still be 38
    // bytes long.
    writeFileBytes("file1.dat", fixture::recordBytes(0, {"x"}));
    int pos = 1;
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { saveRecord(0, 1, pos); })) << bad;
    EXPECT_EQ(readFileBytes("file1.dat").size(), 38u) << "nothing written far away";
  }
}

// ---- The index file ----

TEST_F(StoreTest, IndexFileHoldsEntriesLittleEndianAndNoTemporaryRemains) {
  fixture::setIndex(0, {});
  // With recordCount 3 and the entries set by hand, writeIndexFile writes just these three, two
  // bytes each, low byte first.
  ws().db[0].recordCount = 3;
  ws().db[0].recordIndex[1] = 258;
  ws().db[0].recordIndex[2] = 1;
  ws().db[0].recordIndex[3] = 1000;
  writeIndexFile(0);
  EXPECT_EQ(readFileBytes("file1.idx"), std::string("\x02\x01\x01\x00\xE8\x03", 6));
  EXPECT_FALSE(platform::fileExists("file1.idx.tmp"));
}

TEST_F(StoreTest, FullIndexWritesItsThousandEntriesOverALongerFile) {
  // Start-up keeps the first 1000 entries of a longer file; rewriting then
  // leaves exactly those.
  std::vector<uint16_t> stored;
  // k % 1000 + 1 gives 2 to 1000, then 1, then 2 to 201: 1200 entries.
  for (int k = 1; k <= 1200; ++k) stored.push_back(static_cast<uint16_t>(k % 1000 + 1));
  fixture::setIndex(0, stored);
  // Only the first 1000 entries are loaded into memory.
  ASSERT_EQ(ws().db[0].recordCount, 1000);

  writeIndexFile(0);

  EXPECT_EQ(fixture::readIndex(0), std::vector<uint16_t>(stored.begin(), stored.begin() + 1000));
}

struct IndexFault {
  // The test name, used by the name generator below.
  std::string name;
  // The operation faulted on file1.idx.new.
  platform::FileOp op;
  // How many of those operations pass before the fault strikes.
  int skip;
  bool runtimeError;  // else the I/O-error exit
};

class StoreIndexFault : public testing::TestWithParam<IndexFault> {
 protected:
  fixture::Sandbox box;
};

TEST_P(StoreIndexFault, OldIndexFileStaysWhole) {
  const IndexFault& f = GetParam();
  fixture::define(0, "Keys", {{"Key", 4}});
  fixture::setIndex(0, {1, 2, 3, 4});
  // Swapping entries 1 and 4 makes the new index differ from the file, so any partial write would
  // show.
  ws().db[0].recordIndex[1] = 4;
  ws().db[0].recordIndex[4] = 1;
  filora::test::addFileFault({f.op, "file1.idx.new", platform::kIoWriteError, f.skip});

  if (f.runtimeError)
    EXPECT_TRUE(fixture::endsWithRuntimeError([] { writeIndexFile(0); }, platform::kIoWriteError));
  else
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { writeIndexFile(0); }));

  // Whichever step fails, file1.idx keeps its old order and the .new file is removed.
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_FALSE(platform::fileExists("file1.idx.new"));
}

// The new index is written aside in one write, synced and renamed over.
INSTANTIATE_TEST_SUITE_P(Table, StoreIndexFault,
                         testing::Values(IndexFault{"EntryWrite", platform::FileOp::Write, 0, true},
                                         IndexFault{"Sync", platform::FileOp::Sync, 0, false},
                                         IndexFault{"Create", platform::FileOp::Create, 0, false},
                                         IndexFault{"Close", platform::FileOp::Close, 0, false},
                                         IndexFault{"Rename", platform::FileOp::Rename, 0, false}),
                         [](const testing::TestParamInfo<IndexFault>& info) {
                           // Each case is named by its name field.
                           return info.param.name;
                         });

TEST_F(StoreTest, DeleteWhoseIndexWriteFailsKeepsOldIndexFile) {
  fixture::addRecords(0, {{"Ann"}, {"Bob"}, {"Cy"}});
  filora::test::addFileFault({platform::FileOp::Write, "file1.idx.new", platform::kIoWriteError});
  // Deleting rewrites the index, so a failed entry write there gives the same run-time error, and
  // file1.idx keeps 1,2,3.
  EXPECT_TRUE(fixture::endsWithRuntimeError([] { deleteRecord(0, 1); }, platform::kIoWriteError));
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 2, 3}));
}

}  // namespace
}  // namespace filora
