// filora-data export and check beside a filora that stores records in
// another process: they run while it runs, and every export is a state some
// store finished, never half of one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "model/workspace.h"
#include "platform/dir_lock.h"
#include "store/commit.h"
#include "store/key_order.h"
#include "store/record_store.h"
#include "support/data_run.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

constexpr int kStores = 30;

// What filora does on F10 in the entry form: record n, its two fields
// carrying the same number, stored with the index in key order, one commit.
void storeRecord(int n) {
  Database& db = ws().db[0];
  db.fieldValues[1] = "Name" + std::to_string(100 + n);
  db.fieldValues[2] = "City" + std::to_string(100 + n);
  ws().commentBuffer = CommentPage{};
  store::ChangeSet changes(store::journalFileName(0));
  int pos = db.recordCount;
  saveRecord(0, 0, pos, changes);
  uint8_t changed = 0;
  sortIndexByKey(0, changed, changes);
  commitOrExit(0, changes);
}

// The writer: holds the directory as filora does, stores kStores records.
// A failure ends the process with code 1, never in the test's own code.
[[noreturn]] void runWriter() {
  int code = 0;
  try {
    platform::DirLock lock;
    std::string why;
    while (platform::lockDirectory(lock, ".", why) == platform::DirLockResult::kInUse)
      ::usleep(1000);  // a reader that started first holds it for a moment
    for (int n = 1; n <= kStores; ++n) storeRecord(n);
  } catch (...) {
    code = 1;
  }
  ::_exit(code);
}

// A test that stops early does not leave the writer running.
struct WriterGuard {
  pid_t pid;
  bool reaped = false;
  ~WriterGuard() {
    if (reaped || pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// The records of an export ("Name1nn,City1nn" rows) must be records 1..k of
// the writer, each whole.
testing::AssertionResult aFinishedState(const std::string& csv) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < csv.size();) {
    const size_t end = csv.find("\r\n", at);
    if (end == std::string::npos) return testing::AssertionFailure() << "cut row in " << csv;
    rows.push_back(csv.substr(at, end - at));
    at = end + 2;
  }
  if (rows.empty() || rows[0] != "Name,City")
    return testing::AssertionFailure() << "no header in " << csv;
  std::set<int> numbers;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    if (row.size() != 15 || row.compare(0, 4, "Name") || row.compare(7, 5, ",City") ||
        row.compare(4, 3, row, 12, 3))
      return testing::AssertionFailure() << "half a record: " << row;
    numbers.insert(std::stoi(row.substr(4, 3)) - 100);
  }
  const int k = static_cast<int>(rows.size()) - 1;
  if (static_cast<int>(numbers.size()) != k ||
      (k > 0 && (*numbers.begin() != 1 || *numbers.rbegin() != k)))
    return testing::AssertionFailure() << "not records 1.." << k << ": " << csv;
  return testing::AssertionSuccess();
}

TEST(ReadersBesideFilora, EveryExportIsAStateAStoreFinished) {
  fixture::Sandbox box;
  fixture::define(0, "People", {{"Name", 10}, {"City", 10}});
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) runWriter();
  WriterGuard guard{writer};
  std::set<int> seen;
  int status = 0;
  for (bool running = true; running;) {
    running = ::waitpid(writer, &status, WNOHANG) == 0;
    guard.reaped = !running;
    const DataRun exported = runData({"export", "1"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    ASSERT_TRUE(aFinishedState(exported.out));
    seen.insert(static_cast<int>(std::count(exported.out.begin(), exported.out.end(), '\n')) - 1);
    const DataRun checked = runData({"check"});
    ASSERT_EQ(checked.code, 0) << checked.out << checked.err;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The last export, after the writer ended, holds every record.
  EXPECT_TRUE(seen.count(kStores)) << "the last state was not seen";
  std::printf("[ readers  ] %zu different states seen of %d\n", seen.size(), kStores + 1);
}

}  // namespace
}  // namespace filora::test
