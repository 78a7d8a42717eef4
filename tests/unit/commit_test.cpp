// The commit and its recovery on their own: what a journal cut at any byte
// leaves, replaying twice, journals that name files not their own, and the
// start-up that runs recovery before it loads anything.
#include "store/commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_exit.h"
#include "store/journal.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;
using test::writeFileBytes;

class CommitTest : public testing::Test {
 protected:
  // The Sandbox member is built before this body runs, so these three files are written inside it.
  // They are the old contents that expectOld checks and that stage changes.
  CommitTest() {
    writeFileBytes("file1.dat", "0123456789");
    writeFileBytes("file1.idx", "ab");
    writeFileBytes("comment1.dat", "");
  }
  // A change over three files, committed but stopped before it is applied:
  // the journal it leaves.
  std::string committedJournal() {
    filora::test::startFileOpTrace();
    int64_t journalSynced = 0;
    {
      // Count the operations up to the sync of the directory that follows
      // the journal: that is the commit point.
      store::ChangeSet probe(store::journalFileName(0));
      // Both runs stage the same three edits, so the count taken from this full commit also holds
      // for the second run.
      stage(probe);
      EXPECT_TRUE(store::commitChanges(probe).ok());
      const auto& trace = filora::test::fileOpTrace();
      // Only creating, writing, truncating, syncing, erasing and renaming are counted; lookups and
      // reads are skipped. The count is then handed as it stands to crashAfterChangingOp.
      int64_t changing = 0;
      for (const auto& op : trace) {
        if (op.op == platform::FileOp::Create || op.op == platform::FileOp::Write ||
            op.op == platform::FileOp::Truncate || op.op == platform::FileOp::Sync ||
            op.op == platform::FileOp::Erase || op.op == platform::FileOp::Rename)
          ++changing;
        // The increment runs before this check, so the directory sync itself is included. For
        // example, if it is the fourth counted operation, journalSynced is 4 and the crash comes
        // right after that sync.
        if (op.op == platform::FileOp::Sync && op.name == ".") {
          journalSynced = changing;
          break;
        }
      }
    }
    // A zero here would mean no sync of "." was seen, and the crash below would have no commit
    // point to stop at.
    EXPECT_GT(journalSynced, 0);
    // Back to the old files, then the same change stopped at its commit point.
    writeFileBytes("file1.dat", "0123456789");
    writeFileBytes("file1.idx", "ab");
    writeFileBytes("comment1.dat", "");
    filora::test::clearFileFaults();
    filora::test::startFileOpTrace();
    // Every counted operation after the commit point throws SimulatedCrash. The journal is
    // therefore on disk, but none of the three edits is applied.
    filora::test::crashAfterChangingOp(journalSynced);
    store::ChangeSet changes(store::journalFileName(0));
    stage(changes);
    EXPECT_THROW(store::commitChanges(changes), filora::test::SimulatedCrash);
    filora::test::clearFileFaults();
    return readFileBytes("file1.jnl");
  }
  // Three edits over three files: a write at offset 2 in file1.dat, a write at offset 4 in the
  // empty comment1.dat, and a whole replacement of file1.idx. A change over more than one file
  // goes through the journal.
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
    // comment1.dat starts out empty, so writing "page" at offset 4 leaves bytes 0 to 3 as zeros.
    EXPECT_EQ(readFileBytes("comment1.dat"), std::string(4, '\0') + "page");
  }
  fixture::Sandbox box;
};

// Every prefix of the committed journal is tried, from 0 bytes up to the whole of it. Only the
// whole journal is replayed; each shorter cut leaves the old files. In every case the journal is
// erased afterwards.
TEST_F(CommitTest, CommittedJournalIsFinishedAndAnyCutOfItIsDropped) {
  const std::string journal = committedJournal();
  // Requiring more than 20 bytes makes sure the loop goes through many different cut points.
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

// Replay must not depend on how far the change got before the crash. Recovery runs once over a
// file that already holds the first write, then again with the journal put back. Both runs must
// end with the same new files.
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

// A failed lookup of a target makes recovery fail. The reason names the file and the error text,
// and neither the files nor the journal are touched. Once the fault is cleared, the same journal
// is finished normally.
TEST_F(CommitTest, AFailedLookUpStopsRecoveryTouchingNothing) {
  const std::string journal = committedJournal();
  writeFileBytes("file1.jnl", journal);
  filora::test::addFileFault({platform::FileOp::Lookup, "file1.dat", platform::kIoReadError});
  const store::RecoveryResult r = store::recoverInterruptedChanges();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("file1.dat: Input/output error"), std::string::npos) << r.reason;
  expectOld();
  EXPECT_EQ(readFileBytes("file1.jnl"), journal);
  filora::test::clearFileFaults();
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  expectNew();
}

TEST_F(CommitTest, AChangedByteInACommittedJournalDropsIt) {
  std::string journal = committedJournal();
  // Flipping bit 0x20 of the middle byte damages a journal that was otherwise committed. Recovery
  // still reports ok but applies none of the edits.
  journal[journal.size() / 2] ^= 0x20;
  writeFileBytes("file1.jnl", journal);
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  expectOld();
}

TEST_F(CommitTest, JournalNamingOtherFilesIsRefusedAndNothingChanges) {
  // A whole journal of slot 2 that would write file1.dat.
  writeFileBytes("file2.dat", "");
  // The journal is a well-formed one, but it sits under slot 2's name (file2.jnl) and one of its
  // edits targets file1.dat, which belongs to slot 1.
  writeFileBytes("file2.jnl",
                 store::encodeJournal({{store::EditKind::Write, "file1.dat", 0, "zz"},
                                       {store::EditKind::Write, "file2.dat", 0, "zz"}}));
  // Recovery refuses the whole journal. Its own edit to file2.dat is not applied either, and
  // file2.jnl is left in place.
  const store::RecoveryResult r = store::recoverInterruptedChanges();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.journal, "file2.jnl");
  EXPECT_NE(r.reason.find("names another file"), std::string::npos) << r.reason;
  expectOld();
  EXPECT_EQ(readFileBytes("file2.dat"), "");
  EXPECT_TRUE(platform::fileExists("file2.jnl"));
}

// A change that breaks a rule would be refused by every later start; it is
// refused at once instead, before a single byte is written.
TEST_F(CommitTest, AChangeThatBreaksARuleIsRefusedBeforeAnythingIsWritten) {
  struct Broken {
    const char* name;
    std::function<void(store::ChangeSet&)> stage;
  };
  // Each case first stages a valid write (done in the loop below) and then a rule-breaking edit.
  // The commit must refuse the whole set before it creates or writes anything.
  const Broken cases[] = {
      {"another database's file", [](store::ChangeSet& c) { c.writeAt("file2.dat", 0, "zz"); }},
      {"a file of no database", [](store::ChangeSet& c) { c.writeAt("../escape", 0, "zz"); }},
      {"beyond the format",
       [](store::ChangeSet& c) { c.writeAt("file1.dat", int64_t{1} << 40, "zz"); }},
      {"written, then replaced",
       [](store::ChangeSet& c) {
         c.writeAt("file1.dat", 0, "zz");
         c.replaceWithFile("file1.dat", "file1.out");
       }},
      {"replaced, then written",
       [](store::ChangeSet& c) {
         c.replaceWithFile("file1.dat", "file1.out");
         c.writeAt("file1.dat", 0, "zz");
       }},
      {"over the cap",
       [](store::ChangeSet& c) {
         // Five writes of 3,400,000 bytes, 17,000,000 bytes in all, every one at offset 0 of
         // comment1.dat.
         for (int i = 0; i < 5; ++i) c.writeAt("comment1.dat", 0, std::string(3400000, 'c'));
       }},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.name);
    // The refused cases drop their ChangeSet, and a dropped ChangeSet erases its replacement file,
    // so file1.out is written again on each pass.
    writeFileBytes("file1.out", "new data");
    filora::test::startFileOpTrace();
    {
      store::ChangeSet changes(store::journalFileName(0));
      // This valid edit goes with every broken one, so a refusal must also drop an edit that would
      // have been accepted on its own.
      changes.writeAt("comment1.dat", 0, "page");
      b.stage(changes);
      const store::CommitResult r = store::commitChanges(changes);
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.file, "file1.jnl");
      // No create, write, truncate, sync, erase or rename was traced while the commit refused the
      // change.
      EXPECT_EQ(filora::test::changingFileOps(), 0);
    }
    filora::test::clearFileFaults();
    expectOld();
    EXPECT_FALSE(platform::fileExists("file1.jnl"));
    // The first case targets file2.dat; this check shows the file was never created.
    EXPECT_FALSE(platform::fileExists("file2.dat"));
  }
}

// A symlink or a second name under the journal's or a temporary file's name
// leads to a file that is none of ours: the commit refuses it, and nothing
// is written through it.
TEST_F(CommitTest, NothingIsWrittenThroughALinkUnderANameOfOurs) {
  namespace fs = std::filesystem;
  struct Case {
    std::string name;
    // The comment on journalled gives the reason for the two cases: with comment1.dat added, the
    // change gets a journal; replacing file1.idx alone goes only through the temporary name.
    bool journalled;  // a change over two files has a journal; one file is replaced alone
  };
  // The two names a commit writes through are the journal and the temporary name for file1.idx.
  // Each one is pre-occupied by a link to an outside file.
  const Case cases[] = {{"file1.jnl", true}, {store::temporaryNameFor("file1.idx"), false}};
  for (const Case& c : cases) {
    for (const bool symbolic : {true, false}) {
      SCOPED_TRACE(c.name + (symbolic ? " as a symlink" : " as a hard link"));
      writeFileBytes("elsewhere", "outside");
      if (symbolic)
        fs::create_symlink("elsewhere", c.name);
      else
        fs::create_hard_link("elsewhere", c.name);
      {
        store::ChangeSet changes(store::journalFileName(0));
        if (c.journalled) changes.writeAt("comment1.dat", 0, "page");
        changes.replaceWithBytes("file1.idx", "cdef");
        EXPECT_FALSE(store::commitChanges(changes).ok());
      }
      // The linked file keeps its contents, so no bytes were written through the link, whichever
      // kind of link it was.
      EXPECT_EQ(readFileBytes("elsewhere"), "outside");
      expectOld();
      // The link is removed so the next pass can create it again under the same name.
      fs::remove(c.name);
    }
  }
}

TEST_F(CommitTest, LeftoverTemporaryFilesAreRemoved) {
  // Leftover temporaries from several slots are included (file2, file3, file10), not only slot
  // 1's. Recovery removes all of them even though no journal exists.
  for (const char* name : {"file1.out", "file3.def.new", "file2.idx.new", "file10.dat.new"})
    writeFileBytes(name, "half");
  ASSERT_TRUE(store::recoverInterruptedChanges().ok);
  for (const char* name : {"file1.out", "file3.def.new", "file2.idx.new", "file10.dat.new"})
    EXPECT_FALSE(platform::fileExists(name)) << name;
  expectOld();
}

// A failed sync of the journal comes before the commit point. The commit returns that error code
// and names the journal, leaves the target files as they were, and removes the partial journal.
TEST_F(CommitTest, FailureBeforeTheCommitPointLeavesNoTrace) {
  writeFileBytes("file1.out", "new data");
  store::ChangeSet changes(store::journalFileName(0));
  changes.replaceWithFile("file1.dat", "file1.out");
  changes.writeAt("comment1.dat", 4, "page");
  changes.replaceWithBytes("file1.idx", "cdef");
  filora::test::addFileFault({platform::FileOp::Sync, "file1.jnl", platform::kIoWriteError});
  const store::CommitResult r = store::commitChanges(changes);
  EXPECT_EQ(r.code, platform::kIoWriteError);
  EXPECT_EQ(r.file, "file1.jnl");
  expectOld();
  EXPECT_FALSE(platform::fileExists("file1.jnl"));
}

// The ChangeSet goes out of scope without being committed, and that erases the replacement file it
// was given.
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
  // The two staged writes overlap. Bytes 4 to 7 read a, b from the first write and X, Y from the
  // later one, which gives "abXY".
  changes.writeAt("file1.dat", 4, "abcd");
  changes.writeAt("file1.dat", 6, "XY");
  std::string out;
  ASSERT_TRUE(changes.stagedBytes("file1.dat", 4, 4, out));
  EXPECT_EQ(out, "abXY");
  EXPECT_FALSE(changes.stagedBytes("file1.dat", 3, 4, out));  // byte 3 is not staged
  // file1.idx has nothing staged, so no range of it can be read back from the change set.
  EXPECT_FALSE(changes.stagedBytes("file1.idx", 4, 1, out));
  changes.replaceWithFile("file1.dat", "file1.out");
  // After replaceWithFile, reads of file1.dat are directed to the replacement file. A file with no
  // replacement keeps its own name.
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
    filora::test::startFileOpTrace();
    // The crash after four counted operations leaves file1.jnl on disk, as the assertion below
    // checks, so start-up finds a committed journal.
    filora::test::crashAfterChangingOp(4);
    EXPECT_THROW(store::commitChanges(changes), filora::test::SimulatedCrash);
    filora::test::clearFileFaults();
  }
  ASSERT_TRUE(s.fileExists("file1.jnl"));
  // Start-up finishes the journal before it loads the database. No message is shown, and the title
  // comes from the replaced file1.def.
  s.run();
  EXPECT_EQ(s.text(32, 13, 11), " Kept      ") << s.screen();
  EXPECT_EQ(s.fileBytes("file1.def"), def);
  EXPECT_FALSE(s.fileExists("file1.jnl"));
}

// The journal is given a read fault. Start-up shows a box naming the journal and exits with
// failure once Enter is pressed. The detailed reason and advice go to the report, and the files
// are left as they were.
TEST(StartupRecovery, AJournalThatCannotBeReadStopsWithAMessageAndChangesNothing) {
  test::Scenario s;
  s.writeFile("file1.def", "unchanged");
  s.writeFile("file1.jnl", "x");
  filora::test::addFileFault({platform::FileOp::Read, "file1.jnl", platform::kIoReadError});
  s.run();
  // The box holds the journal's name; stderr the reason and what to do.
  EXPECT_TRUE(s.screenContains("Cannot finish file1.jnl")) << s.screen();
  s.press({test::keys::Enter}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kExitFailure);
  EXPECT_NE(s.report().find("file1.jnl: Input/output error"), std::string::npos) << s.report();
  EXPECT_NE(s.report().find("move file1.jnl aside"), std::string::npos) << s.report();
  EXPECT_EQ(s.fileBytes("file1.def"), "unchanged");
  EXPECT_TRUE(s.fileExists("file1.jnl"));
}

}  // namespace
}  // namespace filora
