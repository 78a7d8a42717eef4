// Characters typed in a UTF-8 terminal, through the real program: those that
// code page 437 holds are stored as its bytes in a field title, a field and
// a comment line, and come back on the screen after the program is started
// again; those it cannot hold ring the terminal's bell and store nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/formats.h"
#include "support/fixtures.h"
#include "support/scenario.h"
#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

using filora::test::readFileBytes;
namespace fixture = filora::test::fixture;

// What is typed (UTF-8) and what the code page stores for it; the euro sign
// and the CJK character have no code page byte.
struct Typed {
  std::string utf8;
  std::string stored;
};
const Typed kTitle = {"Pr\u00FCf\u00E9\u00A3\u00BD\u00DF",
                      "Pr\x81"
                      "f\x82\x9C\xAB\xE1"};
const Typed kValue = {"Caf\u00E9\u00FC\u00A3\u00BD\u00DF", "Caf\x82\x81\x9C\xAB\xE1"};
const Typed kComment = {"Z\u00FCrich \u00BD\u00A3\u00DF\u00E9", "Z\x81rich \xAB\x9C\xE1\x82"};
const std::string kEuro = "\u20AC", kCjk = "\u6F22";

class TypedCharacters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    filora::test::writeFileBytes("file10.dat", "");  // not the first run: no splash
    fixture::define(0, "People", {{"Name", 20}});
  }

  int bells() const {
    const std::string log = readFileBytes(bellLog_.path() + "/bells");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  // Types text that holds one untypable character and waits for its bell.
  bool typeAndHearBell(TmuxSession& tmux, const std::string& text) {
    const int before = bells();
    tmux.type(text);
    return tmux.waitFor([&](const std::vector<std::string>&) { return bells() == before + 1; });
  }
  void startFilora(TmuxSession& tmux, const std::string& mark) {
    tmux.type("clear; " FILORA_BINARY "; echo " + mark + "=$?");
    tmux.keys({"Enter"});
  }

  filora::test::ScratchDir data_;  // the current directory while the test runs
  TempDir bellLog_;
};

TEST_F(TypedCharacters, CodePageLettersAreStoredAndShownAndOthersRingTheBell) {
  TmuxSession tmux(data_.path());
  ASSERT_TRUE(tmux.ok());
  tmux.recordBellsIn(bellLog_.path() + "/bells");
  startFilora(tmux, "FIRST");
  ASSERT_TRUE(tmux.waitForText(" People ")) << tmux.screenText();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Main Menu for")) << tmux.screenText();

  // Define, Titles: the field's title.
  tmux.keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.waitForText(" Titles ")) << tmux.screenText();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Choose field title to change")) << tmux.screenText();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Enter new title:")) << tmux.screenText();
  tmux.type(kTitle.utf8);
  ASSERT_TRUE(tmux.waitForText(kTitle.utf8)) << tmux.screenText();
  EXPECT_EQ(bells(), 0) << "a letter the code page holds rang the bell";
  EXPECT_TRUE(typeAndHearBell(tmux, kEuro));
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Choose field title to change")) << tmux.screenText();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitForText(" Titles ")) << tmux.screenText();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitForText("Main Menu for")) << tmux.screenText();

  // Add: a field and a comment line, untypable characters between the others.
  tmux.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.waitForText(kTitle.utf8)) << tmux.screenText();
  tmux.type(kValue.utf8.substr(0, 5));  // "Caf" and é
  EXPECT_TRUE(typeAndHearBell(tmux, kEuro));
  tmux.type(kValue.utf8.substr(5));
  EXPECT_TRUE(typeAndHearBell(tmux, kCjk));
  ASSERT_TRUE(tmux.waitForText(kValue.utf8)) << tmux.screenText();
  tmux.keys({"PgDn"});
  ASSERT_TRUE(tmux.waitForText("Comments:")) << tmux.screenText();
  EXPECT_TRUE(typeAndHearBell(tmux, kComment.utf8 + kCjk));
  ASSERT_TRUE(tmux.waitForText(kComment.utf8)) << tmux.screenText();
  tmux.keys({"PgUp"});
  ASSERT_TRUE(tmux.waitForText(kValue.utf8)) << tmux.screenText();
  tmux.keys({"F10"});
  ASSERT_TRUE(tmux.waitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find(kValue.utf8) != std::string::npos) return false;
    return true;
  })) << "a fresh form after F10\n"
      << tmux.screenText();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitForText("Main Menu for")) << tmux.screenText();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitForText(" Quit ")) << tmux.screenText();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.waitForText("FIRST=0")) << tmux.screenText();

  // The stored bytes are the code page's, and nothing of the others.
  const std::string def = readFileBytes("file1.def");
  ASSERT_GE(def.size(), 2 * sizeof(filora::FieldDef));
  filora::FieldDef field;
  std::copy_n(def.data() + sizeof(filora::FieldDef), sizeof field, reinterpret_cast<char*>(&field));
  EXPECT_EQ(field.name(), kTitle.stored);
  EXPECT_EQ(readFileBytes("file1.dat"), fixture::recordBytes(0, {kValue.stored}));
  const std::string page = fixture::commentPageBytes(0, 1);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.substr(0, 1 + kComment.stored.size()),
            static_cast<char>(kComment.stored.size()) + kComment.stored);

  // Started again, the program shows them as they were typed.
  startFilora(tmux, "SECOND");
  ASSERT_TRUE(tmux.waitForText(" People ")) << tmux.screenText();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Main Menu for")) << tmux.screenText();
  tmux.keys({"Enter"});  // All
  ASSERT_TRUE(tmux.waitForText(kValue.utf8)) << tmux.screenText();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText(kTitle.utf8)) << tmux.screenText();
  ASSERT_TRUE(tmux.waitForText(kValue.utf8)) << tmux.screenText();
  tmux.keys({"PgDn"});
  EXPECT_TRUE(tmux.waitForText(kComment.utf8)) << tmux.screenText();
  tmux.keys({"PgUp", "Escape"});
}

}  // namespace
}  // namespace terminal_test
