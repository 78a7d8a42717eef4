/*
 * Checks what recovery leaves after an interrupted or power-cut change, puts saved directory
 * states in place, and picks which file operations a failure sweep makes fail. Each check runs
 * store::recoverInterruptedChanges() on the current directory, reloads the database, compares it,
 * and then looks for a leftover journal or temporary file.
 */
#include "support/sweep.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/commit.h"
#include "support/file_model.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

namespace fs = std::filesystem;

// Stops at the first .jnl, .out or .new entry in directory order and puts its name in name;
// subdirectories are not entered.
bool leftovers(std::string& name) {
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".jnl" || ext == ".out" || ext == ".new") {
      name = e.path().filename().string();
      return true;
    }
  }
  return false;
}

}  // namespace

testing::AssertionResult recoversOldOrNew(const DatabaseState& before, const DatabaseState& after) {
  const store::RecoveryResult recovered = store::recoverInterruptedChanges();
  if (!recovered.ok) return testing::AssertionFailure() << "not recovered: " << recovered.advice();
  std::string problem;
  const auto state = readDatabaseState(problem);
  if (!state) return testing::AssertionFailure() << "files do not load: " << problem;
  // Only a whole old or a whole new state passes; any other state fails, and the message prints
  // all three states.
  if (*state != before && *state != after)
    return testing::AssertionFailure() << "neither old nor new:\n"
                                       << describe(*state) << "old:\n"
                                       << describe(before) << "new:\n"
                                       << describe(after);
  if (!indexesInKeyOrder(*state, problem)) return testing::AssertionFailure() << problem;
  std::string left;
  if (leftovers(left)) return testing::AssertionFailure() << left << " left behind";
  return testing::AssertionSuccess();
}

testing::AssertionResult recoversTo(const DatabaseState& expected) {
  const store::RecoveryResult recovered = store::recoverInterruptedChanges();
  if (!recovered.ok) return testing::AssertionFailure() << "not recovered: " << recovered.advice();
  std::string problem;
  const auto state = readDatabaseState(problem);
  if (!state) return testing::AssertionFailure() << "files do not load: " << problem;
  if (*state != expected)
    return testing::AssertionFailure() << "not the state expected:\n"
                                       << describe(*state) << "expected:\n"
                                       << describe(expected);
  std::string left;
  if (leftovers(left)) return testing::AssertionFailure() << left << " left behind";
  return testing::AssertionSuccess();
}

// Only the first state is checked for a .jnl file. Every state, that one included, is then put in
// place in turn and must recover to expected, and the message names the index of the one that
// fails.
testing::AssertionResult everyPowerCutKeeps(const std::vector<DirectoryState>& powerCuts,
                                            const DatabaseState& expected) {
  if (powerCuts.empty()) return testing::AssertionFailure() << "no power-cut state";
  for (const auto& [name, bytes] : powerCuts[0])
    if (name.ends_with(".jnl")) return testing::AssertionFailure() << name << " comes back";
  for (size_t i = 0; i < powerCuts.size(); ++i) {
    replaceDirectory(powerCuts[i]);
    const testing::AssertionResult r = recoversTo(expected);
    if (!r) return testing::AssertionFailure() << "state " << i << ": " << r.message();
  }
  return testing::AssertionSuccess();
}

// Every entry of the current directory is removed before the state's files are written, so no file
// outside the state survives.
void replaceDirectory(const filora::test::DirectoryState& state) {
  for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
  for (const auto& [name, bytes] : state) writeFileBytes(name, bytes);
}

// Returns 1-based operation numbers (index + 1). Consecutive reads and seeks of one file form a
// run; a run contributes its first four, its last and every 97th, and any other operation is
// always chosen. For example, a run of 200 reads at indexes 10 to 209 gives operations 11 to 14,
// 108, 205 and 210.
std::vector<int64_t> operationsToFail(const std::vector<filora::test::FileOpRecord>& trace) {
  // Only the presence of the variable counts, so any value, even an empty one, selects every
  // operation.
  const bool full = std::getenv("FILORA_FULL_SWEEP") != nullptr;
  std::vector<int64_t> chosen;
  const auto isRead = [&](size_t i) {
    return i < trace.size() &&
           (trace[i].op == platform::FileOp::Read || trace[i].op == platform::FileOp::Seek);
  };
  size_t runStart = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    // A new run starts at a non-read, at the first operation, after a non-read, or where the file
    // name changes.
    if (!isRead(i) || i == 0 || !isRead(i - 1) || trace[i].name != trace[i - 1].name) runStart = i;
    const size_t inRun = i - runStart;
    // isRead checks the bound, so the final operation of the trace always counts as the last of
    // its run.
    const bool lastOfRun = !isRead(i + 1) || trace[i + 1].name != trace[i].name;
    if (full || !isRead(i) || inRun < 4 || lastOfRun || inRun % 97 == 0)
      chosen.push_back(static_cast<int64_t>(i) + 1);
  }
  return chosen;
}

}  // namespace filora::test
