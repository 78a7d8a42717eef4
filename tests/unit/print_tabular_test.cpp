// "Tabular  Report": columns, number alignment, width check, pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/field_choice.h"
#include "print/tabular_report.h"
#include "print_test_support.h"

namespace filora::test {
namespace {

using fixture::FieldSpec;
using print::FieldSelection;

// Builds a selection by field number, counting from 1, without going through chooseFields; any is
// true only when at least one field is listed.
FieldSelection fieldsNumbered(std::initializer_list<int> fields) {
  FieldSelection s;
  for (int f : fields) s.print[static_cast<size_t>(f)] = true;
  s.any = fields.size() > 0;
  return s;
}

// The tabular page header puts a blank line between the file name and the heading, so for heading
// "N" it is 4 + 13 + 2 + 3 + 2 = 24 bytes.
std::string header(const std::string& heading) {
  return line() + line() + line(" People    ") + line() + line(heading) + line();
}

class TabularReport : public PrintTest {};

TEST_F(TabularReport, ColumnsUnderTheHeadingWithNumbersAligned) {
  fixture::define(0, "People", {{"Name", 10}, {"Age", 5}, {"same", 5}, {"Town", 20}});
  fixture::addRecords(
      0, {{"Ann", "42", "zz", "Oslo"}, {"Bob", "x7", "", "Bergen"}, {"Cy", "", "", "42"}});
  listWholeIndex(0);
  print::printTabularReport(0, fieldsNumbered({1, 2, 4}));
  // Each column starts two past the previous field's width, so Name is at 0, Age at 12 and Town at
  // 19. The 42 sits at the right of Age's five columns and x7 stays left. In the 20-wide Town, 42
  // is right-aligned in 11 columns, and the last column is not padded.
  EXPECT_EQ(printed(), header("Name        Age    Town") + line("Ann            42  Oslo") +
                           line("Bob         x7     Bergen") +
                           line("Cy" + std::string(17, ' ') + "         42") + "\f");
}

// Whole numbers, signed or like "$1F", are right-aligned in the smaller of the width and 11. A
// value longer than 11, one with a point or a trailing space, or an empty one comes back
// unchanged.
TEST(ReportValue, WholeNumbersStandRightInAtMostElevenColumns) {
  EXPECT_EQ(print::alignedReportValue("42", 5), "   42");
  EXPECT_EQ(print::alignedReportValue("42", 20), "         42");
  EXPECT_EQ(print::alignedReportValue("-7", 3), " -7");
  EXPECT_EQ(print::alignedReportValue("$1F", 11), "        $1F");
  EXPECT_EQ(print::alignedReportValue("123456789012", 20), "123456789012");
  EXPECT_EQ(print::alignedReportValue("3.5", 20), "3.5");
  EXPECT_EQ(print::alignedReportValue("12 ", 20), "12 ");
  EXPECT_EQ(print::alignedReportValue("", 20), "");
}

struct WidthCase {
  const char* name;
  std::vector<FieldSpec> fields;
  std::vector<int> starts;
  int total;
};

class ReportWidth : public PrintTest, public ::testing::WithParamInterface<WidthCase> {};

// Each column starts at the previous start plus the wider of field width and name length, plus 2.
// For widths 30 and 40, B starts at 32 and the total is 32 + 40 + 2 = 74; a 13-letter name over a
// 3-wide field pushes B to 15.
TEST_P(ReportWidth, ColumnsStartAfterTheWiderOfWidthAndNamePlusTwo) {
  const WidthCase& c = GetParam();
  fixture::define(0, "People", c.fields);
  fixture::addRecord(0, {"a"});
  listWholeIndex(0);
  FieldSelection all = print::chooseFields(0, print::Layout::WholeRecords);
  std::vector<int> starts;
  for (const auto& column : print::reportColumns(0, all)) starts.push_back(column.start);
  EXPECT_EQ(starts, c.starts);
  EXPECT_EQ(print::reportWidth(0, all), c.total);

  // A report wider than kWidestReport shows the padded message and prints nothing; otherwise it
  // prints with no message.
  const bool tooWide = c.total > print::kWidestReport;
  const std::string shown = messageShownBy([&] { print::printTabularReport(0, all); });
  EXPECT_EQ(shown, tooWide ? "Line too wide    " : "(no message)");
  EXPECT_EQ(printed().empty(), tooWide);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ReportWidth,
    ::testing::Values(
        WidthCase{"ThirtyAndForty", {{"A", 30}, {"B", 40}}, {0, 32}, 74},
        WidthCase{"ExactlyEightyTwo", {{"A", 38}, {"B", 40}}, {0, 40}, 82},
        WidthCase{"FiftyAndForty", {{"A", 50}, {"B", 40}}, {0, 52}, 94},
        WidthCase{"ThreeHundreds", {{"A", 100}, {"B", 100}, {"C", 100}}, {0, 102, 204}, 306},
        WidthCase{"NameWiderThanField", {{"LongFieldName", 3}, {"B", 4}}, {0, 15}, 21}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabularReport, FiftySecondRecordStartsANewPageWithItsHeader) {
  fixture::define(0, "People", {{"N", 3}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 52; ++r) rows.push_back({std::to_string(r)});
  fixture::addRecords(0, rows);
  listWholeIndex(0);
  print::printTabularReport(0, fieldsNumbered({1}));

  std::string page1 = header("N");
  // Values stand right in the 3-wide column. Page 1 holds 51 lines, then a form feed and the
  // header come again before record 52.
  for (int r = 1; r <= 51; ++r) page1 += line(std::string(r < 10 ? 2 : 1, ' ') + std::to_string(r));
  EXPECT_EQ(printed(), page1 + "\f" + header("N") + line(" 52") + "\f");
}

TEST_F(TabularReport, EscapeEndsThePrintAfterTheCurrentLine) {
  fixture::define(0, "People", {{"A", 2}, {"B", 2}});
  fixture::addRecords(0, {{"a1", "b1"}, {"a2", "b2"}});
  listWholeIndex(0);
  box.backend().pushTypedAhead({27, 0});
  print::printTabularReport(0, fieldsNumbered({1, 2}));
  // The typed-ahead Escape is taken after the first row, so the print ends with a form feed and
  // one more line end.
  EXPECT_EQ(printed(), header("A   B") + line("a1  b1") + "\f\r\n");
}

// Header 24 bytes, each record "x" and a line end; 51 records a page, then
// a form feed and the header again, where a failure says "Printer Not Ready".
TEST_F(TabularReport, PrinterFailingAtAnyByteShowsTheMessageOfItsPart) {
  fixture::define(0, "People", {{"N", 3}});
  std::vector<std::vector<std::string>> rows(60, {"x"});
  fixture::addRecords(0, rows);
  listWholeIndex(0);
  // The form feed is byte 177 (24 + 51 × 3), and the window up to 177 + 1 + 24 = 202 covers it and
  // the repeated header.
  const size_t pageBreak = 24 + 51 * 3;
  expectFailureAtEveryByte([] { print::printTabularReport(0, fieldsNumbered({1})); },
                           [&](size_t n) -> std::string {
                             return n >= pageBreak && n < pageBreak + 1 + 24 ? "Printer Not Ready"
                                                                             : "Printer not Ready";
                           });
}

}  // namespace
}  // namespace filora::test
