// The help viewer on its own: missing topics and the state it puts back.
#include "screen/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/console.h"
#include "screen/primitives.h"
#include "support/capturing_backend.h"
#include "support/fixtures.h"

namespace filora {
namespace {

using test::CapturingBackend;

// Attaches the capturing backend for screen and key checks, and copies both built help files under
// their bare names, which the tests below resize or rely on.
class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::attachBackend(&backend);
    std::filesystem::copy_file(std::filesystem::path(FILORA_BUILD_DIR) / "filora.hlp",
                               "filora.hlp");
    std::filesystem::copy_file(std::filesystem::path(FILORA_BUILD_DIR) / "define.hlp",
                               "define.hlp");
  }
  test::fixture::Sandbox box;
  CapturingBackend backend;
};

TEST_F(HelpViewer, TopicBeyondTheLastWholeRecordCannotBeShown) {
  // One byte short of 20 whole 2000-byte records, so topic 20 is cut off; topics 0 and 21 lie
  // outside the file anyway.
  std::filesystem::resize_file("filora.hlp", 20 * 2000 - 1);
  for (int topic : {20, 0, 21}) {
    // Each attempt needs one key to dismiss the error message.
    backend.pushKey({'x', 0});
    showHelp(topic);
    EXPECT_EQ(backend.text(backend.screens.size() - 1, 1, 1, 23), "Cannot access help file")
        << topic;
    EXPECT_EQ(backend.text(backend.screens.size() - 1, 1, 2, 28), "Press any key to continue...");
  }
  backend.pushKey({'x', 0});
  // Topic 19 is the last whole record, so it still shows.
  showHelp(19);
  EXPECT_EQ(backend.text(backend.screens.size() - 1, 30, 2, 37),
            "Filora! Help System:    Shorter Field");
}

TEST_F(HelpViewer, DefineHelpUsesItsOwnHeaderColumnAndNames) {
  backend.pushKey({0, 59});  // F1 on the page just closes it
  showDefineHelp(10);
  // The header sits at column 25 here, against column 30 for the main help.
  EXPECT_EQ(backend.text(0, 25, 2, 44), "Filora! Help System:    Redo (to many lines)");
  EXPECT_EQ(backend.attr(0, 25, 2), 0x1E);
  EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(HelpViewer, PutsBackScreenWindowAttributeAndCursor) {
  writeAt(5, 5, "under the page");
  platform::setWindow(10, 8, 50, 12);
  platform::gotoXY(3, 2);
  platform::setTextAttr(0x4E);
  // Snapshot of the 4000 bytes of cell memory, compared whole after the page closes.
  std::vector<uint8_t> before(platform::cellMemory(), platform::cellMemory() + 4000);
  backend.pushKey({0, 72});  // an extended key is read whole
  showHelp(3);
  EXPECT_EQ(std::vector<uint8_t>(platform::cellMemory(), platform::cellMemory() + 4000), before);
  const platform::WindowRect win = platform::currentWindow();
  EXPECT_EQ(win.x1, 10);
  EXPECT_EQ(win.y2, 12);
  EXPECT_EQ(platform::whereX(), 3);
  EXPECT_EQ(platform::whereY(), 2);
  EXPECT_EQ(platform::textAttr(), 0x4E);
  // The cursor is expected to be hidden afterwards.
  EXPECT_FALSE(platform::cursorVisible());
  EXPECT_EQ(backend.keysLeft(), 0u);
}

}  // namespace
}  // namespace filora
