// Alt-P on the record list: the printing options, their choices and Esc,
// through the real program loop (File 1 -> All -> Alt-P).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/printer.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

using platform::Key;

// Defines file 0 "People" with three fields and adds three records. The second field, "same", is
// printed without a label of its own. Bob's empty second field still takes a padded blank line in
// the expected output rather than being left out.
void people() {
  fixture::define(0, "People", {{"Name", 10}, {"same", 10}, {"City", 8}});
  fixture::addRecords(0, {{"Ann", "Lee", "Oslo"}, {"Bob", "", "Rome"}, {"Cy", "Ng", "Bergen"}});
}

// The record list's top row, 75 columns wide. After each print path the tests compare it to prove
// the list was drawn again.
const std::string kListHeader =
    " People    : F1=Help PgDn  PgUp  F3  Enter  Escape  ALT-P=PRINT  Alt-S=sort";

// Two Enters reach the record list of file 1, and Alt-P then opens the printing options. Each
// caller follows with run().
Scenario& toPrintingOptions(Scenario& s) {
  return s.press({keys::Enter, keys::Enter, keys::AltP});
}

// Every printed line ends in CR LF. With no argument the result is an empty line, so crlf() +
// crlf() gives two blank lines.
std::string crlf(const std::string& text = "") {
  return text + "\r\n";
}

TEST(Printing, OptionsScreenAndEscapeBackToTheList) {
  Scenario s;
  people();
  toPrintingOptions(s).run();
  EXPECT_EQ(s.text(1, 1, 20), "Filora!  People     ");
  EXPECT_EQ(s.text(26, 3, 16), "Printing Options");
  // The options frame spans columns 26 to 46 and rows 8 to 15.
  EXPECT_EQ(s.text(26, 8, 1), "\xC9");  // frame corners
  EXPECT_EQ(s.text(46, 15, 1), "\xBC");
  EXPECT_EQ(s.text(27, 9, 19), "  Whole Records    ");
  EXPECT_EQ(s.text(27, 11, 19), "  Tabular  Report  ");
  EXPECT_EQ(s.text(27, 13, 19), "  Exit             ");
  EXPECT_EQ(s.attr(27, 9), 0x70);  // the bar on the first item
  // Row 10 keeps the plain colour, so the bar covers only the first item's row.
  EXPECT_EQ(s.attr(27, 10), 0x0F);

  // Esc on the options must bring back the list with its first line still highlighted and the
  // cursor hidden. No "LPT1" file may exist, so nothing reached the printer.
  s.press({keys::Esc}).run();
  EXPECT_EQ(s.text(1, 1, 75), kListHeader) << s.screen();
  EXPECT_EQ(s.text(25, 4, 3), "Ann");
  EXPECT_EQ(s.attr(25, 4), 0x70);
  EXPECT_FALSE(platform::cursorVisible());
  EXPECT_FALSE(s.fileExists("LPT1"));
  s.press({keys::Esc}).run();  // the list still has the keys
  EXPECT_TRUE(s.screenContains("Main Menu for")) << s.screen();
}

// One path through the options menu. The name becomes the test's suffix, the keys follow Alt-P,
// and printed is the exact printer output. An empty string means nothing at all was printed, not
// even the heading.
struct ChoiceCase {
  const char* name;
  std::vector<Key> keys;  // from the options menu on
  std::string printed;
};

// 79 dashes close each whole record. kHeader is three blank lines, the padded title, the set label
// "[ All ]" and one more blank line.
const std::string kRule = std::string(79, '-') + "\r\n";
const std::string kHeader = crlf() + crlf() + crlf(" People    ") + crlf("[ All ]") + crlf();

// Builds the expected Whole Records block for one record. Each label ends at column 18 (12 spaces
// plus "Name: "), and each value is padded to its field width. For example, "Ann" becomes "Ann"
// plus 7 spaces. The unlabelled second field gets 18 spaces in place of a label.
std::string whole(const std::string& name, const std::string& same, const std::string& city) {
  auto pad = [](std::string v, size_t n) { return v + std::string(n - v.size(), ' '); };
  return crlf("            Name: " + pad(name, 10)) + crlf(std::string(18, ' ') + pad(same, 10)) +
         crlf("            City: " + pad(city, 8)) + kRule;
}

class PrintingChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Every path must end back on the list with no queued key left unread.
TEST_P(PrintingChoice, PrintsTheListedRecordsAndRestoresTheList) {
  Scenario s;
  people();
  toPrintingOptions(s);
  for (Key k : GetParam().keys) s.press({k});
  s.run();
  EXPECT_EQ(s.printerOutput(), GetParam().printed);
  EXPECT_EQ(s.text(1, 1, 75), kListHeader) << s.screen();
  EXPECT_EQ(s.keysLeft(), 0u);
}

// The 'y' and 'n' answers cover only the named fields, Name and City. When Name is chosen, its
// unlabelled continuation is printed with it. Answering no to both prints nothing. Tabular Report
// puts Name and City in 12-wide columns. List only prints the sort field indented 21 columns. The
// last lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Menu, PrintingChoice,
    ::testing::Values(
        ChoiceCase{"WholeRecords",
                   {keys::Enter},
                   kHeader + whole("Ann", "Lee", "Oslo") + whole("Bob", "", "Rome") +
                       whole("Cy", "Ng", "Bergen") + "\f"},
        // Only the named fields are asked about; "same" follows Name.
        ChoiceCase{"SelectedFieldsNameOnly",
                   {keys::Down, keys::Enter, {'y', 0}, {'n', 0}},
                   kHeader + crlf("            Name: Ann       ") +
                       crlf(std::string(18, ' ') + "Lee       ") + kRule +
                       crlf("            Name: Bob       ") + crlf(std::string(28, ' ')) + kRule +
                       crlf("            Name: Cy        ") +
                       crlf(std::string(18, ' ') + "Ng        ") + kRule + "\f"},
        ChoiceCase{"SelectedFieldsNone", {keys::Down, keys::Enter, {'N', 0}, {'n', 0}}, ""},
        ChoiceCase{"TabularReport",
                   {keys::Down, keys::Down, keys::Enter, {'Y', 0}, {'y', 0}},
                   crlf() + crlf() + crlf(" People    ") + crlf() + crlf("Name        City") +
                       crlf() + crlf("Ann         Oslo") + crlf("Bob         Rome") +
                       crlf("Cy          Bergen") + "\f"},
        ChoiceCase{"ListOnly",
                   {keys::Down, keys::Down, keys::Down, keys::Enter},
                   crlf() + crlf() + crlf() + crlf(" People    ") + crlf("[ All ]") + crlf() +
                       crlf(std::string(21, ' ') + "Ann") + crlf(std::string(21, ' ') + "Bob") +
                       crlf(std::string(21, ' ') + "Cy") + "\f"},
        ChoiceCase{"Exit", {keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With City as the sort field, List only prints City values in ascending order (Bergen, Oslo,
// Rome) instead of Name in index order.
TEST(Printing, ListOnlyPrintsTheSortFieldInTheSortedOrder) {
  Scenario s;
  people();
  // Alt-S, City (the menu offers Name, City, Exit), then Alt-P, List only.
  s.press({keys::Enter, keys::Enter, keys::AltS, keys::Down, keys::Enter, keys::AltP, keys::Down,
           keys::Down, keys::Down, keys::Enter})
      .run();
  const std::string indent(21, ' ');
  EXPECT_EQ(s.printerOutput(), crlf() + crlf() + crlf() + crlf(" People    ") + crlf("[ All ]") +
                                   crlf() + crlf(indent + "Bergen") + crlf(indent + "Oslo") +
                                   crlf(indent + "Rome") + "\f");
}

// With the printer failing, choosing Whole Records shows "Printer not Ready". Enter then returns
// to the list and leaves the printer output empty.
TEST(Printing, FailingPrinterShowsTheMessageThenTheList) {
  Scenario s;
  people();
  platform::setPrinterFailure(true);
  toPrintingOptions(s).press({keys::Enter}).run();
  EXPECT_EQ(s.text(27, 11, 17), "Printer not Ready") << s.screen();
  s.press({keys::Enter}).run();
  EXPECT_EQ(s.text(1, 1, 75), kListHeader) << s.screen();
  EXPECT_EQ(s.printerOutput(), "");
}

// The key is looked at between two records: the record under way is
// printed whole before the print ends.
TEST(Printing, EscapeDuringThePrintEndsItAfterTheRecordWithAFormFeed) {
  // The Esc is queued behind the Enter. Only Ann's record is printed, and this early end closes
  // with a form feed followed by CR LF, unlike the plain "\f" of a full print.
  Scenario s;
  people();
  toPrintingOptions(s).press({keys::Enter}).typeAhead({keys::Esc}).run();
  EXPECT_EQ(s.printerOutput(), kHeader + whole("Ann", "Lee", "Oslo") + "\f\r\n");
  EXPECT_EQ(s.text(1, 1, 75), kListHeader) << s.screen();
}

}  // namespace
}  // namespace filora::test
