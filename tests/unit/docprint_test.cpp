// docprint: the question, pages of 60 lines and 6 empty lines, failures.
#include "docprint/docprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "support/file_model.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

using platform::Key;

class Docprint : public ::testing::Test {
 protected:
  // Runs docprint with these keys; every key must be used.
  int run(std::initializer_list<Key> keys, const std::string& manual = docprint::kManualFile) {
    for (Key k : keys) box.backend().pushKey(k);
    const int code = docprint::runDocprint(manual);
    EXPECT_EQ(box.backend().keysLeft(), 0u);
    return code;
  }
  // Reads 80 cells of row y and trims the trailing blanks.
  std::string screenRow(int y) {
    std::string row;
    for (int x = 1; x <= 80; ++x) row += static_cast<char>(platform::cellChar(x, y));
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  fixture::Sandbox box;
};

std::string manualOf(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}
// The same lines as the printer must get them, with every LF turned into CR LF.
std::string printedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}
// Six empty lines follow each page of 60 lines, which gives the 66 lines per page that the
// question mentions.
const std::string kSixEmpty = "\r\n\r\n\r\n\r\n\r\n\r\n";
constexpr Key kYes{'y', 0};

TEST_F(Docprint, AsksBeforePrinting) {
  writeFileBytes("filora.doc", manualOf(1));
  EXPECT_EQ(run({{'n', 0}}), 0);
  EXPECT_EQ(screenRow(1), "Are you ready to Print Filora.doc at 66 lines per page?");
  EXPECT_EQ(screenRow(2), "  <Y>es      <N>o");
}

struct PageCase {
  const char* name;
  std::string manual;
  std::string printed;
};

class DocprintPages : public Docprint, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DocprintPages, PrintsSixtyLinesAPageAndEndsWithAFormFeed) {
  writeFileBytes("filora.doc", GetParam().manual);
  EXPECT_EQ(run({kYes}), 0);
  EXPECT_EQ(readFileBytes("LPT1"), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Manuals, DocprintPages,
    ::testing::Values(PageCase{"Empty", "", "\f"},
                      PageCase{"OneLineWithoutLineEnd", "only", "only\r\n\f"},
                      PageCase{"ExactlySixty", manualOf(60), printedLines(1, 60) + "\f"},
                      PageCase{"SixtyOne", manualOf(61),
                               printedLines(1, 60) + kSixEmpty + "line 61\r\n\f"},
                      PageCase{"HundredTwentyOne", manualOf(121),
                               printedLines(1, 60) + kSixEmpty + printedLines(61, 120) + kSixEmpty +
                                   "line 121\r\n\f"},
                      PageCase{"DosLineEndsAndEmptyLines", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n\f"},
                      PageCase{"LongLineCutTo255", std::string(300, 'x') + "\nend\n",
                               std::string(255, 'x') + "\r\nend\r\n\f"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Docprint, UpperCaseYPrintsToo) {
  writeFileBytes("filora.doc", "a\n");
  run({{'Y', 0}});
  EXPECT_EQ(readFileBytes("LPT1"), "a\r\n\f");
}

struct RefusalCase {
  const char* name;
  std::vector<Key> keys;
};

class DocprintRefusal : public Docprint, public ::testing::WithParamInterface<RefusalCase> {};

// Any answer other than 'y' or 'Y', including Esc and the extended keys F1 and Alt+Y, returns 0.
// Nothing is printed and row 3 stays blank, so the manual was never opened.
TEST_P(DocprintRefusal, EndsWithoutPrintingOrOpeningTheManual) {
  // A missing manual would show a message and wait for a key.
  for (Key k : GetParam().keys) box.backend().pushKey(k);
  EXPECT_EQ(docprint::runDocprint(), 0);
  EXPECT_EQ(box.backend().keysLeft(), 0u);
  EXPECT_FALSE(platform::fileExists("LPT1"));
  EXPECT_EQ(screenRow(3), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, DocprintRefusal,
                         ::testing::Values(RefusalCase{"N", {{'N', 0}}},
                                           RefusalCase{"Escape", {{27, 0}}},
                                           RefusalCase{"F1", {{0, 59}}},
                                           RefusalCase{"AltY", {{0, 21}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Docprint, MissingManualAsksForAKeyAndPrintsNothing) {
  // With no filora.doc in the sandbox, docprint shows the message, waits for one key and returns
  // 1.
  EXPECT_EQ(run({kYes, {0, 68}}), 1);  // an extended key is read whole
  EXPECT_EQ(screenRow(3), "Unable to access file");
  EXPECT_EQ(screenRow(4), "press any key...");
  EXPECT_FALSE(platform::fileExists("LPT1"));
}

struct FailureCase {
  const char* name;
  std::string message;
  std::string printed;  // what the printer takes before it fails
};

class DocprintFailure : public Docprint, public ::testing::WithParamInterface<FailureCase> {};

// The printer fails right after the bytes it took, wherever that falls in a
// block: the message is the one of the piece that failed.
TEST_P(DocprintFailure, ReportsTheStepThatFailed) {
  writeFileBytes("filora.doc", manualOf(61));
  platform::setPrinterFailureAfterBytes(static_cast<int64_t>(GetParam().printed.size()));
  EXPECT_EQ(run({kYes, {'x', 0}}), 1);
  EXPECT_EQ(screenRow(3), GetParam().message);
  EXPECT_EQ(screenRow(4), "press any key...");
  // The printer failure is switched off before LPT1 is read back.
  platform::setPrinterFailure(false);
  EXPECT_EQ(readFileBytes("LPT1"), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DocprintFailure,
    ::testing::Values(FailureCase{"FirstLine", "Printer not ready", ""},
                      FailureCase{"InTheFirstLine", "Printer not ready", "lin"},
                      FailureCase{"FirstLineEnd", "Printer not ready", "line 1"},
                      FailureCase{"EmptyLineAfterPage", "Unable to access file",
                                  printedLines(1, 60) + "\r\n\r\n\r\n"},
                      FailureCase{"LineAfterPage", "Printer not ready",
                                  printedLines(1, 60) + kSixEmpty},
                      FailureCase{"FormFeed", "Printer not ready",
                                  printedLines(1, 60) + kSixEmpty + "line 61\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Docprint, FailingReadOfTheManualIsReported) {
  writeFileBytes("filora.doc", manualOf(3));
  filora::test::addFileFault({platform::FileOp::Read, "filora.doc", platform::kIoReadError, 1, 1});
  EXPECT_EQ(run({kYes, {'x', 0}}), 1);
  EXPECT_EQ(screenRow(3), "Unable to access file");
  EXPECT_EQ(readFileBytes("LPT1"), "line 1\r\n");
}

TEST_F(Docprint, PrintsTheManualAtTheGivenPath) {
  std::filesystem::create_directory("share");
  writeFileBytes("share/filora.doc", manualOf(2));
  // The manual is read from the path passed to runDocprint and not from the default name.
  EXPECT_EQ(run({kYes}, "share/filora.doc"), 0);
  EXPECT_EQ(readFileBytes("LPT1"), printedLines(1, 2) + "\f");
}

}  // namespace
}  // namespace filora::test
