// "Whole Records" and "Selected Fields": the record layout on the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/field_choice.h"
#include "print/record_layout.h"
#include "print_test_support.h"
#include "support/file_model.h"

namespace filora::test {
namespace {

using fixture::FieldSpec;
using print::FieldSelection;
using print::Layout;

const std::string kRule = std::string(79, '-') + "\r\n";
const std::string kHeader = line() + line() + line(" People    ") + line("[ All ]") + line();

FieldSelection allFields() {
  return print::chooseFields(0, Layout::WholeRecords);
}

void printAll(const std::string& title = "[ All ]") {
  const FieldSelection all = allFields();
  print::printRecords(0, title, all, print::recordLines(0, all));
}

class RecordLayout : public PrintTest {};

TEST_F(RecordLayout, LabelsValuesContinuationAndRule) {
  fixture::define(0, "People", {{"Name", 8}, {"same", 8}, {.name = "Remarks", .valueColumn = 1}});
  fixture::addRecords(0, {{"Ann", "Oslo", "hi"}, {"Bob", "", "x"}});
  listWholeIndex(0);
  printAll();
  const std::string ann = line("            Name: Ann     ") +
                          line(std::string(18, ' ') + "Oslo    ") + line("         Remarks: ") +
                          line("hi        ") + kRule;
  const std::string bob = line("            Name: Bob     ") + line(std::string(26, ' ')) +
                          line("         Remarks: ") + line("x         ") + kRule;
  EXPECT_EQ(printed(), kHeader + ann + bob + "\f");
  EXPECT_EQ(print::recordLines(0, allFields()), 5);
}

TEST_F(RecordLayout, ListTitleAndListOrderComeFromTheList) {
  fixture::define(0, "People", {{"Name", 3}});
  fixture::addRecords(0, {{"a"}, {"b"}, {"c"}});
  ws().displayList[1] = 3;
  ws().displayList[2] = 1;
  ws().displayCount = 2;
  printAll("Name = c or a");
  EXPECT_EQ(printed(), line() + line() + line(" People    ") + line("Name = c or a") + line() +
                           line("            Name: c  ") + kRule + line("            Name: a  ") +
                           kRule + "\f");
}

struct WideCase {
  const char* name;
  FieldSpec field;
  int lines;
  std::string record;  // the field's printed lines for a value of all 'x'
};

class WideFields : public PrintTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideFields, BreakIntoPiecesAndCountTheirLines) {
  const WideCase& c = GetParam();
  fixture::define(0, "People", {c.field});
  fixture::addRecord(0, {std::string(static_cast<size_t>(c.field.width), 'x')});
  listWholeIndex(0);
  EXPECT_EQ(print::recordLines(0, allFields()), c.lines + 1);
  printAll();
  EXPECT_EQ(printed(), kHeader + c.record + kRule + "\f");
}

const std::string x(size_t n) {
  return std::string(n, 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WideFields,
    ::testing::Values(
        WideCase{"ShortBesideLabel", {"Town", 30}, 1, line("            Town: " + x(30))},
        WideCase{"ShortOwnLine",
                 {.name = "Town", .width = 30, .valueColumn = 1},
                 2,
                 line("            Town: ") + line(x(30))},
        WideCase{"HundredBesideLabel",
                 {"Town", 100},
                 2,
                 line("            Town: " + x(62)) + line(x(38))},
        WideCase{"TwoHundredOwnLine",
                 {.name = "Town", .width = 200, .valueColumn = 1},
                 4,
                 line("            Town: ") + line(x(80)) + line(x(80)) + line(x(40))},
        WideCase{"LongestBesideLabel",
                 {"Town", 255},
                 4,
                 line("            Town: " + x(62)) + line(x(80)) + line(x(80)) + line(x(33))},
        WideCase{"TwentyCharacterName",
                 {"ABCDEFGHIJKLMNOPQRST", 5},
                 1,
                 line("ABCDEFGHIJKLMNOPQRST: xxxxx")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordLayout, ShortValueIsPaddedToTheFieldWidth) {
  fixture::define(0, "People", {{"Town", 100}});
  fixture::addRecord(0, {"Oslo"});
  listWholeIndex(0);
  printAll();
  EXPECT_EQ(printed(), kHeader + line("            Town: Oslo" + std::string(58, ' ')) +
                           line(std::string(38, ' ')) + kRule + "\f");
}

// Nine one-line fields and the rule: ten lines a record, five to a page.
TEST_F(RecordLayout, SixthRecordOfTenLinesStartsTheSecondPage) {
  std::vector<FieldSpec> nine;
  for (char c = 'A'; c < 'A' + 9; ++c) nine.push_back({std::string(1, c), 1});
  fixture::define(0, "People", nine);
  for (int r = 1; r <= 6; ++r) fixture::addRecord(0, {std::to_string(r)});
  listWholeIndex(0);
  ASSERT_EQ(print::recordLines(0, allFields()), 10);
  printAll();

  const std::string out = printed();
  const size_t firstBreak = out.find('\f');
  ASSERT_NE(firstBreak, std::string::npos);
  const std::string page1 = out.substr(0, firstBreak);
  const std::string page2 = out.substr(firstBreak + 1);
  EXPECT_EQ(count(page1, "\r\n"), 55);
  EXPECT_EQ(count(page1, kRule), 5);
  EXPECT_EQ(page2.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(page2.substr(kHeader.size(), 21), line("               A: 6"));
  EXPECT_EQ(count(page2, kRule), 1);
  EXPECT_EQ(page2.back(), '\f');
  EXPECT_EQ(count(out, "\f"), 2);
}

TEST_F(RecordLayout, RecordLongerThanAPageGetsAFreshPageEvenAsTheFirst) {
  fixture::define(0, "People", {{"A", 1}});
  fixture::addRecords(0, {{"1"}, {"2"}});
  listWholeIndex(0);
  print::printRecords(0, "[ All ]", allFields(), 52);
  const std::string rec1 = line("               A: 1") + kRule;
  const std::string rec2 = line("               A: 2") + kRule;
  EXPECT_EQ(printed(), kHeader + "\f" + kHeader + rec1 + "\f" + kHeader + rec2 + "\f");
}

// Keys are looked at once a record: 'q' after the first, Escape after the
// second, so the third record is never printed.
TEST_F(RecordLayout, EscapeEndsThePrintBetweenTwoRecords) {
  fixture::define(0, "People", {{"A", 1}, {"B", 1}});
  fixture::addRecords(0, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  listWholeIndex(0);
  box.backend().pushTypedAhead({'q', 0});  // any other key is taken and ignored
  box.backend().pushTypedAhead({27, 0});
  printAll();
  EXPECT_EQ(printed(), kHeader + line("               A: 1") + line("               B: 2") + kRule +
                           line("               A: 3") + line("               B: 4") + kRule +
                           "\f\r\n");
  EXPECT_EQ(box.backend().keysLeft(), 0u);
}

// One-line records of 20 counted lines: 28 bytes of header, 102 a record
// (label and value 21, the rule 81); record 3 opens page 2 after a form feed
// and the header, where a failure says "Printer Not Ready".
TEST_F(RecordLayout, PrinterFailingAtAnyByteShowsTheMessageOfItsPart) {
  fixture::define(0, "People", {{"A", 1}});
  for (int r = 1; r <= 4; ++r) fixture::addRecord(0, {"x"});
  listWholeIndex(0);
  const FieldSelection all = allFields();
  const size_t pageBreak = 28 + 2 * 102;
  expectFailureAtEveryByte([&] { print::printRecords(0, "[ All ]", all, 20); },
                           [&](size_t n) -> std::string {
                             return n >= pageBreak && n < pageBreak + 1 + 28 ? "Printer Not Ready"
                                                                             : "Printer not Ready";
                           });
}

TEST_F(RecordLayout, ListedNumberOutsideTheDataFileEndsThroughTheIoErrorExit) {
  fixture::define(0, "People", {{"A", 1}});
  fixture::addRecord(0, {"x"});
  ws().displayList[1] = 7;  // no such record in file1.dat
  ws().displayCount = 1;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { printAll(); }));
}

// What was gathered before an unreadable record reaches the printer before
// the program ends: the same bytes as when each piece was written at once.
TEST_F(RecordLayout, RecordsBeforeAnUnreadableOneArePrintedBeforeTheProgramEnds) {
  fixture::define(0, "People", {{"A", 1}});
  fixture::addRecords(0, {{"1"}, {"2"}});
  ws().displayList[1] = 1;
  ws().displayList[2] = 2;
  ws().displayList[3] = 9;  // beyond the end of file1.dat
  ws().displayCount = 3;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { printAll(); }));
  EXPECT_EQ(printed(),
            kHeader + line("               A: 1") + kRule + line("               A: 2") + kRule);
}

// The data file is read ahead in one read; that read failing is a failure
// like any other: the header is on the printer, the program ends.
TEST_F(RecordLayout, FailingReadOfTheDataFileEndsThroughTheIoErrorExitAfterTheHeader) {
  fixture::define(0, "People", {{"A", 1}});
  fixture::addRecords(0, {{"1"}, {"2"}});
  listWholeIndex(0);
  filora::test::addFileFault({platform::FileOp::Read, "file1.dat", platform::kIoReadError});
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { printAll(); }));
  EXPECT_EQ(printed(), kHeader);
}

}  // namespace
}  // namespace filora::test
