// Under every name the program opens, something that is not a regular file:
// a FIFO (an open would wait for a writer), a directory, a symlink to
// /dev/zero (a read would never end), a dangling symlink (a create would make
// a file elsewhere) and a socket. Each case must end on the path that file's
// failure takes, without blocking and without writing anything.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "define/restructure.h"
#include "docprint/docprint.h"
#include "platform/console.h"
#include "platform/dir_lock.h"
#include "platform/help_location.h"
#include "platform/program_exit.h"
#include "screen/help_viewer.h"
#include "store/journal.h"
#include "support/capturing_backend.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

namespace fs = std::filesystem;

enum class Kind { Fifo, Directory, DevZero, Dangling, Socket };
const Kind kKinds[] = {Kind::Fifo, Kind::Directory, Kind::DevZero, Kind::Dangling, Kind::Socket};
constexpr const char* kDanglingTarget = "nowhere.bin";

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Fifo:
      return "FIFO";
    case Kind::Directory:
      return "directory";
    case Kind::DevZero:
      return "symlink to /dev/zero";
    case Kind::Dangling:
      return "dangling symlink";
    case Kind::Socket:
      return "socket";
  }
  return "";
}

void makeHostile(const std::string& name, Kind kind) {
  std::error_code ec;
  fs::remove(name, ec);
  bool ok = false;
  switch (kind) {
    case Kind::Fifo:
      ok = ::mkfifo(name.c_str(), 0644) == 0;
      break;
    case Kind::Directory:
      ok = ::mkdir(name.c_str(), 0755) == 0;
      break;
    case Kind::DevZero:
      ok = ::symlink("/dev/zero", name.c_str()) == 0;
      break;
    case Kind::Dangling:
      ok = ::symlink(kDanglingTarget, name.c_str()) == 0;
      break;
    case Kind::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name.c_str());
      ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      if (fd >= 0) ::close(fd);
      break;
    }
  }
  ASSERT_TRUE(ok) << "cannot make " << name << " a " << kindName(kind);
}

// Every entry of the current directory: the bytes of regular files, the
// kind of everything else.
std::map<std::string, std::string> directoryState() {
  std::map<std::string, std::string> state;
  for (const fs::directory_entry& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(e.path(), ec);
    state[name] = fs::is_regular_file(st) ? "file:" + readFileBytes(name)
                                          : "kind " + std::to_string(static_cast<int>(st.type()));
  }
  return state;
}

// A hang is a failure too: without this a blocking open would stop the whole
// test run instead of failing this test.
class HangGuard {
 public:
  explicit HangGuard(std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) {
        std::fprintf(stderr, "hung: %s\n", what_.c_str());
        std::_Exit(1);
      }
    });
  }
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// ---- The files start-up opens, and the comment file a record load opens ----

// A database of one record, run once so that every file exists: from then
// on a run that ends on a failure path must leave the directory as it was.
void prepare(Scenario& s) {
  fixture::define(0, "People", {{"Name", 10}});
  fixture::addRecord(0, {"Ann"}, fixture::commentPage({"about Ann"}));
  s.run();
  ASSERT_FALSE(s.ended()) << s.screen();
  s.restart();
}

// The message box of a start-up stop or of the I/O-error exit; Enter ends
// the program as a failure.
void expectStop(Scenario& s, const std::string& message) {
  EXPECT_EQ(s.text(27, 11, static_cast<int>(message.size())), message) << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kExitFailure);
}

void reachesOpeningMenu(Scenario& s, Kind) {
  EXPECT_FALSE(s.ended());
  EXPECT_EQ(s.text(32, 13, 11), " People    ") << s.screen();
}

struct StartCase {
  const char* file;
  std::function<void(Scenario&, Kind)> expect;
};

const StartCase kStartCases[] = {
    {"file1.def", [](Scenario& s, Kind) { expectStop(s, "Cannot access disk"); }},
    {"file4.def", [](Scenario& s, Kind) { expectStop(s, "Cannot access disk"); }},
    {"file1.idx", [](Scenario& s, Kind) { expectStop(s, "Cannot access disk"); }},
    {"file3.idx", [](Scenario& s, Kind) { expectStop(s, "Cannot access disk"); }},
    {"file1.dat", [](Scenario& s, Kind) { expectStop(s, "cannot access disk"); }},
    {"file2.dat", [](Scenario& s, Kind) { expectStop(s, "cannot access disk"); }},
    {"comment1.dat",
     [](Scenario& s, Kind kind) {
       if (kind == Kind::Dangling) {
         // Missing, and it cannot be created where the link points.
         EXPECT_EQ(s.text(1, 1, 14), "disk not ready") << s.screen();
         EXPECT_EQ(s.text(1, 2, 16), "press any key...");
         s.press({keys::Space}).run();
         EXPECT_TRUE(s.ended());
         EXPECT_EQ(s.exitCode(), platform::kExitFailure);
         return;
       }
       // Start-up does not report other failures of this open; the first
       // record that needs its page does.
       EXPECT_EQ(s.text(32, 13, 11), " People    ") << s.screen();
       s.press({keys::Enter, keys::Enter, keys::Enter}).run();
       expectStop(s, "cannot_access_disk");
     }},
    // What start-up looks for of an interrupted change: the journals and a
    // temporary file. Only a regular file can be one; anything else is passed
    // over and start-up goes on.
    {"file1.jnl", reachesOpeningMenu},
    {"file10.jnl", reachesOpeningMenu},
    {"file1.out", reachesOpeningMenu},
    {"file10.dat",
     [](Scenario& s, Kind) {
       // Not there to be read: the splash shows, cannot create the file,
       // and the program ends at once without a message.
       EXPECT_TRUE(s.ended()) << s.screen();
       EXPECT_EQ(s.exitCode(), platform::kExitFailure);
       int beeps = 0;
       for (const std::string& e : s.backend().soundLog()) beeps += e == "sound 300";
       EXPECT_EQ(beeps, 2);
     }},
};

TEST(HostileFiles, EachFileEndsOnItsFailurePathWritingNothing) {
  for (const StartCase& c : kStartCases) {
    for (const Kind kind : kKinds) {
      const std::string what = std::string(c.file) + " as a " + kindName(kind);
      SCOPED_TRACE(what);
      HangGuard guard(what);
      Scenario s;
      prepare(s);
      makeHostile(c.file, kind);
      const auto before = directoryState();
      s.run();
      c.expect(s, kind);
      EXPECT_EQ(directoryState(), before);
      EXPECT_FALSE(fs::exists(kDanglingTarget));
    }
  }
}

// ---- Files opened by one operation ----

class HostileFile : public ::testing::Test {
 protected:
  fixture::Sandbox box;
};

// The help files are looked for here first; one that is no file is passed
// over like a missing one.
TEST_F(HostileFile, HelpFileIsPassedOverLikeAMissingOne) {
  CapturingBackend capture;
  platform::attachBackend(&capture);
  for (const char* help : {"filora.hlp", "define.hlp"}) {
    for (const Kind kind : kKinds) {
      const std::string what = std::string(help) + " as a " + kindName(kind);
      SCOPED_TRACE(what);
      HangGuard guard(what);
      makeHostile(help, kind);
      const auto before = directoryState();
      capture.pushKey({'x', 0});
      if (std::string(help) == "filora.hlp")
        showHelp(1);
      else
        showDefineHelp(1);
      EXPECT_EQ(capture.keysLeft(), 0u);
      ASSERT_FALSE(capture.screens.empty());
      // Found beside the program or installed, the page shows; otherwise
      // the viewer says it cannot have it.
      if (platform::locateSharedFile(help) == help)
        EXPECT_EQ(capture.text(capture.screens.size() - 1, 1, 1, 23), "Cannot access help file");
      else
        EXPECT_NE(capture.text(capture.screens.size() - 1, 1, 1, 23), "Cannot access help file");
      EXPECT_EQ(directoryState(), before);
      fs::remove_all(help);
    }
  }
  platform::attachBackend(&box.backend());
}

TEST_F(HostileFile, ManualEndsWithUnableToAccessFile) {
  for (const Kind kind : kKinds) {
    SCOPED_TRACE(kindName(kind));
    HangGuard guard(std::string("filora.doc as a ") + kindName(kind));
    makeHostile(docprint::kManualFile, kind);
    const auto before = directoryState();
    box.backend().pushKey({'y', 0});
    box.backend().pushKey({'x', 0});
    EXPECT_EQ(docprint::runDocprint(), platform::kExitFailure);
    EXPECT_EQ(box.backend().keysLeft(), 0u);
    std::string row3;
    for (int x = 1; x <= 21; ++x) row3 += static_cast<char>(platform::cellChar(x, 3));
    EXPECT_EQ(row3, "Unable to access file");
    EXPECT_EQ(directoryState(), before);
    fs::remove_all(docprint::kManualFile);
  }
}

// The layout change's own temporary file: the pass cannot create it, the old
// data and definition stay, and the program ends through the I/O-error exit.
TEST_F(HostileFile, LayoutChangeTemporaryFileEndsThroughTheIoErrorExit) {
  for (const Kind kind : kKinds) {
    SCOPED_TRACE(kindName(kind));
    HangGuard guard(std::string("file1.out as a ") + kindName(kind));
    fixture::define(0, "People", {{"Name", 10}, {"City", 8}});
    fixture::addRecords(0, {{"Ann", "Oslo"}, {"Bob", "Rome"}});
    makeHostile("file1.out", kind);
    const std::string data = readFileBytes("file1.dat"), definition = readFileBytes("file1.def");
    bool ok = true;
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { lengthenFieldInData(0, 2, 12, ok); }));
    EXPECT_EQ(readFileBytes("file1.dat"), data);
    EXPECT_EQ(readFileBytes("file1.def"), definition);
    EXPECT_FALSE(fs::exists(kDanglingTarget));
    fs::remove_all("file1.out");
  }
}

// A symlink or a second name under the temporary file's name leads to a file
// elsewhere: the pass refuses it, and that file stays as it was.
TEST_F(HostileFile, LayoutChangeNeverWritesThroughALinkedTemporaryFile) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "a symlink" : "a hard link");
    fixture::define(0, "People", {{"Name", 10}, {"City", 8}});
    fixture::addRecords(0, {{"Ann", "Oslo"}, {"Bob", "Rome"}});
    writeFileBytes("elsewhere.bin", "outside");
    if (symbolic)
      fs::create_symlink("elsewhere.bin", "file1.out");
    else
      fs::create_hard_link("elsewhere.bin", "file1.out");
    const std::string data = readFileBytes("file1.dat"), definition = readFileBytes("file1.def");
    bool ok = true;
    EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { lengthenFieldInData(0, 2, 12, ok); }));
    EXPECT_EQ(readFileBytes("elsewhere.bin"), "outside");
    EXPECT_EQ(readFileBytes("file1.dat"), data);
    EXPECT_EQ(readFileBytes("file1.def"), definition);
    fs::remove("file1.out");
  }
}

// ---- Committed journals that break a rule ----
//
// Each journal carries a valid checksum and its commit mark, so only the
// checks of recovery stand between it and the files. A refused one must
// leave every file as it was (the journal too), show "Cannot finish
// file1.jnl" and say why on stderr; a sound one is finished.

constexpr const char* kVictim = "elsewhere/victim";
constexpr int64_t kTwoTo40 = int64_t{1} << 40;
constexpr int64_t kLargestOffset = 0x7FFFFFFFFFFFFFFF;

struct JournalCase {
  const char* name;
  std::function<void()> plant;  // the journal and whatever it names
  const char* reason;           // on stderr; nullptr: the journal is sound
};

void plantJournal(const std::vector<store::Edit>& edits) {
  writeFileBytes("file1.jnl", store::encodeJournal(edits));
}

// The data file of prepare() with its one record "Bnn".
std::string renamedAnn(std::string data) {
  data.at(1) = 'B';
  return data;
}

// A replacement of the data file from file1.out and a new index.
void plantReplacement() {
  plantJournal({{store::EditKind::Write, "file1.idx", 0, std::string("\1\0", 2)},
                {store::EditKind::Truncate, "file1.idx", 2, ""},
                {store::EditKind::Rename, "file1.dat", 0, "file1.out"}});
}

const JournalCase kJournalCases[] = {
    {"sound",
     [] {
       plantReplacement();
       writeFileBytes("file1.out", renamedAnn(readFileBytes("file1.dat")));
     },
     nullptr},
    {"symlinked temporary",
     [] {
       plantReplacement();
       ASSERT_EQ(::symlink(kVictim, "file1.out"), 0);
     },
     "file1.out: a symbolic link"},
    {"hard-linked temporary",
     [] {
       plantReplacement();
       ASSERT_EQ(::link(kVictim, "file1.out"), 0);
     },
     "file1.out: has a second name"},
    {"FIFO as the temporary",
     [] {
       plantReplacement();
       ASSERT_EQ(::mkfifo("file1.out", 0644), 0);
     },
     "file1.out: not a regular file"},
    {"offset beyond the format",
     [] {
       plantJournal({{store::EditKind::Write, "file1.idx", 2000, "zz"}});
     },
     "writes beyond what the format of file1.idx allows"},
    {"offset at 2^40",
     [] {
       plantJournal({{store::EditKind::Write, "file1.dat", kTwoTo40, "PWNED"}});
     },
     "writes beyond what the format of file1.dat allows"},
    {"offset at 2^63-1",
     [] {
       plantJournal({{store::EditKind::Write, "file1.dat", kLargestOffset, "PWNED"}});
     },
     "writes beyond what the format of file1.dat allows"},
    {"length at 2^63-1",
     [] {
       plantJournal({{store::EditKind::Truncate, "file1.dat", kLargestOffset, ""}});
     },
     "makes file1.dat larger than its format allows"},
    {"write, then replace",
     [] {
       plantJournal({{store::EditKind::Write, "file1.dat", 0, "ZZW"},
                     {store::EditKind::Rename, "file1.dat", 0, "file1.out"}});
       writeFileBytes("file1.out", "NEWNEW");
     },
     "both writes and replaces file1.dat"},
    {"over the cap",
     [] {
       // Five writes of a whole comment file each: every one within the
       // format, together more than a journal may hold.
       const std::string page(3400000, 'c');
       std::vector<store::Edit> edits(5, {store::EditKind::Write, "comment1.dat", 0, page});
       plantJournal(edits);
     },
     "file1.jnl: larger than 16 MiB"},
};

TEST(HostileJournal, EachIsRefusedTouchingNothingOrFinishedWhenSound) {
  for (const JournalCase& c : kJournalCases) {
    SCOPED_TRACE(c.name);
    HangGuard guard(c.name);
    Scenario s;
    prepare(s);
    fs::create_directory("elsewhere");
    writeFileBytes(kVictim, "outside");
    const std::string oldData = readFileBytes("file1.dat");
    c.plant();
    auto before = directoryState();
    s.run();
    auto after = directoryState();
    after.erase(platform::kChangeLockName);  // the lock readers wait on, empty
    EXPECT_EQ(readFileBytes(kVictim), "outside");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kVictim)));
    if (!c.reason) {
      reachesOpeningMenu(s, Kind::Fifo);
      EXPECT_EQ(after.count("file1.jnl") + after.count("file1.out"), 0u);
      EXPECT_EQ(readFileBytes("file1.idx"), std::string("\1\0", 2));
      EXPECT_EQ(readFileBytes("file1.dat"), renamedAnn(oldData));
      for (const char* other : {"file1.def", "comment1.dat", "file2.def", "file10.dat"})
        EXPECT_EQ(after[other], before[other]) << other;
      continue;
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(s.text(27, 11, 23), "Cannot finish file1.jnl") << s.screen();
    s.press({keys::Enter}).run();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.exitCode(), platform::kExitFailure);
    EXPECT_NE(s.report().find(c.reason), std::string::npos) << s.report();
    EXPECT_NE(s.report().find("move file1.jnl aside"), std::string::npos) << s.report();
  }
}

}  // namespace
}  // namespace filora::test
