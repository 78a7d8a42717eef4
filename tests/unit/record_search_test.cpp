// The record loops of the searches, called on a database fixture: every
// record is examined, damaged records stay inside their fields, and each
// file failure takes its own way out.
#include "search/record_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "store/store_file.h"
#include "support/file_model.h"
#include "support/fixtures.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using filora::test::FileFault;
using platform::FileOp;

// Returns the displayed entries of the last search. The display list is 1-based, so slot 0 is
// skipped and displayCount entries follow.
std::vector<uint16_t> found() {
  const Workspace& w = ws();
  return {w.displayList.begin() + 1, w.displayList.begin() + 1 + w.displayCount};
}

// Search field 1: Name, continued by field 2.
void people(const std::vector<std::vector<std::string>>& rows) {
  fixture::define(0, "People", {{"Name", 5, true}, {"same", 5}, {"City", 10}});
  fixture::addRecords(0, rows);
  // One search field, mapped to field 1, so singleField's search field 1 is Name.
  ws().searchFieldCount = 1;
  ws().searchFields[1] = 1;
}

// Opens database 0's data file for reading and runs the single-field search on search field 1. The
// file lives in a scoped object for this call only, so each search opens it anew.
void singleField(const std::string& request) {
  store::ScopedRecordFile data(dataFileName(0), 1);
  store::requireOk(platform::openForReading(data.file));
  searchSingleField(data.file, 0, 1, request);
}

TEST(RecordSearch, ThreeHundredRecordsAreAllExamined) {
  fixture::Sandbox box;
  fixture::define(0, "Numbers", {{"Name", 10, true}, {"City", 10}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 300; ++r) rows.push_back({"r" + std::to_string(r), "c"});
  fixture::addRecords(0, rows);
  ws().searchFieldCount = 1;
  ws().searchFields[1] = 1;
  // "r29" occurs in r29 and in r290 to r299, which gives 11 hits. Record 299 can only be found if
  // the loop reaches the end of the 300 records.
  const std::vector<uint16_t> expected = {29, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299};

  singleField("r29");
  EXPECT_EQ(found(), expected);
  // The test clears displayCount itself between searches, so found() shows only the next search's
  // hits.
  ws().displayCount = 0;
  // The uppercase request gives the same hits, so matching ignores case.
  searchByExpression(0, "R29", false);
  EXPECT_EQ(found(), expected);
  ws().displayCount = 0;
  // "not r290" removes only record 290: 11 − 1 = 10 hits.
  searchByExpression(0, "1 = (r29 and not r290)", true);
  EXPECT_EQ(found(), (std::vector<uint16_t>{29, 291, 292, 293, 294, 295, 296, 297, 298, 299}));
}

TEST(RecordSearch, ALengthByteAboveTheWidthReadsOnlyTheField) {
  fixture::Sandbox box;
  people({{"abc", "", "oslo"}});
  fixture::patchBytes("file1.dat", 0, std::string(1, '\xC8'));  // Name claims 200 characters
  // "oslo" sits only in City. An overlong Name read would take in City's bytes and find a hit, so
  // zero hits shows the read stopped at the field.
  singleField("oslo");
  EXPECT_EQ(ws().displayCount, 0);
  // The claimed length is cut to Name's width of 5.
  EXPECT_EQ(ws().db[0].fieldValues[1].size(), 5u);
  // A request tied to search field 1 also stays inside Name and its continuation.
  searchByExpression(0, "1 = oslo", true);
  EXPECT_EQ(ws().displayCount, 0);
}

TEST(RecordSearch, AnIndexEntryThatIsNoRecordNumberEndsThroughTheIoErrorExit) {
  // Neither 0 nor 1001 is a record number. Each value gets a fresh sandbox, so the first round
  // leaves nothing for the second.
  for (uint16_t entry : {uint16_t{0}, uint16_t{1001}}) {
    fixture::Sandbox box;
    people({{"abc"}});
    ws().db[0].recordIndex[1] = entry;
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { singleField("a"); })) << entry;
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { searchByExpression(0, "a", false); }))
        << entry;
  }
}

TEST(RecordSearch, FailedReadOfTheSearchFieldEndsThroughTheIoErrorExit) {
  fixture::Sandbox box;
  people({{"abc"}});
  // The fault passes 0 reads and strikes the first read of file1.dat, which is the read of the
  // search field.
  filora::test::addFileFault(FileFault{FileOp::Read, "file1.dat", platform::kIoReadError, 0, 1});
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { singleField("zz"); }));
}

TEST(RecordSearch, FailedReadOfAContinuationFieldIsARunTimeError) {
  fixture::Sandbox box;
  people({{"abc", "def"}});
  // The second seek is the one to the continuation field.
  filora::test::addFileFault(FileFault{FileOp::Seek, "file1.dat", platform::kIoReadError, 1, 1});
  // A failing continuation read ends as a run-time error carrying kIoReadError, while a failing
  // search-field read goes through the I/O-error exit.
  EXPECT_TRUE(fixture::endsWithRuntimeError([] { singleField("zz"); }, platform::kIoReadError));
}

TEST(RecordSearch, AnExactFieldReadsNoContinuationField) {
  fixture::Sandbox box;
  people({{"abc", "def"}});
  // exactMatch on field 1 changes how Name is searched.
  ws().db[0].fieldDefs[1].exactMatch = 1;
  // A continuation read would fail; an exact field never makes one.
  filora::test::addFileFault(FileFault{FileOp::Seek, "file1.dat", platform::kIoReadError, 1, 1});
  // "def" is only in the continuation field, so without a continuation read there is no hit, and
  // the armed seek fault never fires.
  singleField("def");
  EXPECT_EQ(ws().displayCount, 0);
  filora::test::clearFileFaults();
  // With the faults cleared, "abc" still matches field 1 itself.
  singleField("abc");
  EXPECT_EQ(found(), (std::vector<uint16_t>{1}));
}

TEST(RecordSearch, FailedCloseAfterAnExpressionSearchIsARunTimeError) {
  fixture::Sandbox box;
  people({{"abc"}});
  filora::test::addFileFault(FileFault{FileOp::Close, "file1.dat", platform::kIoWriteError, 0, 1});
  // The close comes after the search has finished, yet its write-error code still ends the search
  // as a run-time error.
  EXPECT_TRUE(fixture::endsWithRuntimeError([] { searchByExpression(0, "abc", false); },
                                            platform::kIoWriteError));
}

TEST(RecordSearch, ARejectedRequestShowsRequestIllogicalAndExaminesNoRecord) {
  fixture::Sandbox box;
  people({{"abc"}});
  // Any record read would fail.
  filora::test::addFileFault(FileFault{FileOp::Read, "file1.dat", platform::kIoReadError});
  // One Enter is queued for the message that the rejected request shows.
  box.pressEnter();
  // "abc or" has no right operand, so it is rejected. No hits and no ended run show that the armed
  // read fault was never reached.
  searchByExpression(0, "abc or", false);
  EXPECT_EQ(ws().displayCount, 0);
  EXPECT_EQ(box.backend().keysLeft(), 0u);  // the message waited for its Enter
}

}  // namespace
}  // namespace filora
