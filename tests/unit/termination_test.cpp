// SIGTERM, SIGHUP and SIGINT: noted and turned into the normal end while the
// program waits quietly; anywhere else the process ends at once, and a layout
// change cut off that way is found old or new by the next start-up.
#include "platform/termination.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "define/restructure.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "store/commit.h"
#include "support/file_model.h"
#include "support/fixtures.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Runs f in a child process; returns its wait status.
template <typename F>
int statusOfChild(F f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    f();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(Termination, DuringAQuietWaitTheSignalIsNotedAndTheProcessGoesOn) {
  for (const int signo : kSignals) {
    SCOPED_TRACE(signo);
    const int status = statusOfChild([signo] {
      platform::installTerminationHandlers(nullptr);
      {
        const platform::QuietWait quiet;
        ::raise(signo);
      }
      ::_exit(platform::terminationRequested() ? 7 : 8);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
  }
}

TEST(Termination, OutsideAQuietWaitTheProcessDiesOfTheSignalAtOnce) {
  for (const int signo : kSignals) {
    SCOPED_TRACE(signo);
    const int status = statusOfChild([signo] {
      platform::installTerminationHandlers(nullptr);
      ::raise(signo);
      ::_exit(9);  // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signo);
  }
}

// 1000 records of 5 fields of 100: a pass of many block reads and writes.
class SignalDuringLayoutChange : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<fixture::FieldSpec> fields;
    for (int i = 1; i <= 5; ++i) fields.push_back({"F" + std::to_string(i), i == 1 ? 50 : 100});
    fixture::define(0, "Big", fields);
    std::string data;
    for (int r = 1; r <= 1000; ++r)
      data += fixture::recordBytes(0, {"key" + std::to_string(r), "v" + std::to_string(r)});
    test::writeFileBytes("file1.dat", data);
    std::vector<uint16_t> all;
    for (int r = 1; r <= 1000; ++r) all.push_back(static_cast<uint16_t>(r));
    fixture::setIndex(0, all);
  }
  void TearDown() override { filora::test::setFileOperationHook({}); }

  // Field 2 lengthened as the command does it: the pass and the new
  // definition in one change.
  static void lengthen() {
    bool ok = false;
    store::ChangeSet changes(store::journalFileName(0));
    lengthenFieldInData(0, 2, 120, ok, &changes);
    if (!ok) ::_exit(11);
    ws().db[0].fieldDefs[2].width = 120;
    if (!saveDefinition(0, &changes)) ::_exit(12);
    if (!store::commitChanges(changes).ok()) ::_exit(13);
  }

  using Files = std::pair<std::string, std::string>;  // data, definition
  static Files files() { return {readFileBytes("file1.dat"), readFileBytes("file1.def")}; }
  static void putBack(const Files& f) {
    test::writeFileBytes("file1.dat", f.first);
    test::writeFileBytes("file1.def", f.second);
  }

  fixture::Sandbox box;
};

TEST_F(SignalDuringLayoutChange, EndsTheProcessAtOnceAndTheFilesAreOldOrNew) {
  const Files before = files();

  // Every file operation of the change, counted in a child that runs it whole.
  int operations = 0;
  {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int status = statusOfChild([&] {
      int n = 0;
      filora::test::setFileOperationHook([&n](platform::FileOp, const std::string&) { ++n; });
      lengthen();
      [[maybe_unused]] ssize_t w = ::write(pipeFds[1], &n, sizeof n);
    });
    ::close(pipeFds[1]);
    ASSERT_EQ(::read(pipeFds[0], &operations, sizeof operations),
              static_cast<ssize_t>(sizeof operations));
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(operations, 20);
  }
  const Files after = files();
  ASSERT_NE(after, before);
  putBack(before);

  for (const int signo : {SIGTERM, SIGHUP}) {
    for (int at = 1; at <= operations; ++at) {
      SCOPED_TRACE(testing::Message() << "signal " << signo << " before operation " << at);
      const int status = statusOfChild([&] {
        platform::installTerminationHandlers(nullptr);
        int n = 0;
        filora::test::setFileOperationHook([&](platform::FileOp, const std::string&) {
          if (++n == at) ::raise(signo);
        });
        lengthen();
        ::_exit(10);  // the change outlived the signal
      });
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), signo);
      // What the next start-up finds.
      ASSERT_TRUE(store::recoverInterruptedChanges().ok);
      const Files found = files();
      ASSERT_TRUE(found == before || found == after);
      putBack(before);
    }
  }
}

}  // namespace
}  // namespace filora
