// Start-up: files created on the first run, the splash, colour settings,
// damaged and unreadable files.
#include <gtest/gtest.h>

#include "model/workspace.h"
#include "platform/files.h"
#include "support/file_model.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

const char* const kDataFiles[] = {"file1.def",    "file2.def",    "file3.def",    "file4.def",
                                  "file1.idx",    "file2.idx",    "file3.idx",    "file4.idx",
                                  "file1.dat",    "file2.dat",    "file3.dat",    "file4.dat",
                                  "comment1.dat", "comment2.dat", "comment3.dat", "comment4.dat"};

// Counts the sound-log entries that equal "sound 300" exactly. Each comparison adds 1 or 0, so
// tones at any other pitch are not counted.
int beepCount(const Scenario& s) {
  int n = 0;
  for (const std::string& e : s.backend().soundLog()) n += e == "sound 300";
  return n;
}

// The first run starts with no files at all. It must create the sixteen slot files and file10.dat,
// all empty, and play the splash before the opening menu shows Files 1 to 4 and Quit.
TEST(StartUp, FirstRunCreatesEmptyFilesShowsSplashOnceAndReachesOpeningMenu) {
  Scenario s;
  s.firstRun().run();
  ASSERT_FALSE(s.ended()) << s.screen();
  for (const char* name : kDataFiles) {
    EXPECT_TRUE(s.fileExists(name)) << name;
    EXPECT_EQ(s.fileBytes(name), "") << name;
  }
  EXPECT_TRUE(s.fileExists("file10.dat"));
  EXPECT_EQ(s.fileBytes("file10.dat"), "");
  EXPECT_FALSE(s.fileExists("LPT1"));  // the printer file comes with the first print
  EXPECT_EQ(beepCount(s), 4);          // two beeps before and two after the pause
  EXPECT_GE(s.backend().clockMs(), 6010);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(s.text(32, 13 + i, 11), " File " + std::to_string(i + 1) + "    ");
  EXPECT_EQ(s.text(32, 17, 11), " Quit      ");
  EXPECT_EQ(s.attr(32, 13), 112);   // the bar on File 1
  EXPECT_EQ(s.attr(35, 10), 0x0F);  // scheme 1: white on black

  s.restart().run();  // the second start: no splash any more
  // Still 4 and not 8: the log keeps the beeps of the first run, and the second start adds none.
  EXPECT_EQ(beepCount(s), 4);
}

TEST(StartUp, SplashShowsItsBoxesAndTextsDuringThePause) {
  Scenario s;
  s.firstRun().run();
  // Picks the frame recorded at the 6010 ms delay, which is the splash pause. If several frames
  // match, the last one wins.
  const platform::HeadlessBackend::Frame* pause = nullptr;
  for (const auto& f : s.backend().delayFrames())
    if (f.delayMs == 6010) pause = &f;
  ASSERT_NE(pause, nullptr);
  // A frame holds two bytes per screen cell, character then attribute, and 160 bytes per row, with
  // 1-based coordinates. For (25, 10) the character is at 9*160 + 24*2 = 1488 and its attribute at
  // 1489.
  auto ch = [&](int x, int y) { return pause->cells[(y - 1) * 160 + (x - 1) * 2]; };
  auto at = [&](int x, int y) { return pause->cells[(y - 1) * 160 + (x - 1) * 2 + 1]; };
  auto text = [&](int x, int y, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(ch(x + i, y)));
    return out;
  };
  EXPECT_EQ(ch(25, 10), 201);  // large box, top left corner
  // Only the low nibble, the foreground colour, is compared, so the box background is left
  // unchecked.
  EXPECT_EQ(at(25, 10) & 0x0F, 10);
  EXPECT_EQ(text(44, 15, 7), "FILORA!");  // window (26, 11), position (5, 5)
  EXPECT_EQ(at(44, 15), 0x1A);            // light green on blue
  EXPECT_EQ(text(34, 17, 6), "DERUDE");
  EXPECT_EQ(ch(27, 19), 201);  // the four small boxes
  EXPECT_EQ(at(27, 19) & 0x0F, 13);
  EXPECT_EQ(ch(46, 21), 188);
  EXPECT_EQ(text(9, 15, 8), "READ THE");  // window (9, 13), after two empty lines
  EXPECT_EQ(text(9, 16, 7), " MANUAL");
  EXPECT_EQ(at(9, 15), 0x5F);  // white on magenta
}

TEST(StartUp, KeysTypedDuringTheSplashAreDiscarded) {
  Scenario s;
  // Had Enter reached the opening menu, the main menu of File 1 would show.
  s.firstRun().typeAhead({"x", keys::Enter, keys::F1}).run();
  ASSERT_FALSE(s.ended());
  // Quit still on row 17 and no "Main Menu for" show that the typed keys were dropped and the
  // opening menu remains.
  EXPECT_EQ(s.text(32, 17, 11), " Quit      ");
  EXPECT_FALSE(s.screenContains("Main Menu for"));
}

// One colour-file content, with the attributes it must give at two fixed spots of the opening
// screen.
struct ColorCase {
  const char* content;
  uint8_t textAttr;   // "Files" at (35, 10)
  uint8_t labelAttr;  // heading at (28, 1)
};

class ColorSettings : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorSettings, FirstLineSelectsTheScheme) {
  Scenario s;
  // Only file10.dat is written before the run; every other file is created by the program as on a
  // first run.
  s.writeFile("file10.dat", GetParam().content).run();
  EXPECT_EQ(s.attr(35, 10), GetParam().textAttr) << GetParam().content;
  EXPECT_EQ(s.attr(28, 1), GetParam().labelAttr) << GetParam().content;
}

// Seven cases: three spellings of "5", one "9", and three contents that fall back to the default
// pair 0x0F/0x0E, the same pair the monochrome test expects.
INSTANTIATE_TEST_SUITE_P(
    Codes, ColorSettings,
    ::testing::Values(ColorCase{"5", 0x1E, 0x1F},      // yellow on blue, white labels
                      ColorCase{"5\r\n", 0x1E, 0x1F},  // a line end changes nothing
                      ColorCase{"5\n", 0x1E, 0x1F}, ColorCase{"9", 0x5B, 0x5E},  // cyan on magenta
                      ColorCase{"10", 0x0F, 0x0E},  // not a code: scheme 1 stays
                      ColorCase{"x", 0x0F, 0x0E}, ColorCase{"", 0x0F, 0x0E}));

// Even with "5" in file10.dat, a monochrome start shows the default attributes.
TEST(StartUp, MonochromeNeverReadsTheColourFile) {
  Scenario s;
  s.monochrome().writeFile("file10.dat", "5").run();
  EXPECT_EQ(s.attr(35, 10), 0x0F);
  EXPECT_EQ(s.attr(28, 1), 0x0E);
}

// Builds one raw definition record holding only a name, as the bytes of a FieldDef. The title-only
// test shows such a record is 264 bytes in the file.
std::string titleRecord(const std::string& title) {
  FieldDef d;
  d.setName(title);
  return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

// A definition with a title record but no fields counts as undefined. The index and data files are
// emptied, the definition is kept, and the menu shows the default " File 2    " label instead of
// the title.
TEST(StartUp, TitleOnlyDefinitionIsUndefinedAndEmptiesItsDataAndIndex) {
  Scenario s;
  s.writeFile("file2.def", titleRecord(" Customers "))
      .writeFile("file2.idx", std::string("\x01\x00\x02\x00", 4))
      .writeFile("file2.dat", "leftover bytes")
      .run();
  EXPECT_EQ(s.text(32, 14, 11), " File 2    ");
  EXPECT_EQ(s.fileBytes("file2.idx"), "");
  EXPECT_EQ(s.fileBytes("file2.dat"), "");
  EXPECT_EQ(s.fileBytes("file2.def").size(), 264u);  // the definition itself stays
  EXPECT_EQ(ws().db[1].fieldCount, 0);
  EXPECT_EQ(ws().db[1].recordLength, 0);
  EXPECT_EQ(ws().db[1].fileTitle, "");
}

TEST(StartUp, DefinitionLoadsFieldsTitleAndRecordLengthAndRepairsFlags) {
  FieldDef fields[3];
  fields[0].setName("Name");
  fields[0].width = 20;
  fields[0].exactMatch = 2;   // damaged: neither 0 nor 1
  fields[0].searchField = 7;  // taken as stored
  fields[1].setName("City");
  fields[1].width = 10;
  fields[1].exactMatch = 1;
  fields[2].setName("Zip");
  fields[2].width = 5;
  std::string def = titleRecord(" People    ");
  for (const FieldDef& f : fields) def.append(reinterpret_cast<const char*>(&f), sizeof f);

  Scenario s;
  s.writeFile("file3.def", def)
      .writeFile("file3.idx", std::string("\x02\x00\x01\x00\x03", 5))
      .run();
  EXPECT_EQ(s.text(32, 15, 11), " People    ");  // the title, leading blank included
  EXPECT_EQ(ws().db[2].fieldCount, 3);
  // 38 is the three widths 20 + 10 + 5 plus one length byte for each of the three fields.
  EXPECT_EQ(ws().db[2].recordLength, 38);
  // fieldDefs is 1-based, so fields[0] is fieldDefs[1]. Its damaged exactMatch of 2 reads back as
  // 0, while searchField 7 is kept as stored.
  EXPECT_EQ(ws().db[2].fieldDefs[1].exactMatch, 0);
  EXPECT_EQ(ws().db[2].fieldDefs[1].searchField, 7);
  EXPECT_EQ(ws().db[2].fieldDefs[2].exactMatch, 1);
  EXPECT_EQ(ws().db[2].recordCount, 2);  // 5 bytes hold two whole entries
  // recordIndex is 1-based too, and each entry is two bytes, low then high: "\x02\x00" gives 2 and
  // "\x01\x00" gives 1. The odd fifth byte is dropped.
  EXPECT_EQ(ws().db[2].recordIndex[1], 2);
  EXPECT_EQ(ws().db[2].recordIndex[2], 1);
  EXPECT_EQ(s.fileBytes("file3.idx").size(), 5u);  // a defined file's index is kept
}

TEST(StartUp, IndexOfSevenBytesLoadsThreeEntriesAndLongIndexLoadsAThousand) {
  FieldDef field;
  field.setName("Key");
  field.width = 10;
  const std::string def =
      titleRecord(" A         ") + std::string(reinterpret_cast<const char*>(&field), sizeof field);
  std::string longIndex;
  // Entry i is written low byte first, so 1200 entries make 2400 bytes; entry 300, for example, is
  // the pair 0x2C, 0x01.
  for (int i = 1; i <= 1200; ++i) longIndex += std::string{char(i & 0xFF), char(i >> 8)};

  Scenario s;
  s.writeFile("file1.def", def)
      .writeFile("file1.idx", std::string("\x01\x00\x02\x00\x03\x00\x04", 7))
      .writeFile("file4.def", def)
      .writeFile("file4.idx", longIndex)
      .run();
  // Seven bytes give three whole entries. The 1200-entry index is cut to 1000 entries, and entry
  // 1000 holds 1000.
  EXPECT_EQ(ws().db[0].recordCount, 3);
  EXPECT_EQ(ws().db[3].recordCount, 1000);
  EXPECT_EQ(ws().db[3].recordIndex[1000], 1000);
}

TEST(StartUp, CommentFileThatCannotBeCreatedShowsDiskNotReady) {
  Scenario s;
  filora::test::addFileFault({platform::FileOp::Create, "comment2.dat", platform::kIoAccessDenied});
  // F1 answers the disk-not-ready prompt as its "any key", after which the program ends with exit
  // code 1.
  s.press({keys::F1}).run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), 1);
  EXPECT_FALSE(s.fileExists("comment2.dat"));
  EXPECT_FALSE(s.fileExists("comment3.dat"));  // the program stopped at the first failure

  // A second scenario with no queued keys stops at the prompt, so its two lines can be read.
  Scenario waiting;
  filora::test::addFileFault({platform::FileOp::Create, "comment2.dat", platform::kIoAccessDenied});
  waiting.run();
  EXPECT_FALSE(waiting.ended());  // it waits for the key
  EXPECT_EQ(waiting.text(1, 1, 14), "disk not ready");
  EXPECT_EQ(waiting.text(1, 2, 16), "press any key...");
}

TEST(StartUp, UnreadableDefinitionStopsWithMessageBox) {
  Scenario s;
  filora::test::addFileFault({platform::FileOp::Open, "file1.def", platform::kIoAccessDenied});
  s.run();
  ASSERT_FALSE(s.ended());
  EXPECT_EQ(s.text(27, 11, 18), "Cannot access disk");
  EXPECT_EQ(s.text(27, 13, 17), "Enter to Continue");

  Scenario ends;
  filora::test::addFileFault({platform::FileOp::Open, "file1.def", platform::kIoAccessDenied});
  // Esc and then Enter are queued; after them the run has ended with exit code 1.
  ends.press({keys::Esc, keys::Enter}).run();
  EXPECT_TRUE(ends.ended());
  EXPECT_EQ(ends.exitCode(), 1);
}

// Which start-up failure shows which of the two spellings of the message.
struct StartFailure {
  // Also used as the test-name suffix by the name generator below, so it must contain only
  // letters, digits and underscores.
  const char* name;
  platform::FileOp op;
  const char* file;
  const char* message;
};

class StartUpFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartUpFailure, StopsWithItsMessageAndEndsWithCodeOneAfterEnter) {
  const StartFailure& f = GetParam();
  Scenario s;
  filora::test::addFileFault({f.op, f.file, platform::kIoAccessDenied});
  s.run();
  ASSERT_FALSE(s.ended()) << f.name;
  // Reads 19 cells, one past the 18-character message, so the cell after it must be blank. The
  // comparison tells the capital and lower-case spellings apart.
  EXPECT_EQ(s.text(27, 11, 19), std::string(f.message) + " ") << f.name;
  EXPECT_EQ(s.text(27, 13, 17), "Enter to Continue") << f.name;
  s.press({keys::Esc, keys::Enter}).run();
  EXPECT_TRUE(s.ended()) << f.name;
  EXPECT_EQ(s.exitCode(), 1) << f.name;
  // These failures write no run-time error report, unlike the data-file close and definition-read
  // failures below.
  EXPECT_EQ(s.report(), "") << f.name;
}

using platform::FileOp;
// The spelling depends on the file and the operation; closing file1.idx, for example, shows the
// capital form, while closing file2.idx shows the lower-case one.
INSTANTIATE_TEST_SUITE_P(
    Messages, StartUpFailure,
    ::testing::Values(
        StartFailure{"DefinitionNotCreated", FileOp::Create, "file2.def", "Cannot access disk"},
        StartFailure{"DefinitionNotClosed", FileOp::Close, "file1.def", "cannot access disk"},
        StartFailure{"IndexNotOpened", FileOp::Open, "file3.idx", "Cannot access disk"},
        StartFailure{"IndexNotCreated", FileOp::Create, "file1.idx", "Cannot access disk"},
        StartFailure{"IndexOfSlot1NotClosed", FileOp::Close, "file1.idx", "Cannot access disk"},
        StartFailure{"IndexOfSlot2NotClosed", FileOp::Close, "file2.idx", "cannot access disk"},
        StartFailure{"IndexOfSlot3NotClosed", FileOp::Close, "file3.idx", "cannot access disk"},
        StartFailure{"IndexOfSlot4NotClosed", FileOp::Close, "file4.idx", "Cannot access disk"},
        StartFailure{"DataNotOpened", FileOp::Open, "file2.dat", "cannot access disk"},
        StartFailure{"DataNotCreated", FileOp::Create, "file4.dat", "cannot access disk"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed close of a data file does not wait for Enter. The run ends at once with the I/O error
// code as the exit code and a report containing "101".
TEST(StartUp, FailedDataFileCloseEndsWithRunTimeErrorReport) {
  Scenario s;
  filora::test::addFileFault({platform::FileOp::Close, "file3.dat", platform::kIoWriteError});
  s.run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kIoWriteError);
  EXPECT_NE(s.report().find("101"), std::string::npos);
}

// A failed read of a definition also ends at once, with the read error code as the exit code and a
// report containing "100".
TEST(StartUp, FailedDefinitionReadEndsWithRunTimeErrorReport) {
  Scenario s;
  filora::test::addFileFault({platform::FileOp::Read, "file1.def", platform::kIoReadError});
  s.run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exitCode(), platform::kIoReadError);
  EXPECT_NE(s.report().find("100"), std::string::npos);
}

}  // namespace
}  // namespace filora::test
