// "List only": the sort field of each listed record, sixty lines a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/list_only.h"
#include "print_test_support.h"

namespace filora::test {
namespace {

const std::string kIndent(21, ' ');

std::string firstHeader(const std::string& listTitle) {
  return line() + line() + line() + line(" People    ") + line(listTitle) + line();
}

void numberedRecords(int n) {
  fixture::define(0, "People", {{"Name", 10}, {"City", 10}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= n; ++r) rows.push_back({"n" + std::to_string(r), "c" + std::to_string(r)});
  fixture::addRecords(0, rows);
  listWholeIndex(0);
}

std::string cities(int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += line(kIndent + "c" + std::to_string(r));
  return out;
}

class ListOnly : public PrintTest {};

TEST_F(ListOnly, PrintsTheSortFieldAsStored) {
  fixture::define(0, "People", {{"Name", 10}, {"Note", 120}});
  const std::string longNote = std::string(80, 'a') + std::string(40, 'b');
  fixture::addRecords(0, {{"Ann", "42"}, {"Bob", ""}, {"Cy", longNote}});
  listWholeIndex(0);
  print::printListOnly(0, "[ All ]", 2);
  EXPECT_EQ(printed(), firstHeader("[ All ]") + line(kIndent + "42") + line(kIndent) +
                           line(kIndent + std::string(80, 'a')) + "\f");
}

TEST_F(ListOnly, FiftyFourRecordsFillOnePage) {
  numberedRecords(54);
  print::printListOnly(0, "[ All ]", 2);
  EXPECT_EQ(printed(), firstHeader("[ All ]") + cities(1, 54) + "\f");
}

TEST_F(ListOnly, FiftyFifthRecordStandsOnASecondPageUnderAShorterHeader) {
  numberedRecords(111);
  print::printListOnly(0, "City = c*", 2);
  const std::string later = line() + line() + line(" People    ") + line("City = c*") + line();
  EXPECT_EQ(printed(), firstHeader("City = c*") + cities(1, 54) + "\f" + later + cities(55, 109) +
                           "\f" + later + cities(110, 111) + "\f");
}

TEST_F(ListOnly, EscapeEndsThePrintAfterTheCurrentLine) {
  numberedRecords(3);
  box.backend().pushTypedAhead({27, 0});
  print::printListOnly(0, "[ All ]", 2);
  EXPECT_EQ(printed(), firstHeader("[ All ]") + cities(1, 1) + "\f\r\n");
}

// Two pages, so that the failure also falls in the header after the break.
TEST_F(ListOnly, PrinterFailingAtAnyByteShowsTheMessage) {
  numberedRecords(56);
  expectFailureAtEveryByte([] { print::printListOnly(0, "[ All ]", 2); },
                           [](size_t) -> std::string { return "Printer not Ready"; });
}

// A printer that fails at the end of the list, or while an Escape cancels
// it, is a printer failure: the message, and the program goes on.
TEST_F(ListOnly, FailingFormFeedAtTheEndOrAfterEscapeShowsTheMessageAndGoesOn) {
  struct Case {
    int goodBytes;
    bool escape;
  };
  // After the header and one line: the final form feed, or after Escape the
  // form feed and the line end.
  const std::string full = firstHeader("[ All ]") + cities(1, 1) + "\f\r\n";
  const int formFeedAt = static_cast<int>(full.size()) - 3;
  for (const Case c :
       {Case{formFeedAt, false}, Case{formFeedAt, true}, Case{formFeedAt + 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.goodBytes << " bytes taken, escape " << c.escape);
    numberedRecords(1);
    for (bool answered : {false, true}) {
      std::remove("LPT1");
      platform::setPrinterFailureAfterBytes(c.goodBytes);
      if (c.escape) box.backend().pushTypedAhead({27, 0});
      if (!answered) {
        EXPECT_EQ(messageShownBy([] { print::printListOnly(0, "[ All ]", 2); }),
                  "Printer not Ready");
      } else {
        box.pressEnter();
        EXPECT_NO_THROW(print::printListOnly(0, "[ All ]", 2));
        EXPECT_EQ(box.backend().keysLeft(), 0u);
      }
      EXPECT_EQ(printed(), full.substr(0, static_cast<size_t>(c.goodBytes)));
    }
  }
}

}  // namespace
}  // namespace filora::test
