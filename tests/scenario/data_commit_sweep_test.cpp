// filora-data import cut short at each file operation in turn: the process
// ends right after operation N (a crash), the writes that were not synced
// are lost in any combination (a power cut), or operation N fails (ENOSPC,
// EIO). After recovery the files must hold the state before the import or
// the state after it, by value; a failure is reported with exit code 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/files.h"
#include "store/commit.h"
#include "support/data_run.h"
#include "support/database_state.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "support/sweep.h"

namespace filora::test {
namespace {

struct ImportCase {
  const char* name;
  void (*prepare)();
  std::string input;
};

void PrintTo(const ImportCase& c, std::ostream* os) {
  *os << c.name;
}

// Five records with a hole at number 3 and comment pages: the rows fill the
// hole first and the index is re-sorted.
void withRecords() {
  fixture::define(0, "People", {{"Name", 10}, {"City", 8}});
  fixture::addRecords(
      0, {{"Moss", "Lima"}, {"Alba", "Rome"}, {"Gone", "Kyiv"}, {"10", "Oslo"}, {"Ruiz", "Bern"}});
  fixture::putCommentPage(0, 3, fixture::commentPage({"stale page of a deleted record"}));
  fixture::setIndex(0, {4, 2, 1, 5});
  writeFileBytes("file10.dat", "");
}

// A slot without records: the data file is empty and starts over.
void emptySlot() {
  fixture::define(0, "People", {{"Name", 10}, {"City", 8}});
  writeFileBytes("file10.dat", "");
}

const ImportCase kCases[] = {
    {"IntoRecordsWithAHole", withRecords,
     "Name,City,comments 1,comments 2\r\nBeck,Oslo,\"one\ntwo\",\r\n3,Quito,,p2\r\nAaron,,,\r\n"},
    {"IntoAnEmptySlot", emptySlot, "Name,City\r\nZed,Lima\r\nAmy,Rome\r\n"},
};

struct Reference {
  DatabaseState before, after;
  int64_t changingOps = 0;
  std::vector<filora::test::FileOpRecord> trace;
};

DatabaseState stateNow() {
  std::string problem;
  const auto s = readDatabaseState(problem);
  EXPECT_TRUE(s) << problem;
  return s ? *s : DatabaseState{};
}

Reference reference(const ImportCase& c) {
  Reference ref;
  fixture::Sandbox box;
  c.prepare();
  ref.before = stateNow();
  filora::test::startFileOpTrace();
  const DataRun r = runData({"import", "1"}, c.input);
  ref.changingOps = filora::test::changingFileOps();
  ref.trace = filora::test::fileOpTrace();
  filora::test::clearFileFaults();
  EXPECT_EQ(r.code, 0) << r.err;
  ref.after = stateNow();
  EXPECT_NE(ref.before, ref.after) << c.name << " changed nothing";
  return ref;
}

void report(const ImportCase& c, const std::string& what) {
  std::printf("[ sweep    ] Import%-16s %s\n", c.name, what.c_str());
}

class DataImportSweep : public testing::TestWithParam<ImportCase> {};

TEST_P(DataImportSweep, CrashAndPowerCutAtEveryChangingOperationLeaveOldOrNew) {
  const ImportCase& c = GetParam();
  const Reference ref = reference(c);
  ASSERT_GT(ref.changingOps, 0);
  int powerCutStates = 0;
  for (int64_t point = 1; point <= ref.changingOps; ++point) {
    fixture::Sandbox box;
    c.prepare();
    filora::test::startFileOpTrace();
    filora::test::startDurabilityModel();
    filora::test::crashAfterChangingOp(point);
    bool crashed = false;
    try {
      runData({"import", "1"}, c.input);
    } catch (const filora::test::SimulatedCrash&) {
      crashed = true;
    }
    ASSERT_TRUE(crashed) << "no crash at operation " << point;
    const std::vector<filora::test::DirectoryState> powerCuts = filora::test::powerCutStates(16);
    filora::test::clearFileFaults();
    ASSERT_TRUE(recoversOldOrNew(ref.before, ref.after)) << c.name << ", killed after " << point;
    for (size_t i = 0; i < powerCuts.size(); ++i) {
      replaceDirectory(powerCuts[i]);
      ASSERT_TRUE(recoversOldOrNew(ref.before, ref.after))
          << c.name << ", power cut after operation " << point << ", state " << i;
      ++powerCutStates;
    }
  }
  report(c, std::to_string(ref.changingOps) + " crash points, " + std::to_string(powerCutStates) +
                " power-cut states");
}

// Once the import has ended, a power cut keeps what it imported, and no
// journal comes back.
TEST_P(DataImportSweep, PowerCutAfterTheImportKeepsTheNewState) {
  const ImportCase& c = GetParam();
  const Reference ref = reference(c);
  fixture::Sandbox box;
  c.prepare();
  filora::test::startDurabilityModel();
  const DataRun r = runData({"import", "1"}, c.input);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<filora::test::DirectoryState> powerCuts = filora::test::powerCutStates(16);
  filora::test::clearFileFaults();
  ASSERT_TRUE(everyPowerCutKeeps(powerCuts, ref.after)) << c.name << ", power cut after it";
}

TEST_P(DataImportSweep, FailureOfEveryOperationEndsWithCode1AndLeavesOldOrNew) {
  const ImportCase& c = GetParam();
  const Reference ref = reference(c);
  int failures = 0;
  const std::vector<int64_t> chosen = operationsToFail(ref.trace);
  for (int64_t op : chosen) {
    std::vector<int> errors = {EIO};
    if (changesDisk(ref.trace[static_cast<size_t>(op - 1)].op)) errors.push_back(ENOSPC);
    for (int err : errors) {
      fixture::Sandbox box;
      c.prepare();
      filora::test::startFileOpTrace();
      filora::test::failOperation(op, err);
      const DataRun r = runData({"import", "1"}, c.input);
      filora::test::clearFileFaults();
      const std::string where = std::string(c.name) + ", operation " + std::to_string(op) + " (" +
                                ref.trace[static_cast<size_t>(op - 1)].name + ") failing with " +
                                std::strerror(err);
      // A failure after the commit point leaves the change to recovery; the
      // program says so but cannot tell success.
      ASSERT_EQ(r.code, 1) << where << ": " << r.err;
      ASSERT_EQ(r.err.rfind("filora-data: ", 0), 0u) << where << ": " << r.err;
      ASSERT_EQ(r.out, "") << where;
      ASSERT_TRUE(recoversOldOrNew(ref.before, ref.after)) << where;
      ++failures;
    }
  }
  report(c, std::to_string(chosen.size()) + " of " + std::to_string(ref.trace.size()) +
                " operations failed, " + std::to_string(failures) + " failure runs");
}

// The largest import there can be: 1000 records of 23 fields of width 255
// with full comment pages. Cut off right at its commit point, its journal
// must still be one that start-up reads and finishes.
TEST(DataImportJournal, TheLargestImportIsFinishedByRecovery) {
  fixture::Sandbox box;
  std::vector<fixture::FieldSpec> fields;
  std::string header;
  for (int f = 1; f <= 23; ++f) {
    fields.push_back({"F" + std::to_string(f), 255});
    header += "F" + std::to_string(f) + ",";
  }
  fixture::define(0, "Wide", fields);
  std::string comment(80, 'c');
  std::string screen = comment;
  for (int l = 1; l < 21; ++l) screen += "\n" + comment;
  std::string input = header + "comments 1,comments 2\n";
  for (int r = 0; r < 1000; ++r) {
    const std::string key = std::to_string(1000 - r);
    input += key + std::string(255 - key.size(), 'k');
    for (int f = 2; f <= 23; ++f) input += "," + std::string(255, 'v');
    input += ",\"" + screen + "\",\"" + screen + "\"\n";
  }
  // The journal is created, written, synced and the directory synced: the
  // fourth changing operation is the commit point.
  filora::test::startFileOpTrace();
  filora::test::crashAfterChangingOp(4);
  EXPECT_THROW(runData({"import", "1"}, input), filora::test::SimulatedCrash);
  filora::test::clearFileFaults();
  ASSERT_GT(readFileBytes("file1.jnl").size(), size_t{8} << 20);
  const store::RecoveryResult recovered = store::recoverInterruptedChanges();
  ASSERT_TRUE(recovered.ok) << recovered.advice();
  const DatabaseState after = stateNow();
  ASSERT_EQ(after.slots[0].index.size(), 1000u);
  std::string problem;
  EXPECT_TRUE(indexesInKeyOrder(after, problem)) << problem;
  EXPECT_EQ(after.slots[0].comments.back().substr(0, 81), comment + "\n");
}

INSTANTIATE_TEST_SUITE_P(Imports, DataImportSweep, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ImportCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace filora::test
