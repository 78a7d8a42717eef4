// The note that the program's last words print: the file and the reason of
// the failure that ended the run, never a failure met and handled earlier
// (the files a first run looks for and does not find).
#include <gtest/gtest.h>

#include <string>

#include "platform/program_exit.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

// An index entry that names no record ends the run through the I/O-error
// exit, although no file operation failed: the note names the index, not
// the colour file that the first run looked for.
TEST(FailureNote, ADamagedIndexEntryIsNamedNotAnEarlierMissingFile) {
  Scenario s;
  s.firstRun();  // start-up looks for files that are not there yet
  fixture::define(0, "People", {{"Name", 8}});
  fixture::addRecord(0, {"Ann"});
  fixture::setIndex(0, {1, 0});
  s.press({keys::Enter, keys::Enter}).run();  // File 1, All
  ASSERT_TRUE(s.screenContains("cannot_access_disk")) << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kExitFailure);
  EXPECT_EQ(platform::failureNote(), "file1.idx: record 0 named, not one of 1 to 1000");
}

}  // namespace
}  // namespace filora::test
