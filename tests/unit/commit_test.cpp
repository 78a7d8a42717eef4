// The commit and its recovery on their own: what a journal cut at any byte
// leaves, replaying twice, journals that name files not their own, and the
// start-up that runs recovery before it loads anything.
#include "store/commit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_exit.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;
using test::writeFileBytes;

class CommitTest : public testing::Test {
 protected:
  CommitTest() {
    writeFileBytes("file1.dat", "0123456789");
    writeFileBytes("file1.idx", "ab");
    writeFileBytes("comment1.dat", "");
  }
  // A change over three files, committed but stopped before it is applied:
  // the journal it leaves.
  std::string committedJournal() {
    platform::startFileOpTrace();
    int64_t journalSynced = 0;
    {
      // Count the operations up to the sync of the directory that follows
      // the journal: that is the commit point.
      store::ChangeSet probe(store::journalFileName(0));
      stage(probe);
      EXPECT_TRUE(store::commitChanges(probe).ok());
      const auto& trace = platform::fileOpTrace();
      int64_t changing = 0;
      for (const auto& op : trace) {
        if (op.op == platform::FileOp::Create || op.op == platform::FileOp::Write ||
            op.op == platform::FileOp::Truncate || op.op == platform::FileOp::Sync ||
            op.op == platform::FileOp::Erase || op.op == platform::FileOp::Rename)
          ++changing;
        if (op.op == platform::FileOp::Sync && op.name == ".") {
          journalSynced = changing;
          break;
        }
      }
    }
    EXPECT_GT(journalSynced, 0);
    // Back to the old files, then the same change stopped at its commit point.
    writeFileBytes("file1.dat", "0123456789");
    writeFileBytes("file1.idx", "ab");
    writeFileBytes("comment1.dat", "");
    platform::clearFileFaults();
    platform::startFileOpTrace();
    platform::crashAfterChangingOp(journalSynced);
    store::ChangeSet changes(store::journalFileName(0));
    stage(changes);
    EXPECT_THROW(store::commitChanges(changes), platform::SimulatedCrash);
    platform::clearFileFaults();
    return readFileBytes("file1.jnl");
  }
  static void stage(store::ChangeSet& c) {
    c.writeAt("file1.dat", 2, "XY");
    c.writeAt("comment1.dat", 4, "page");
    c.replaceWithBytes("file1.idx", "cdef");
  }
  void expectOld() {
    EXPECT_EQ(readFileBytes("file1.dat"), "0123456789");
    EXPECT_EQ(readFileBytes("file1.idx"), "ab");
    EXPECT_EQ(readFileBytes("comment1.dat"), "");
  }
  void expectNew() {
    EXPECT_EQ(readFileBytes("file1.dat"), "01XY456789");
    EXPECT_EQ(readFileBytes("file1.idx"), "cdef");
    EXPECT_EQ(readFileBytes("comment1.dat"), std::string(4, '\0') + "page");
  }
  fixture::Sandbox box;
};

TEST_F(CommitTest, CommittedJournalIsFinishedAndAnyCutOfItIsDropped) {
  const std::string journal = committedJournal();
  ASSERT_GT(journal.size(), 20u);
  expectOld();  // stopped at the commit point: nothing applied yet
  for (size_t cut = 0; cut <= journal.size(); ++cut) {
    writeFileBytes("file1.jnl", journal.substr(0, cut));
    ASSERT_TRUE(store::recoverInterruptedChanges().ok) << cut;
    if (cut == journal.size())
      expectNew();
    else
      expectOld();
    EXPECT_FALSE(platform::fileExists("file1.jnl")) << cut;
  }
}

TEST_F(CommitTest, ReplayingOverAPartlyAppliedChangeGivesTheSameFiles) {
  const std::string journal = committedJournal();
  writeFileBytes("file1.dat", "01XY456789");  // the first write had reached the file
  writeFileBytes("file1.jnl", journal);
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  expectNew();
  writeFileBytes("file1.jnl", journal);  // the erasure of the journal was lost
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  expectNew();
}

TEST_F(CommitTest, AChangedByteInACommittedJournalDropsIt) {
  std::string journal = committedJournal();
  journal[journal.size() / 2] ^= 0x20;
  writeFileBytes("file1.jnl", journal);
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  expectOld();
}

TEST_F(CommitTest, JournalNamingOtherFilesIsRefusedAndNothingChanges) {
  // A whole journal of slot 2 that would write file1.dat.
  writeFileBytes("file2.dat", "");
  store::ChangeSet foreign(store::journalFileName(1));
  foreign.writeAt("file1.dat", 0, "zz");
  foreign.writeAt("file2.dat", 0, "zz");
  platform::startFileOpTrace();
  platform::crashAfterChangingOp(4);  // create, write, sync of the journal, sync of "."
  EXPECT_THROW(store::commitChanges(foreign), platform::SimulatedCrash);
  platform::clearFileFaults();
  ASSERT_TRUE(platform::fileExists("file2.jnl"));
  const store::RecoveryResult r = store::recoverInterruptedChanges();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("file2.jnl"), std::string::npos) << r.message;
  expectOld();
  EXPECT_EQ(readFileBytes("file2.dat"), "");
  EXPECT_TRUE(platform::fileExists("file2.jnl"));
}

TEST_F(CommitTest, LeftoverTemporaryFilesAreRemoved) {
  for (const char* name : {"file1.out", "file3.def.new", "file2.idx.new", "file10.dat.new"})
    writeFileBytes(name, "half");
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  for (const char* name : {"file1.out", "file3.def.new", "file2.idx.new", "file10.dat.new"})
    EXPECT_FALSE(platform::fileExists(name)) << name;
  expectOld();
}

TEST_F(CommitTest, FailureBeforeTheCommitPointLeavesNoTrace) {
  writeFileBytes("file1.out", "new data");
  store::ChangeSet changes(store::journalFileName(0));
  changes.replaceWithFile("file1.dat", "file1.out");
  stage(changes);
  platform::addFileFault({platform::FileOp::Sync, "file1.jnl", platform::kIoWriteError});
  const store::CommitResult r = store::commitChanges(changes);
  EXPECT_EQ(r.code, platform::kIoWriteError);
  EXPECT_EQ(r.file, "file1.jnl");
  expectOld();
  EXPECT_FALSE(platform::fileExists("file1.jnl"));
}

TEST_F(CommitTest, ChangeSetDroppedUncommittedErasesItsReplacementFile) {
  writeFileBytes("file1.out", "new data");
  {
    store::ChangeSet changes(store::journalFileName(0));
    changes.replaceWithFile("file1.dat", "file1.out");
  }
  EXPECT_FALSE(platform::fileExists("file1.out"));
  expectOld();
}

TEST_F(CommitTest, StagedBytesShowWhatACommitWillWrite) {
  store::ChangeSet changes(store::journalFileName(0));
  changes.writeAt("file1.dat", 4, "abcd");
  changes.writeAt("file1.dat", 6, "XY");
  std::string out;
  ASSERT_TRUE(changes.stagedBytes("file1.dat", 4, 4, out));
  EXPECT_EQ(out, "abXY");
  EXPECT_FALSE(changes.stagedBytes("file1.dat", 3, 4, out));  // byte 3 is not staged
  EXPECT_FALSE(changes.stagedBytes("file1.idx", 4, 1, out));
  changes.replaceWithFile("file1.dat", "file1.out");
  EXPECT_EQ(changes.readableName("file1.dat"), "file1.out");
  EXPECT_EQ(changes.readableName("file1.idx"), "file1.idx");
}

// ---- Start-up ----

TEST(StartupRecovery, FinishesACommittedChangeSilentlyBeforeLoading) {
  test::Scenario s;
  // A committed journal that gives File 1 its definition.
  FieldDef title, name;
  title.setName(" Kept      ");
  name.setName("Name");
  name.width = 10;
  std::string def(reinterpret_cast<const char*>(&title), sizeof title);
  def.append(reinterpret_cast<const char*>(&name), sizeof name);
  {
    store::ChangeSet changes(store::journalFileName(0));
    changes.replaceWithBytes("file1.def", def);
    changes.writeAt("file1.dat", 0, std::string(11, '\0'));
    platform::startFileOpTrace();
    platform::crashAfterChangingOp(4);
    EXPECT_THROW(store::commitChanges(changes), platform::SimulatedCrash);
    platform::clearFileFaults();
  }
  ASSERT_TRUE(s.fileExists("file1.jnl"));
  s.run();
  EXPECT_EQ(s.text(32, 13, 11), " Kept      ") << s.screen();
  EXPECT_EQ(s.fileBytes("file1.def"), def);
  EXPECT_FALSE(s.fileExists("file1.jnl"));
}

TEST(StartupRecovery, AJournalThatCannotBeReadStopsWithAMessageAndChangesNothing) {
  test::Scenario s;
  s.writeFile("file1.def", "unchanged");
  s.writeFile("file1.jnl", "x");
  platform::addFileFault({platform::FileOp::Read, "file1.jnl", platform::kIoReadError});
  s.run();
  EXPECT_TRUE(s.screenContains("Cannot read file1.jnl")) << s.screen();
  s.press({test::keys::Enter}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kExitFailure);
  EXPECT_EQ(s.fileBytes("file1.def"), "unchanged");
  EXPECT_TRUE(s.fileExists("file1.jnl"));
}

}  // namespace
}  // namespace filora
