// The yes/no confirmation box: which keys answer, what it shows, and that
// it leaves the screen, attribute and cursor as it found them.
#include "screen/confirm_box.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/primitives.h"
#include "support/capturing_backend.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

using platform::Key;
namespace keys = test::keys;

using test::CapturingBackend;

// SetUp routes all console output and keys through the capturing backend. The sandbox holds files
// such as the help file.
class ConfirmBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::attachBackend(&backend); }
  test::fixture::Sandbox box;
  CapturingBackend backend;
};

struct AnswerCase {
  const char* name;
  std::vector<Key> keys;
  bool answer;
};

class Answers : public ConfirmBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

// The keys are pushed and then askYesNo must give the expected answer. If no keys are left, the
// answer came at the last key and not at an earlier one.
TEST_P(Answers, OnlyYAndNAnswer) {
  for (const Key& k : GetParam().keys) backend.pushKey(k);
  EXPECT_EQ(askYesNo("Sure?", 5), GetParam().answer);
  EXPECT_EQ(backend.keysLeft(), 0u) << "answered before the last key";
}

// Extended keys carry 0 in the first byte and the code in the second. The cases with 'Y', 'y', 'N'
// and 'n' as that code check that only plain characters answer.
INSTANTIATE_TEST_SUITE_P(
    ConfirmBox, Answers,
    ::testing::Values(
        AnswerCase{"UpperY", {{'Y', 0}}, true}, AnswerCase{"LowerY", {{'y', 0}}, true},
        AnswerCase{"UpperN", {{'N', 0}}, false}, AnswerCase{"LowerN", {{'n', 0}}, false},
        // Esc, Enter, other letters and extended keys whose scan
        // code equals a letter's code do not answer.
        AnswerCase{"OthersIgnoredThenYes",
                   {keys::Esc, keys::Enter, {'x', 0}, {'1', 0}, {0, 'Y'}, {0, 'y'}, {'y', 0}},
                   true},
        AnswerCase{"OthersIgnoredThenNo",
                   {keys::Esc, keys::Enter, keys::Space, {0, 'N'}, {0, 'n'}, {'N', 0}},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmBoxTest, ShowsQuestionAndHintsInGreenBox) {
  backend.pushKey({'n', 0});
  askYesNo("Delete Record: Are you Sure?", 5);
  ASSERT_EQ(backend.screens.size(), 1u);
  // Screen 0 is the only screen captured. The question starts at column 27, row 11, and the key
  // hints are on row 13.
  EXPECT_EQ(backend.text(0, 27, 11, 28), "Delete Record: Are you Sure?");
  EXPECT_EQ(backend.text(0, 27, 13, 27), "  <Y>es    <N>o     F1=Help");
  // Characters 201 and 188 are the double-line box corners: top-left at (25, 9) and bottom-right
  // at (55, 15).
  EXPECT_EQ(backend.text(0, 25, 9, 1), std::string(1, static_cast<char>(201)));
  EXPECT_EQ(backend.text(0, 55, 15, 1), std::string(1, static_cast<char>(188)));
  // The low nibble of the attribute is the foreground colour, so 10 means light green. The value
  // 0x70 means black on light grey.
  EXPECT_EQ(backend.attr(0, 25, 9) & 0x0F, 10) << "light green frame";
  EXPECT_EQ(backend.attr(0, 30, 12), 0x70) << "black on light grey inside";
}

// With monochrome set, the frame's foreground becomes 15, white, in place of the light green.
TEST_F(ConfirmBoxTest, MonochromeFrameIsWhite) {
  backend.setMonochrome(true);
  backend.pushKey({'n', 0});
  askYesNo("Sure?", 5);
  EXPECT_EQ(backend.attr(0, 25, 9) & 0x0F, 15);
}

TEST_F(ConfirmBoxTest, PutsBackCellsAttributeAndCursor) {
  // The cells are filled with a known pattern (i * 7, wrapping at 256), and the attribute and
  // cursor position are set. askYesNo must restore every byte and both settings when it returns.
  for (int i = 0; i < platform::kCellBytes; ++i)
    platform::cellMemory()[i] = static_cast<uint8_t>(i * 7);
  std::array<uint8_t, platform::kCellBytes> before;
  std::memcpy(before.data(), platform::cellMemory(), before.size());
  platform::setTextAttr(0x1E);
  platform::gotoXY(12, 20);
  setCursor(false);
  backend.pushKey({'Y', 0});
  EXPECT_TRUE(askYesNo("Sure?", 5));
  EXPECT_EQ(std::memcmp(before.data(), platform::cellMemory(), before.size()), 0);
  EXPECT_EQ(platform::textAttr(), 0x1E);
  EXPECT_EQ(platform::whereX(), 12);
  EXPECT_EQ(platform::whereY(), 20);
  EXPECT_TRUE(platform::cursorVisible());
}

TEST_F(ConfirmBoxTest, F1ShowsTopicOfMainHelpFileAndKeepsWaiting) {
  // The help file is made of 2000-byte records, and each topic line is a length byte followed by
  // its text. Topic 7 is read from record 6, at offset 12000, so the index is the topic minus one.
  std::string help(7 * 2000, '\0');
  const std::string line = "printing help";
  help[6 * 2000] = static_cast<char>(line.size());
  help.replace(6 * 2000 + 1, line.size(), line);
  test::writeFileBytes("filora.hlp", help);
  backend.pushKey(keys::F1);
  backend.pushKey(keys::Space);  // closes the help page
  backend.pushKey({'y', 0});
  EXPECT_TRUE(askYesNo("Print Name?", 7));
  // Three screens are captured: the box, the help page, and the box drawn again after Space closes
  // the help page.
  ASSERT_EQ(backend.screens.size(), 3u);
  EXPECT_EQ(backend.text(1, 1, 4, 13), "printing help");
  EXPECT_EQ(backend.text(2, 27, 11, 11), "Print Name?") << "the box is back after help";
}

}  // namespace
}  // namespace filora
