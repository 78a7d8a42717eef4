// The field line editor: typing, the editing keys, the leaving keys of both
// modes, wrapping and scrolling in a window, and the keys that open other
// screens (F1, F6, PgDn, Alt-P).
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "comments/comment_pages.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/printer.h"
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

// A help file of 2000-byte topics whose line 1 names the topic.
void writeHelpFile(const std::string& name, const std::string& prefix, int topics) {
  // Topic t fills bytes (t - 1) * 2000 onward: a length byte, then "prefix topic t", with the rest
  // left zero.
  std::string bytes(static_cast<size_t>(topics) * 2000, '\0');
  for (int t = 1; t <= topics; ++t) {
    const std::string line = prefix + " topic " + std::to_string(t);
    bytes[static_cast<size_t>(t - 1) * 2000] = static_cast<char>(line.size());
    bytes.replace(static_cast<size_t>(t - 1) * 2000 + 1, line.size(), line);
  }
  test::writeFileBytes(name, bytes);
}

struct EditResult {
  std::string text;
  // 255 is a starting value that none of the exit codes expected here uses.
  uint8_t exitCode = 255;
  int cursorX = 0, cursorY = 0;
  uint8_t insertMode = 0;
};

class FieldEditorTest : public ::testing::Test {
 protected:
  // Console calls go to the capturing backend from here on, so screen cells, sounds and keys can
  // be read back.
  void SetUp() override { platform::attachBackend(&backend); }

  void press(const std::vector<KeyStep>& steps) {
    for (const KeyStep& s : steps) {
      // A Key step is queued as it is; text steps become one key per character with scan code 0.
      if (const Key* k = std::get_if<Key>(&s))
        backend.pushKey(*k);
      else {
        std::string t = std::holds_alternative<std::string>(s) ? std::get<std::string>(s)
                                                               : std::get<const char*>(s);
        // The cast to uint8_t keeps code page bytes above 127 as they are instead of
        // sign-extending them.
        for (char c : t) backend.pushKey({static_cast<uint8_t>(c), 0});
      }
    }
  }

  // Edits text at (x, y) of the current window with the given keys.
  EditResult edit(std::string text, int maxLength, uint8_t insertMode,
                  const std::vector<KeyStep>& steps, bool plain = false, int helpTopic = 5,
                  int x = 1, int y = 1) {
    // Keys are queued before editField runs because it reads them from the backend queue as it
    // goes.
    press(steps);
    platform::gotoXY(x, y);
    EditResult r;
    // The mode is passed by reference through r, so an Ins toggle during editing comes back in
    // r.insertMode.
    r.insertMode = insertMode;
    // As on the entry form, PgDn opens the comment pages of slot 0.
    editField(text, static_cast<int>(text.size()), maxLength, r.insertMode, plain, r.exitCode,
              helpTopic, [] { editComments(0, ws().db[0].fieldValues[1]); });
    r.text = text;
    // The cursor position is read after editField returns and is relative to the current window.
    r.cursorX = platform::whereX();
    r.cursorY = platform::whereY();
    return r;
  }

  test::fixture::Sandbox box;
  CapturingBackend backend;
};

// ---- Editing keys -------------------------------------------------------

struct EditCase {
  const char* name;
  std::string text;
  int maxLength;
  uint8_t insertMode;
  std::vector<KeyStep> keys;  // Enter is pressed after them
  std::string expected;
  int cursorIndex;  // the cursor's index in the text after the keys
};

class EditingKeys : public FieldEditorTest, public ::testing::WithParamInterface<EditCase> {};

// Enter is appended to every case, so each case must end with exit code 1 and an empty key queue.
TEST_P(EditingKeys, GiveTextAndCursor) {
  const EditCase& c = GetParam();
  std::vector<KeyStep> steps = c.keys;
  steps.push_back(keys::Enter);
  const EditResult r = edit(c.text, c.maxLength, c.insertMode, steps);
  EXPECT_EQ(r.text, c.expected);
  EXPECT_EQ(r.cursorX, c.cursorIndex) << "cursor column (field starts at column 1)";
  EXPECT_EQ(r.exitCode, 1);
  // What is on screen agrees with the text.
  std::string shown;
  // The characters on row 1 must match the text as well.
  for (int x = 1; x <= static_cast<int>(c.expected.size()); ++x)
    shown += static_cast<char>(platform::cellChar(x, 1));
  EXPECT_EQ(shown, c.expected);
  EXPECT_EQ(backend.keysLeft(), 0u);
}

// The two insertMode values editField takes: 0 types over and 1 inserts.
constexpr uint8_t kOver = 0, kIns = 1;

INSTANTIATE_TEST_SUITE_P(
    FieldEditor, EditingKeys,
    ::testing::Values(
        EditCase{"FirstKeyTypesOver", "Smith", 10, kOver, {"x"}, "x", 2},
        EditCase{"FirstKeyTypesOverInInsertMode", "Smith", 10, kIns, {"x"}, "x", 2},
        EditCase{"RightThenOvertype", "Smith", 10, kOver, {keys::Right, "x"}, "Sxith", 3},
        EditCase{"RightThenInsert", "Smith", 10, kIns, {keys::Right, "x"}, "Sxmith", 3},
        EditCase{"InsertAtMaxLengthLosesLast", "abc", 3, kIns, {keys::Right, "z"}, "azb", 3},
        EditCase{"OvertypeStopsOnLastCell", "", 3, kOver, {"abcd"}, "abd", 3},
        EditCase{"InsertStopsAtMaxLength", "", 3, kIns, {"abcd"}, "abd", 3},
        EditCase{"BackspaceOnLastOfFullField",
                 "abc",
                 3,
                 kOver,
                 {keys::Right, keys::Right, keys::Backspace},
                 "ab",
                 2},
        EditCase{"BackspaceInMiddleBlanks",
                 "abcd",
                 10,
                 kOver,
                 {keys::Right, keys::Right, keys::Backspace},
                 "a cd",
                 2},
        EditCase{
            "BackspaceAfterEnd", "abcd", 10, kOver, {keys::CtrlRight, keys::Backspace}, "abc", 4},
        EditCase{"BackspaceAtStartNothing", "abcd", 10, kOver, {keys::Backspace}, "abcd", 1},
        EditCase{"DelInMiddle", "abcd", 10, kOver, {keys::Right, keys::Del}, "acd", 2},
        EditCase{"DelAfterEndNothing", "ab", 10, kOver, {keys::CtrlRight, keys::Del}, "ab", 3},
        EditCase{"DelEndsTypeOver", "Smith", 10, kOver, {keys::Del, "x"}, "xith", 2},
        EditCase{"LeftEndsTypeOver",
                 "abc",
                 10,
                 kOver,
                 {keys::Right, keys::Right, keys::Left, "x"},
                 "axc",
                 3},
        EditCase{"RightStopsAfterEnd",
                 "ab",
                 10,
                 kOver,
                 {keys::Right, keys::Right, keys::Right, keys::Right, "x"},
                 "abx",
                 4},
        EditCase{"RightStopsAtMaxLength",
                 "abc",
                 3,
                 kOver,
                 {keys::Right, keys::Right, keys::Right, "x"},
                 "abx",
                 3},
        EditCase{"InsToggles", "Smith", 10, kOver, {keys::Right, keys::Ins, "x"}, "Sxmith", 3},
        EditCase{"TypingAfterWordJump", "one two", 10, kOver, {keys::CtrlRight, "x"}, "one xwo", 6},
        EditCase{
            "ControlKeysIgnored", "ab", 10, kOver, {Key{9, 0}, Key{1, 0}, Key{0, 60}}, "ab", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Word jumps ----------------------------------------------------------

struct WordCase {
  const char* name;
  std::string text;
  int maxLength;
  // Starting from index 1, two presses reach index 3.
  int rightPresses;  // Right presses to the starting index
  Key key;
  int expectedIndex;
};

class WordJumps : public FieldEditorTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordJumps, LandOnIndex) {
  const WordCase& c = GetParam();
  std::vector<KeyStep> steps(static_cast<size_t>(c.rightPresses), keys::Right);
  steps.push_back(c.key);
  steps.push_back(keys::Enter);
  const EditResult r = edit(c.text, c.maxLength, kOver, steps);
  EXPECT_EQ(r.cursorX, c.expectedIndex);
  EXPECT_EQ(r.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    FieldEditor, WordJumps,
    ::testing::Values(WordCase{"RightFromFirstWord", "one two", 10, 0, keys::CtrlRight, 5},
                      WordCase{"RightFromLastWordToEnd", "one two", 10, 4, keys::CtrlRight, 8},
                      WordCase{"RightInFullFieldStays", "one two", 7, 4, keys::CtrlRight, 5},
                      WordCase{"RightStopsAfterLastNonBlank", "ab  ", 10, 0, keys::CtrlRight, 3},
                      WordCase{"UnderscoreIsWordChar", "x_y z", 10, 0, keys::CtrlRight, 5},
                      WordCase{"DotIsNotWordChar", "x.y z", 10, 0, keys::CtrlRight, 3},
                      WordCase{"LeftFromEnd", "one two", 10, 7, keys::CtrlLeft, 5},
                      WordCase{"LeftFromSecondWord", "one two", 10, 4, keys::CtrlLeft, 1},
                      WordCase{"LeftOverTrailingBlanks", "ab  ", 10, 4, keys::CtrlLeft, 3},
                      WordCase{"LeftAtStartStays", "one two", 10, 0, keys::CtrlLeft, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Leaving keys ----------------------------------------------------------

struct LeaveCase {
  const char* name;
  Key key;
  uint8_t exitCode;
};

class NavigationExit : public FieldEditorTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(NavigationExit, LeavesWithCodeAndKeepsText) {
  const LeaveCase& c = GetParam();
  const EditResult r = edit("Smith", 10, kOver, {keys::Right, c.key});
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.text, "Smith");
  // Every leaving key also hides the cursor.
  EXPECT_FALSE(platform::cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    FieldEditor, NavigationExit,
    ::testing::Values(LeaveCase{"Up", keys::Up, 0}, LeaveCase{"Down", keys::Down, 1},
                      LeaveCase{"Enter", keys::Enter, 1}, LeaveCase{"Esc", keys::Esc, 2},
                      LeaveCase{"F8", keys::F8, 2}, LeaveCase{"Home", keys::Home, 3},
                      LeaveCase{"End", keys::End, 4}, LeaveCase{"F10", keys::F10, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldEditorTest, PlainModeEscEmptiesTextWithCode2) {
  // Only plain mode empties the text on Esc; NavigationExit shows Esc keeping it otherwise.
  const EditResult r = edit("Smith", 10, kOver, {keys::Esc}, true);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.text, "");
}

TEST_F(FieldEditorTest, PlainModeIgnoresNavigationKeysAndEnterGives7) {
  // Any of these acting would leave early, ask a question or open a screen
  // that waits for keys the script does not have.
  const EditResult r = edit("Smith", 10, kOver,
                            {keys::Up, keys::Down, keys::F10, keys::PgDn, keys::AltP, keys::F6,
                             keys::Home, keys::End, keys::F8, keys::Enter},
                            true);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.text, "Smith");
  EXPECT_EQ(backend.keysLeft(), 0u);
  // An empty LPT1 file shows that Alt-P printed nothing.
  EXPECT_EQ(test::readFileBytes("LPT1"), "");
}

TEST_F(FieldEditorTest, PlainModeStillEdits) {
  // The first key "a" goes into the empty text, and X is then inserted before b.
  const EditResult r = edit("", 20, kIns, {"ab", keys::Left, "X", keys::Enter}, true);
  EXPECT_EQ(r.text, "aXb");
  EXPECT_EQ(r.exitCode, 7);
}

// Code page characters beyond ASCII are typed like any other, in a field and
// on a comment line; a character the code page cannot hold types nothing
// and rings the bell once. The control pictures, the house (127) and the
// blank-looking 255 are no typed characters.
TEST_F(FieldEditorTest, CodePageCharactersAreTypedAndUntypableOnesRingTheBell) {
  const std::string typed = "\x82\x81\x9c\xab\xe1\xc4";  // é ü £ ½ ß ─
  for (const bool commentLine : {false, true}) {
    SCOPED_TRACE(commentLine ? "comment line" : "field");
    const size_t soundsBefore = backend.soundLog().size();
    // kUntypableKey should ring the bell, and bytes 1, 127 and 255 type nothing, so only "Caf" and
    // the typed code page characters reach the text.
    press({"Caf", platform::kUntypableKey, typed, std::string("\x01\x7f\xff"), keys::Enter});
    std::string text;
    uint8_t mode = kIns, code = 0;
    platform::gotoXY(1, 4);
    if (commentLine)
      editCommentLine(text, 0, 79, mode, false, code);
    else
      editField(text, 0, 40, mode, false, code, 5);
    const std::string expected = "Caf" + typed;
    EXPECT_EQ(text, expected);
    // Each row is 160 bytes, a character byte and an attribute byte per cell, so row 4 starts at
    // offset 480 and column i + 1 is read at i * 2.
    const uint8_t* row4 = platform::cellMemory() + 3 * 160;
    // The two cells after the text must stay blank, showing that the ignored keys printed nothing.
    for (size_t i = 0; i < expected.size() + 2; ++i)
      EXPECT_EQ(row4[i * 2], static_cast<uint8_t>(i < expected.size() ? expected[i] : ' '))
          << "column " << i + 1;
    // Only the sounds logged during this pass are counted: exactly one "sound " entry, followed
    // last by "nosound".
    const std::vector<std::string> sounds(backend.soundLog().begin() + soundsBefore,
                                          backend.soundLog().end());
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
                            [](const std::string& s) { return s.rfind("sound ", 0) == 0; }),
              1);
    EXPECT_EQ(sounds.empty() ? "" : sounds.back(), "nosound");
  }
}

TEST_F(FieldEditorTest, InsertModeFlipCarriesBackToCaller) {
  // Ins flips the mode, and editField hands the flipped value back to the caller.
  EXPECT_EQ(edit("a", 5, kOver, {keys::Ins, keys::Enter}).insertMode, kIns);
  EXPECT_EQ(edit("a", 5, kIns, {keys::Ins, keys::Enter}).insertMode, kOver);
}

// ---- Length limits -----------------------------------------------------------

struct ClampCase {
  int maxLength;
  size_t typed;
  size_t expectedLength;
};

class MaxLengthClamp : public FieldEditorTest, public ::testing::WithParamInterface<ClampCase> {};

// maxLength is held to 1..255 in both modes, and the final typed key always lands in the last
// cell.
TEST_P(MaxLengthClamp, KeepsTextWithinOneToTwoFiftyFive) {
  const ClampCase& c = GetParam();
  for (uint8_t mode : {kOver, kIns}) {
    std::string typed;
    for (size_t i = 0; i < c.typed; ++i) typed += static_cast<char>('a' + i % 26);
    const EditResult r = edit("", c.maxLength, mode, {typed, keys::Enter});
    ASSERT_EQ(r.text.size(), c.expectedLength) << "insertMode " << int(mode);
    EXPECT_EQ(r.text.substr(0, c.expectedLength - 1), typed.substr(0, c.expectedLength - 1));
    EXPECT_EQ(r.text.back(), typed.back());  // the last key lands in the last cell
  }
}

INSTANTIATE_TEST_SUITE_P(FieldEditor, MaxLengthClamp,
                         ::testing::Values(ClampCase{300, 260, 255}, ClampCase{255, 256, 255},
                                           ClampCase{0, 2, 1}, ClampCase{-4, 3, 1}),
                         [](const auto& info) {
                           const int m = info.param.maxLength;
                           // Negative lengths are named "Minus4", since test names may hold only
                           // letters, digits and underscores.
                           return (m < 0 ? "Minus" + std::to_string(-m) : std::to_string(m));
                         });

TEST_F(FieldEditorTest, CallerLengthLongerThanTextIsBlankPadded) {
  std::string text = "ab";
  uint8_t mode = kOver, code = 0;
  backend.pushKey(keys::Enter);
  platform::gotoXY(1, 1);
  // A caller length of 4 for "ab" makes the editor work on a 4-character text padded with blanks.
  editField(text, 4, 10, mode, false, code, 5);
  EXPECT_EQ(text, "ab  ");
}

// ---- Wrapping and scrolling in a window ------------------------------------

struct WindowCase {
  uint8_t insertMode;
  std::string typed;
  std::string lastRow;  // the window's last row afterwards
  int cursorX;
};

class WindowedEditing : public FieldEditorTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowedEditing, TextWrapsAndWindowScrollsAtBottomRight) {
  const WindowCase& c = GetParam();
  // A window of 10 x 3 at (11, 5); the field starts at its column 6, last row.
  for (int x = 1; x <= 80; ++x)
    for (int y = 1; y <= 25; ++y) platform::cellMemory()[(y - 1) * 160 + (x - 1) * 2] = '.';
  // The window spans columns 11 to 20 and rows 5 to 7, 10 wide and 3 high; "XYZ" goes on its row
  // 2.
  platform::setWindow(11, 5, 20, 7);
  platform::gotoXY(1, 2);
  platform::writeText("XYZ");
  // The field starts at window column 6 of row 3, screen cells 16 to 20 of row 7, so "abcde" fills
  // that row to its last cell and the window scrolls up one line.
  const EditResult r = edit("", 20, c.insertMode, {c.typed, keys::Enter}, false, 5, 6, 3);
  EXPECT_EQ(r.text, c.typed);

  auto rowText = [](int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(platform::cellChar(x + i, y));
    return s;
  };
  EXPECT_EQ(rowText(11, 5, 3), "XYZ") << "window scrolled up one line";
  EXPECT_EQ(rowText(16, 6, 5), "abcde") << "start moved up with the scroll";
  EXPECT_EQ(rowText(11, 7, 10), c.lastRow) << "continues at column 1 of the new last row";
  EXPECT_EQ(rowText(10, 5, 1), ".") << "cells left of the window untouched";
  EXPECT_EQ(rowText(21, 7, 1), ".") << "cells right of the window untouched";
  EXPECT_EQ(rowText(11, 8, 10), "..........") << "cells below the window untouched";
  EXPECT_EQ(r.cursorX, c.cursorX);
  EXPECT_EQ(r.cursorY, 3);
}

INSTANTIATE_TEST_SUITE_P(FieldEditor, WindowedEditing,
                         ::testing::Values(WindowCase{kOver, "abcde", "          ", 1},
                                           WindowCase{kOver, "abcdefgh", "fgh       ", 4},
                                           WindowCase{kIns, "abcde", "          ", 1}),
                         [](const auto& info) {
                           return std::string(info.param.insertMode ? "Insert_" : "Overtype_") +
                                  info.param.typed;
                         });

TEST_F(FieldEditorTest, InsertInMiddleRewritesOverTheRowEnd) {
  platform::setWindow(11, 5, 20, 9);
  // From window column 6 only 5 characters fit on row 1; inserting X after a gives "aXbcd" there
  // and "efgh" on row 2, with the cursor after X at column 8.
  const EditResult r = edit("abcdefgh", 20, kIns, {keys::Right, "X", keys::Enter}, false, 5, 6, 1);
  EXPECT_EQ(r.text, "aXbcdefgh");
  std::string row1, row2;
  for (int x = 16; x <= 20; ++x) row1 += static_cast<char>(platform::cellChar(x, 5));
  for (int x = 11; x <= 15; ++x) row2 += static_cast<char>(platform::cellChar(x, 6));
  EXPECT_EQ(row1, "aXbcd");
  EXPECT_EQ(row2, "efgh ");
  EXPECT_EQ(r.cursorX, 8);
}

TEST_F(FieldEditorTest, LeftAndRightCrossRowEnds) {
  platform::setWindow(11, 5, 20, 9);
  // 'abcdefgh' from column 6: e at the last column of row 1, f at column 1 of row 2.
  const EditResult r = edit("abcdefgh", 20, kOver,
                            {keys::Right, keys::Right, keys::Right, keys::Right, keys::Right,
                             keys::Right, keys::Left, keys::Left, "x", keys::Enter},
                            false, 5, 6, 1);
  // Six Rights reach g at row 2, column 2, and two Lefts go back over the row end to e at column
  // 10 of row 1; x replaces e and the cursor moves on to f at row 2, column 1.
  EXPECT_EQ(r.text, "abcdxfgh");
  EXPECT_EQ(r.cursorX, 1);
  EXPECT_EQ(r.cursorY, 2);
  EXPECT_EQ(platform::cellChar(20, 5), 'x');
}

TEST_F(FieldEditorTest, LongTextWrittenOverRowsAtEntry) {
  // 50 characters from column 71: 10 on row 3, then 40 from column 1 of row 4.
  const std::string text(50, 'q');
  const EditResult r = edit(text, 120, kOver, {keys::Enter}, false, 5, 71, 3);
  EXPECT_EQ(platform::cellChar(70, 3), ' ');
  EXPECT_EQ(platform::cellChar(80, 3), 'q');
  EXPECT_EQ(platform::cellChar(1, 4), 'q');
  EXPECT_EQ(platform::cellChar(40, 4), 'q');
  EXPECT_EQ(platform::cellChar(41, 4), ' ');
  EXPECT_EQ(r.cursorX, 71) << "cursor back at the start";
  EXPECT_EQ(r.cursorY, 3);
}

// ---- Keys that open other screens --------------------------------------------

TEST_F(FieldEditorTest, F6AnsweredYesDeletes) {
  // F6 answered "y" leaves with code 6 and the text unchanged.
  const EditResult r = edit("Smith", 10, kOver, {keys::F6, "y"});
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_EQ(r.text, "Smith");
  // The question was on screen while the box waited.
  EXPECT_EQ(backend.text(1, 27, 11, 28), "Delete Record: Are you Sure?");
}

TEST_F(FieldEditorTest, F6AnsweredNoGoesOnEditing) {
  // Answering "n" closes the box and editing resumes where it was, so x overtypes the m at index
  // 2.
  const EditResult r = edit("Smith", 10, kOver, {keys::Right, keys::F6, "n", "x", keys::Enter});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.text, "Sxith");
  EXPECT_EQ(platform::cellChar(27, 11), ' ') << "the box is gone";
  EXPECT_EQ(r.cursorX, 3);
}

TEST_F(FieldEditorTest, PgDnOpensCommentsWithFieldOneAsCaptionThenBarColours) {
  // The comment caption takes the file title and field 1's value from slot 0.
  ws().db[0].fileTitle = "People";
  ws().db[0].fieldValues[1] = "Joanne";
  setColors(15, 1);
  const EditResult r =
      edit("ab", 10, kOver,
           {keys::PgDn, "note", keys::PgUp, keys::Right, keys::Right, "c", keys::Enter});
  EXPECT_EQ(r.text, "abc");
  // The comment screen was up while the first comment key was read.
  EXPECT_EQ(backend.text(1, 1, 1, 32), "Filora! People Comments: Joanne ");
  // Comment lines are stored with a length byte first, then the text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ws().commentBuffer.lines[0][1]),
                        ws().commentBuffer.lines[0][0]),
            "note");
  // Afterwards the editor writes black on light grey.
  EXPECT_EQ(platform::cellAttr(3, 1), 0x70);
  EXPECT_EQ(platform::cellChar(3, 1), 'c');
  EXPECT_TRUE(backend.cursorShown.back());
}

TEST_F(FieldEditorTest, AltPPrintsScreenAndGoesOn) {
  // Alt-P prints the screen to LPT1 and editing goes on with the first-key type-over still
  // pending, so "x" replaces "ab".
  const EditResult r = edit("ab", 10, kOver, {keys::AltP, "x", keys::Enter});
  EXPECT_EQ(r.text, "x");
  EXPECT_EQ(test::readFileBytes("LPT1").substr(0, 19), "\r\n\r\n\r\n\r\nFilora!\r\n\r\n");
}

struct HelpCase {
  int helpTopic;
  const char* shown;  // line 1 of the page, on row 4
};

class HelpTopics : public FieldEditorTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTopics, F1ShowsTopicAndCursorComesBack) {
  // Topics 5 and 30 come from filora.hlp, and topic 32 is shown from define.hlp as its topic 2.
  writeHelpFile("filora.hlp", "main", 30);
  writeHelpFile("define.hlp", "define", 11);
  const std::string shown = GetParam().shown;
  const EditResult r =
      edit("ab", 10, kOver, {keys::F1, keys::Space, "x", keys::Enter}, false, GetParam().helpTopic);
  EXPECT_EQ(r.text, "x");
  ASSERT_GE(backend.screens.size(), 3u);
  EXPECT_EQ(backend.text(1, 1, 4, static_cast<int>(shown.size())), shown);
  EXPECT_TRUE(backend.cursorShown[2]) << "cursor shown again after the help page";
  EXPECT_EQ(platform::cellChar(1, 4), ' ') << "help page put away";
}

INSTANTIATE_TEST_SUITE_P(FieldEditor, HelpTopics,
                         ::testing::Values(HelpCase{5, "main topic 5"},
                                           HelpCase{30, "main topic 30"},
                                           HelpCase{32, "define topic 2"}));

// ---- The comment line editor ---------------------------------------------------

struct CommentKeyCase {
  const char* name;
  Key key;
  uint8_t exitCode;
};

class CommentLineExit : public FieldEditorTest,
                        public ::testing::WithParamInterface<CommentKeyCase> {};

TEST_P(CommentLineExit, LeavingKeysAndIgnoredKeys) {
  const CommentKeyCase& c = GetParam();
  // Keys the comment line does not know come first and must do nothing.
  press({keys::Esc, keys::Home, keys::End, keys::F6, keys::F8, keys::F10, keys::AltP, "x", c.key});
  std::string text = "line";
  uint8_t mode = kIns, code = 0;
  platform::gotoXY(1, 4);
  editCommentLine(text, 4, 79, mode, false, code);
  EXPECT_EQ(code, c.exitCode);
  EXPECT_EQ(text, "xline") << "no type-over: the first key goes in at the cursor";
  EXPECT_EQ(backend.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    FieldEditor, CommentLineExit,
    ::testing::Values(CommentKeyCase{"Up", keys::Up, 0}, CommentKeyCase{"Down", keys::Down, 1},
                      CommentKeyCase{"Enter", keys::Enter, 1},
                      CommentKeyCase{"PgUp", keys::PgUp, 3}, CommentKeyCase{"PgDn", keys::PgDn, 4},
                      CommentKeyCase{"AltY", keys::AltY, 5}, CommentKeyCase{"AltN", keys::AltN, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldEditorTest, CommentLineF1ShowsTopicSix) {
  writeHelpFile("filora.hlp", "main", 20);
  press({keys::F1, keys::Space, keys::Enter});
  std::string text;
  uint8_t mode = kIns, code = 0;
  // editCommentLine takes no help topic, and F1 shows topic 6 of filora.hlp.
  editCommentLine(text, 0, 79, mode, false, code);
  EXPECT_EQ(backend.text(1, 1, 4, 12), "main topic 6");
}

}  // namespace
}  // namespace filora
