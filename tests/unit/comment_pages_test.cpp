// The comment pages editor: drawing of both screens, moving between lines
// and screens, deleting and inserting lines, and leaving.
#include "comments/comment_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/console.h"
#include "screen/primitives.h"
#include "support/capturing_backend.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

using platform::Key;
using test::KeyStep;
namespace keys = test::keys;

using test::CapturingBackend;

// Brings s to the 80 columns of a captured row, padding with spaces or cutting.
std::string padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

std::string lineText(int screen, int line) {
  const auto& l = ws().commentBuffer.lines[static_cast<size_t>((screen - 1) * 21 + line - 1)];
  return std::string(reinterpret_cast<const char*>(&l[1]), std::min<size_t>(l[0], 80));
}

std::vector<std::string> numberedLines(const std::string& prefix) {
  std::vector<std::string> lines;
  // Gives one screen's worth of lines, prefix followed by 1 to 21, such as L1 to L21.
  for (int i = 1; i <= 21; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

class CommentPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::attachBackend(&backend);
    // The header shows db[1]'s title, because editComments is run on slot 1; insertMode starts at
    // 1, which TypingGoesInAtCursorInBothModes shows to be insert.
    ws().db[1].fileTitle = "Clients";
    ws().insertMode = 1;
  }
  void press(const std::vector<KeyStep>& steps) {
    for (const KeyStep& s : steps) {
      if (const Key* k = std::get_if<Key>(&s))
        backend.pushKey(*k);
      else {
        std::string t = std::holds_alternative<std::string>(s) ? std::get<std::string>(s)
                                                               : std::get<const char*>(s);
        // A string step turns into one key per character with a zero second value; the uint8_t
        // cast keeps bytes of 0x80 and above as positive codes.
        for (char c : t) backend.pushKey({static_cast<uint8_t>(c), 0});
      }
    }
  }
  void pressTimes(Key k, int n) {
    for (int i = 0; i < n; ++i) backend.pushKey(k);
  }
  // Runs the editor to its end; every scripted key must have been used.
  void run(std::string_view caption = "Smith") {
    editComments(1, caption);
    // No keys left proves the editor read the whole script: it neither left early nor ignored keys
    // queued before its last PgUp.
    EXPECT_EQ(backend.keysLeft(), 0u);
  }
  test::fixture::Sandbox box;
  CapturingBackend backend;
};

TEST_F(CommentPagesTest, EmptyRecordShowsTwoScreensOfEmptyLines) {
  // The expected attribute is backColor * 16 + textColor, so 1 * 16 + 15 = 0x1F.
  ws().textColor = 15;
  ws().backColor = 1;
  press({keys::PgDn, keys::PgUp, keys::PgUp});
  run();
  // A snapshot is taken as each key is read, so three keys give three shots: shot 0 shows screen 1
  // and shot 1 shows screen 2.
  ASSERT_EQ(backend.screens.size(), 3u);
  for (size_t shot : {0u, 1u})
    for (int y = 4; y <= 24; ++y) {
      EXPECT_EQ(backend.row(shot, y), padded("")) << "screen shot " << shot << " row " << y;
      EXPECT_EQ(backend.attr(shot, 40, y), 0x1F) << "textColor on backColor";
    }
  EXPECT_EQ(backend.text(0, 75, 1, 4), "Pg.1");
  EXPECT_EQ(backend.text(1, 75, 1, 4), "Pg.2");
  // None of the 42 length bytes is set after only paging.
  for (int i = 0; i < 42; ++i) EXPECT_EQ(ws().commentBuffer.lines[static_cast<size_t>(i)][0], 0);
}

TEST_F(CommentPagesTest, HeaderRulesAndTheWordingsOfRow2) {
  const std::string caption(50, 'c');
  press({keys::PgDn, keys::PgUp, keys::PgUp});
  run(caption);
  // The first drawing of screen 1 has "Alt-Y= delete" with a space, while screen 2 and the redrawn
  // screen 1 have "Alt-Y=delete".
  const std::string tail = "Alt-N= insert line)";
  // Opening, screen 2, then screen 1 again.
  EXPECT_EQ(backend.row(0, 2),
            padded("PgUp = Exit  PgDn =more Comments       (Alt-Y= delete line, " + tail));
  EXPECT_EQ(backend.row(1, 2), padded("PgUp = Exit        (Alt-Y=delete line, " + tail));
  EXPECT_EQ(backend.row(2, 2),
            padded("PgUp = Exit  PgDn =more Comments       (Alt-Y=delete line, " + tail));
  EXPECT_EQ(backend.row(0, 1),
            padded("Filora! Clients Comments: " + caption.substr(0, 43)).replace(74, 4, "Pg.1"));
  EXPECT_EQ(backend.attr(0, 1, 1), 0x70);
  EXPECT_EQ(backend.attr(0, 80, 2), 0x70);
  const char rule = static_cast<char>(196);
  // Row 3 has 79 rule bytes and one blank; row 25 has 78 rule bytes and two blanks.
  EXPECT_EQ(backend.row(0, 3), std::string(79, rule) + " ");
  EXPECT_EQ(backend.row(0, 25), std::string(78, rule) + "  ");
}

TEST_F(CommentPagesTest, StoredLinesShownAndCutTo79OnOpening) {
  const std::string eighty(80, 'e');
  ws().commentBuffer = test::fixture::commentPage({"first", "", eighty}, {"other", eighty});
  ws().commentBuffer.lines[20][0] = 200;  // a damaged length byte
  press({keys::PgDn, keys::PgUp, keys::PgUp});
  run();
  EXPECT_EQ(backend.row(0, 4), padded("first"));
  EXPECT_EQ(backend.row(0, 6), padded(std::string(79, 'e')));
  EXPECT_EQ(backend.row(1, 4), padded("other"));
  EXPECT_EQ(backend.row(1, 5), padded(std::string(79, 'e')));
  EXPECT_EQ(lineText(1, 3), std::string(79, 'e'));
  EXPECT_EQ(lineText(2, 2), std::string(79, 'e'));
  EXPECT_EQ(ws().commentBuffer.lines[20][0], 79);
  EXPECT_EQ(lineText(1, 1), "first");
}

TEST_F(CommentPagesTest, PgUpOnScreen1PutsScreenAndCursorBack) {
  // Multiplying i by 13 wraps modulo 256 into a pattern that differs from cell to cell, so the
  // byte comparison shows the editor put back exactly the screen it covered.
  for (int i = 0; i < platform::kCellBytes; ++i)
    platform::cellMemory()[i] = static_cast<uint8_t>(i * 13);
  std::array<uint8_t, platform::kCellBytes> before;
  std::memcpy(before.data(), platform::cellMemory(), before.size());
  platform::gotoXY(33, 9);
  press({"typed", keys::PgUp});
  run();
  EXPECT_EQ(std::memcmp(before.data(), platform::cellMemory(), before.size()), 0);
  EXPECT_EQ(platform::whereX(), 33);
  EXPECT_EQ(platform::whereY(), 9);
  EXPECT_TRUE(platform::cursorVisible());
  EXPECT_EQ(lineText(1, 1), "typed") << "the buffer keeps the changes";
}

TEST_F(CommentPagesTest, EscapeIsIgnored) {
  // Esc neither leaves nor clears the line, so the "a" typed after it is kept and only PgUp ends
  // the editor.
  press({keys::Esc, "a", keys::Esc, keys::PgUp});
  run();
  EXPECT_EQ(lineText(1, 1), "a");
}

// Keys move over the lines; where "q" lands shows the line reached.
struct MoveCase {
  const char* name;
  std::vector<KeyStep> keys;  // then "q" and PgUp until the editor leaves
  int screen;
  int line;
};

class Moves : public CommentPagesTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, LandOnLine) {
  std::vector<KeyStep> steps = GetParam().keys;
  steps.push_back("q");
  steps.push_back(keys::PgUp);
  // From screen 2 the first PgUp only returns to screen 1, so a second one is needed to leave.
  if (GetParam().screen == 2) steps.push_back(keys::PgUp);
  press(steps);
  run();
  // Only the reached line may hold "q"; each of the other 41 lines must be empty.
  for (int s = 1; s <= 2; ++s)
    for (int l = 1; l <= 21; ++l)
      EXPECT_EQ(lineText(s, l), s == GetParam().screen && l == GetParam().line ? "q" : "")
          << "screen " << s << " line " << l;
}

std::vector<KeyStep> repeat(Key k, int n) {
  return std::vector<KeyStep>(static_cast<size_t>(n), k);
}
std::vector<KeyStep> join(std::vector<KeyStep> a, const std::vector<KeyStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    CommentPages, Moves,
    ::testing::Values(
        MoveCase{"UpOnLine1Stays", {keys::Up}, 1, 1},
        MoveCase{"DownMoves", {keys::Down, keys::Down}, 1, 3},
        MoveCase{"EnterMoves", {keys::Enter}, 1, 2},
        MoveCase{"UpMovesBack", {keys::Down, keys::Down, keys::Up}, 1, 2},
        MoveCase{"DownOnLine21Stays", repeat(keys::Down, 25), 1, 21},
        MoveCase{"PgDnGoesToLine1OfScreen2", {keys::Down, keys::Down, keys::PgDn}, 2, 1},
        MoveCase{
            "PgDnOnScreen2DoesNothing", {keys::PgDn, keys::Down, keys::Down, keys::PgDn}, 2, 3},
        MoveCase{"PgUpFromScreen2GoesToLine1OfScreen1",
                 join({keys::PgDn}, join(repeat(keys::Down, 5), {keys::PgUp})), 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineEditCase {
  const char* name;
  int line;
  Key key;
  std::vector<std::string> expected;  // lines 1..21 of screen 1 afterwards
};

std::vector<std::string> afterDelete(int line) {
  std::vector<std::string> l = numberedLines("L");
  l.erase(l.begin() + line - 1);
  l.push_back("");
  return l;
}
// An empty line goes in at line and L21 drops off the screen.
std::vector<std::string> afterInsert(int line) {
  std::vector<std::string> l = numberedLines("L");
  l.insert(l.begin() + line - 1, "");
  l.pop_back();
  return l;
}

class LineCommands : public CommentPagesTest, public ::testing::WithParamInterface<LineEditCase> {};

TEST_P(LineCommands, ChangeLinesAndRedraw) {
  const LineEditCase& c = GetParam();
  ws().commentBuffer = test::fixture::commentPage(numberedLines("L"), numberedLines("S"));
  press(repeat(keys::Down, c.line - 1));
  // line - 1 Downs put the cursor on the line; shot c.line is the snapshot taken while PgUp is
  // read, right after the command.
  press({c.key, keys::PgUp});
  run();
  for (int l = 1; l <= 21; ++l) {
    EXPECT_EQ(lineText(1, l), c.expected[static_cast<size_t>(l - 1)]) << "line " << l;
    // The screen shows the same while the next key is read.
    EXPECT_EQ(backend.row(static_cast<size_t>(c.line), l + 3),
              padded(c.expected[static_cast<size_t>(l - 1)]))
        << "row " << l + 3;
    EXPECT_EQ(lineText(2, l), "S" + std::to_string(l)) << "screen 2 untouched";
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommentPages, LineCommands,
    ::testing::Values(LineEditCase{"DeleteLine5", 5, keys::AltY, afterDelete(5)},
                      LineEditCase{"InsertLine5", 5, keys::AltN, afterInsert(5)},
                      LineEditCase{"DeleteLine21", 21, keys::AltY, afterDelete(21)},
                      LineEditCase{"InsertLine21", 21, keys::AltN, afterInsert(21)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommentPagesTest, LineCommandKeepsTheLine) {
  ws().commentBuffer = test::fixture::commentPage(numberedLines("L"));
  press(repeat(keys::Down, 4));
  press({keys::AltN, "new", keys::PgUp});
  run();
  EXPECT_EQ(lineText(1, 5), "new");
  EXPECT_EQ(lineText(1, 6), "L5");
}

TEST_F(CommentPagesTest, TypingGoesInAtCursorInBothModes) {
  ws().commentBuffer = test::fixture::commentPage({"hello", "world"});
  ws().insertMode = 1;
  // In insert mode X goes in before "hello"; Ins switches to overwrite, so Y replaces the w of
  // "world".
  press({"X", keys::Down, keys::Ins, "Y", keys::PgUp});
  run();
  EXPECT_EQ(lineText(1, 1), "Xhello");
  EXPECT_EQ(lineText(1, 2), "Yorld");
  EXPECT_EQ(ws().insertMode, 0) << "Ins is shared with all other editing";
}

TEST_F(CommentPagesTest, LineHoldsAtMost79) {
  // Only the first 79 of the 85 typed characters are kept.
  press({std::string(85, 'z'), keys::PgUp});
  run();
  EXPECT_EQ(lineText(1, 1), std::string(79, 'z'));
}

}  // namespace
}  // namespace filora
