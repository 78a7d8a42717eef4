// Every command that changes files, cut short at each file operation in turn:
// the process ends right after operation N (a crash), the writes that were
// not synced are lost in any combination (a power cut), or operation N
// fails (ENOSPC, EIO). After recovery the files must load and hold the state
// before the command or the state after it, by value.
//
// ./test.sh runs every crash point and every power-cut point, and fails
// every operation except long runs of record reads, of which a sample is
// failed. FILORA_FULL_SWEEP=1 fails every operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model/workspace.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "store/commit.h"
#include "store/key_order.h"
#include "support/database_state.h"
#include "support/file_model.h"
#include "support/scenario.h"
#include "support/sweep.h"

namespace filora::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

FieldDef fieldDef(const std::string& name, int width, int row, int search) {
  FieldDef f;
  f.setName(name);
  f.width = static_cast<uint16_t>(width);
  f.labelColumn = 1;
  f.labelRow = f.valueRow = static_cast<uint8_t>(row);
  f.valueColumn = 19;
  f.searchField = static_cast<uint8_t>(search);
  return f;
}

std::string text(const std::string& s, int width) {
  std::string field(static_cast<size_t>(width) + 1, '\0');
  field[0] = static_cast<char>(std::min<size_t>(s.size(), static_cast<size_t>(width)));
  s.copy(field.data() + 1, static_cast<size_t>(width));
  return field;
}

// "People" in File 1: name, city and note, `records` records numbered with
// holes (every seventh number is free), keys of mixed case and numbers, a
// comment line on every third record, the index in key order.
Files peopleDatabase(int records) {
  const std::vector<FieldDef> defs = {fieldDef(" People    ", 0, 0, 0), fieldDef("Name", 20, 4, 1),
                                      fieldDef("City", 12, 5, 0), fieldDef("Note", 40, 6, 0)};
  std::string def;
  for (const FieldDef& d : defs) def.append(reinterpret_cast<const char*>(&d), sizeof d);
  std::string data, comments;
  std::vector<uint16_t> numbers;
  std::vector<SortKey> keys;
  const char* cities[] = {"Oslo", "Rome", "Lima", "Kyiv", "Quito"};
  for (int r = 1; static_cast<int>(numbers.size()) < records; ++r) {
    const std::string name = r % 11 == 0 ? std::to_string(1000 - r)
                                         : (r % 2 ? "Name" : "name") + std::to_string(r * 37 % 500);
    data += text(name, 20) + text(cities[r % 5], 12) + text("note " + std::to_string(r), 40);
    CommentPage page;
    if (r % 3 == 0) {
      const std::string line = "comment of " + name;
      page.lines[0][0] = static_cast<uint8_t>(line.size());
      std::memcpy(&page.lines[0][1], line.data(), line.size());
    }
    comments.append(reinterpret_cast<const char*>(&page), sizeof page);
    if (r % 7 == 0 && records > 1) continue;  // a hole: stored, not indexed
    numbers.push_back(static_cast<uint16_t>(r));
    keys.push_back(makeSortKey(name));
  }
  sortEntriesByKey(numbers, keys);
  std::string idx;
  for (uint16_t n : numbers)
    idx += std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  return {{"file1.def", def}, {"file1.dat", data}, {"file1.idx", idx}, {"comment1.dat", comments}};
}

struct Command {
  const char* name;
  int records;
  std::vector<KeyStep> prepare;  // up to the key that makes the change
  std::vector<KeyStep> perform;  // that key, and what the command asks after it
};

void PrintTo(const Command& c, std::ostream* os) {
  *os << c.name;
}

using namespace keys;
const KeyStep kDefine[] = {Enter, Down, Down, Down, Enter};

std::vector<KeyStep> define(std::vector<KeyStep> rest) {
  std::vector<KeyStep> steps(std::begin(kDefine), std::end(kDefine));
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      {"StoreNewRecord",
       400,
       {Enter, Down, Down, Enter, "Aaron", Down, "Paris", PgDn, "first call", PgUp},
       {F10}},
      {"StoreRecordWithNewKey", 400, {Enter, Enter, Enter, "Zed"}, {F10}},
      {"StoreRecordSameKey", 400, {Enter, Enter, Enter, Down, "Zagreb"}, {F10}},
      {"DeleteRecord", 400, {Enter, Enter, Enter}, {F6, "Y"}},
      {"DeleteOnlyRecord", 1, {Enter, Enter, Enter}, {F6, "Y"}},
      {"LongerField", 400, define({Down, Down, Down, Enter, Down, Enter, "20"}), {Enter}},
      {"ShorterField",
       400,
       define({Down, Down, Down, Down, Enter, Down, Down, Enter, "5", Enter}),
       {"Y"}},
      {"InsertField",
       400,
       define({Down, Down, Enter, Down, Enter, "Extra", Enter, "8", Enter, "Y"}),
       {"N"}},
      {"DeleteFirstField", 400, define({Down, Down, Down, Down, Down, Enter, Enter}), {"Y"}},
      {"AddField", 400, define({Down, Enter, "Y", "Extra", Enter, "8", Enter, "Y", "N"}), {"N"}},
      {"Titles", 400, define({Enter, Enter, "Surname", Enter}), {Esc}},
      {"Searches", 400, define({Down, Down, Down, Down, Down, Down, Enter, Down}), {Space}},
      {"RemoveBase", 400, define({Down, Down, Down, Down, Down, Down, Down, Enter, "Y"}), {"Y"}},
      {"SetColor",
       400,
       define({Down, Down, Down, Down, Down, Down, Down, Down, Enter, Down, Down, Down, Down}),
       {Enter}},
      {"NewFileWizard",
       400,
       {Down, Enter, Down, Down, Down, Enter, Down, Enter, "Stock", Enter, "Part", Enter, "10",
        Enter, "N"},
       {"N"}},
  };
  return list;
}

void press(Scenario& s, const std::vector<KeyStep>& steps) {
  for (const KeyStep& step : steps) s.press({step});
}

// A fresh program waiting for the key that makes the change.
void prepare(Scenario& s, const Command& c) {
  for (const auto& [name, bytes] : peopleDatabase(c.records)) writeFileBytes(name, bytes);
  press(s, c.prepare);
  s.run();
}

struct Reference {
  DatabaseState before, after;
  int64_t changingOps = 0;
  std::vector<filora::test::FileOpRecord> trace;
};

// The command run to its end, with every file operation counted.
Reference reference(const Command& c) {
  Reference ref;
  Scenario s;
  prepare(s, c);
  std::string problem;
  auto before = readDatabaseState(problem);
  EXPECT_TRUE(before) << problem;
  filora::test::startFileOpTrace();
  press(s, c.perform);
  s.run();
  ref.changingOps = filora::test::changingFileOps();
  ref.trace = filora::test::fileOpTrace();
  filora::test::clearFileFaults();
  auto after = readDatabaseState(problem);
  EXPECT_TRUE(after) << problem;
  EXPECT_FALSE(s.ended()) << s.screen();
  if (before) ref.before = *before;
  if (after) ref.after = *after;
  EXPECT_NE(ref.before, ref.after) << c.name << " changed nothing:\n" << s.screen();
  return ref;
}

testing::AssertionResult recoversOldOrNew(const Reference& ref) {
  return test::recoversOldOrNew(ref.before, ref.after);
}

// What a sweep tried, for the log.
void report(const Command& c, const std::string& what) {
  std::printf("[ sweep    ] %-22s %s\n", c.name, what.c_str());
}

class CommitSweep : public testing::TestWithParam<Command> {};

TEST_P(CommitSweep, CrashAndPowerCutAtEveryChangingOperationLeaveOldOrNew) {
  const Command& c = GetParam();
  const Reference ref = reference(c);
  ASSERT_GT(ref.changingOps, 0);
  int crashPoints = 0, powerCutStates = 0;
  for (int64_t point = 1; point <= ref.changingOps; ++point) {
    std::vector<filora::test::DirectoryState> powerCuts;
    {
      Scenario s;
      prepare(s, c);
      filora::test::startFileOpTrace();
      filora::test::startDurabilityModel();
      filora::test::crashAfterChangingOp(point);
      press(s, c.perform);
      bool crashed = false;
      try {
        s.run();
      } catch (const filora::test::SimulatedCrash&) {
        crashed = true;
      }
      ASSERT_TRUE(crashed) << "no crash at operation " << point;
      powerCuts = filora::test::powerCutStates(16);
      filora::test::clearFileFaults();
      // A look-up that fails (EIO) stops recovery with its reason; the next
      // start, with the disk well again, finishes or undoes the change.
      for (const char* name : {"file1.jnl", "file1.out"}) {
        filora::test::addFileFault({platform::FileOp::Lookup, name, platform::kIoReadError});
        const store::RecoveryResult stoppedShort = store::recoverInterruptedChanges();
        filora::test::clearFileFaults();
        ASSERT_FALSE(stoppedShort.ok) << c.name << ", operation " << point << ", " << name;
        ASSERT_NE(stoppedShort.reason.find(std::string(name) + ": Input/output error"),
                  std::string::npos)
            << stoppedShort.reason;
      }
      ASSERT_TRUE(recoversOldOrNew(ref)) << c.name << ", killed after operation " << point;
      ++crashPoints;
      for (size_t i = 0; i < powerCuts.size(); ++i) {
        replaceDirectory(powerCuts[i]);
        ASSERT_TRUE(recoversOldOrNew(ref))
            << c.name << ", power cut after operation " << point << ", state " << i;
        ++powerCutStates;
      }
    }
  }
  report(c, std::to_string(crashPoints) + " crash points, " + std::to_string(powerCutStates) +
                " power-cut states");
}

// Durability: once the command has ended (the screen has moved on), a power
// cut that drops whatever was not synced still leaves the new state, and no
// journal comes back.
TEST_P(CommitSweep, PowerCutAfterTheCommandKeepsTheNewState) {
  const Command& c = GetParam();
  const Reference ref = reference(c);
  std::vector<filora::test::DirectoryState> powerCuts;
  {
    Scenario s;
    prepare(s, c);
    filora::test::startDurabilityModel();
    press(s, c.perform);
    s.run();
    ASSERT_FALSE(s.ended()) << s.screen();
    powerCuts = filora::test::powerCutStates(16);
    filora::test::clearFileFaults();
    ASSERT_TRUE(everyPowerCutKeeps(powerCuts, ref.after)) << c.name << ", power cut after it";
  }
  report(c, std::to_string(powerCuts.size()) + " power-cut states after the command");
}

TEST_P(CommitSweep, FailureOfEveryOperationTakesTheErrorPathAndLeavesOldOrNew) {
  const Command& c = GetParam();
  const Reference ref = reference(c);
  int failures = 0, operations = 0;
  for (int64_t op : operationsToFail(ref.trace)) {
    // Every operation fails as on a bad disk; those that change the disk
    // also as on a full one.
    ++operations;
    std::vector<int> errors = {EIO};
    if (changesDisk(ref.trace[static_cast<size_t>(op - 1)].op)) errors.push_back(ENOSPC);
    for (int err : errors) {
      Scenario s;
      prepare(s, c);
      filora::test::startFileOpTrace();
      filora::test::failOperation(op, err);
      press(s, c.perform);
      s.run();
      const auto& failing = ref.trace[static_cast<size_t>(op - 1)];
      const std::string where = std::string(c.name) + ", operation " + std::to_string(op) +
                                " (kind " + std::to_string(static_cast<int>(failing.op)) + ", " +
                                failing.name + ") failing with " + std::strerror(err);
      const bool ioErrorExit = !s.ended() && s.screenContains("cannot_access_disk");
      const bool runtimeError = s.ended() && !s.report().empty();
      ASSERT_TRUE(ioErrorExit || runtimeError) << where << "\n" << s.screen();
      if (ioErrorExit) {
        s.press({Enter}).run();
        ASSERT_TRUE(s.ended() && s.exitCode() == platform::kExitFailure) << where;
      }
      filora::test::clearFileFaults();
      ASSERT_TRUE(recoversOldOrNew(ref)) << where;
      ++failures;
    }
  }
  report(c, std::to_string(operations) + " of " + std::to_string(ref.trace.size()) +
                " operations failed, " + std::to_string(failures) + " failure runs");
}

INSTANTIATE_TEST_SUITE_P(Commands, CommitSweep, testing::ValuesIn(commands()),
                         [](const testing::TestParamInfo<Command>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace filora::test
