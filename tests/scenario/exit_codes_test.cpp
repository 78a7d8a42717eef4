// How filora ends: Quit with 0, every stop on a failure with 1 after its
// message, a run-time error with its error number.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_exit.h"
#include "shell/app.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

using platform::FileOp;

struct EndCase {
  const char* name;
  std::function<void(Scenario&)> setUp;
  std::vector<KeyStep> keys;  // after the program has stopped to wait
  std::string shown;          // on the screen before those keys
  int exitCode;
  bool report;  // a run-time error report on stderr
};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, EndsWithItsExitCode) {
  const EndCase& c = GetParam();
  Scenario s;
  c.setUp(s);
  s.run();
  if (!c.shown.empty()) {
    EXPECT_TRUE(s.screenContains(c.shown)) << s.screen();
  }
  if (!c.keys.empty()) {
    for (const KeyStep& k : c.keys) s.press({k});
    s.run();
  }
  ASSERT_TRUE(s.ended()) << s.screen();
  EXPECT_EQ(s.exitCode(), c.exitCode);
  EXPECT_EQ(!s.report().empty(), c.report) << s.report();
}

void fault(FileOp op, const char* file, int code = platform::kIoAccessDenied, int skip = 0) {
  filora::test::addFileFault({op, file, code, skip});
}

// A database whose index names record 7 of a data file of 3 records: the
// record list meets the end of the file and takes the I/O-error exit.
void indexBeyondTheData(Scenario&) {
  fixture::define(0, "Numbers", {{"Name", 20}});
  for (int r = 1; r <= 3; ++r) fixture::putRecord(0, r, {"r" + std::to_string(r)});
  fixture::setIndex(0, {1, 2, 7});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEnd,
    ::testing::Values(
        EndCase{"QuitFromTheOpeningMenu", [](Scenario&) {}, {keys::Esc}, " File 1    ", 0, false},
        EndCase{"StartUpStopOnTheDefinition",
                [](Scenario&) { fault(FileOp::Open, "file1.def"); },
                {keys::Enter},
                "Cannot access disk",
                1,
                false},
        EndCase{"StartUpStopOnTheData",
                [](Scenario&) { fault(FileOp::Create, "file4.dat"); },
                {keys::Enter},
                "cannot access disk",
                1,
                false},
        EndCase{"DiskNotReady",
                [](Scenario&) { fault(FileOp::Create, "comment3.dat"); },
                {keys::Space},
                "disk not ready",
                1,
                false},
        EndCase{"FirstRunMarkerNotCreated",
                [](Scenario& s) {
                  s.firstRun();
                  fault(FileOp::Create, "file10.dat");
                },
                {},
                "",
                1,
                false},
        EndCase{"IoErrorExitWhileRunning",
                indexBeyondTheData,
                {keys::Enter, keys::Enter, keys::Enter},
                "",
                1,
                false},
        EndCase{"RunTimeErrorKeepsItsNumber",
                [](Scenario&) { fault(FileOp::Read, "file2.idx", platform::kIoReadError); },
                {},
                "",
                platform::kIoReadError,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramEnd, OutOfMemoryEndsWithCodeOne) {
  fixture::Sandbox box;
  std::ofstream("file10.dat").close();
  // The allocation fails where the opening menu waits for its first key.
  box.backend().setWhenScriptEmpty([]() -> bool { throw std::bad_alloc(); });
  const RunResult result = runFilora();
  box.backend().setWhenScriptEmpty(nullptr);
  EXPECT_EQ(result.exitCode, platform::kExitFailure);
  EXPECT_EQ(result.report, "");
}

}  // namespace
}  // namespace filora::test
