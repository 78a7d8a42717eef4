// The csv and tsv reader and writer of filora-data, and its UTF-8 and code
// page 437 conversion.
#include "data/table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/text_codec.h"

namespace filora::data {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Flattens parsed rows into one string so a whole table compares in one check: each cell becomes
// line:column[text] and each row ends in "|". The line is the source line where the value starts,
// so in the quoted case w shows as 2:2 because the quoted value before it ran over a CR LF.
std::string shown(const std::vector<TableRow>& rows) {
  std::string s;
  for (const TableRow& row : rows) {
    for (const TableCell& c : row)
      s += std::to_string(c.line) + ":" + std::to_string(c.column) + "[" + c.text + "]";
    s += "|";
  }
  return s;
}

TEST(TableText, ReaderTakesQuotesLineEndsAndEscapes) {
  const struct {
    const char* what;
    TableFormat format;
    std::string input;
    std::string rows;  // line:column[text] per value, | after each row
  } cases[] = {
      {"plain, LF and CR LF", TableFormat::kCsv, "a,b\nc,d\r\n", "1:1[a]1:2[b]|2:1[c]2:2[d]|"},
      {"no line end at the end", TableFormat::kCsv, "a,b", "1:1[a]1:2[b]|"},
      {"empty values", TableFormat::kCsv, ",\r\n", "1:1[]1:2[]|"},
      {"quoted comma, quote, line ends", TableFormat::kCsv, "\"x,\"\"y\"\"\r\nz\",w\nv\n",
       "1:1[x,\"y\"\r\nz]2:2[w]|3:1[v]|"},
      {"empty line in the middle", TableFormat::kCsv, "a\n\nb\n", "1:1[a]|2:1[]|3:1[b]|"},
      {"lone CR is text", TableFormat::kCsv, "a\rb\n", "1:1[a\rb]|"},
      {"tsv escapes", TableFormat::kTsv, "a\\tb\\\\\\n\tc\\x\r\n", "1:1[a\tb\\\n]1:2[c\\x]|"},
      {"tsv quotes are text", TableFormat::kTsv, "\"a,b\"\t\n", "1:1[\"a,b\"]1:2[]|"},
      {"tsv backslash at the end", TableFormat::kTsv, "a\\", "1:1[a\\]|"},
  };
  for (const auto& c : cases) {
    std::vector<TableRow> rows;
    TableError error;
    // The {} argument passes default-constructed limits, which these small inputs stay within.
    ASSERT_TRUE(readTable(c.input, c.format, {}, rows, error)) << c.what << ": " << error.reason;
    EXPECT_EQ(shown(rows), c.rows) << c.what;
  }
}

TEST(TableText, ReaderRefusesAtTheFaultAndAtItsLimits) {
  const struct {
    const char* what;
    std::string input;
    TableLimits limits;
    std::string error;
  } cases[] = {
      {"unclosed quote", "a\n\"b\n\nc", {}, "2:1 a quoted value is not closed"},
      {"text after a quote", "a,\"b\"c\n", {}, "1:2 text after the closing quote"},
      {"quote in a plain value",
       "a,b\"c\n",
       {},
       "1:2 a double quote inside a value that is not quoted"},
      {"too many rows", "a\nb\nc\n", {2, 25}, "3:1 more than 2 rows"},
      {"too many columns", "a,b\nc,d,e\n", {10, 2}, "2:3 more than 2 columns"},
  };
  for (const auto& c : cases) {
    std::vector<TableRow> rows;
    TableError error;
    ASSERT_FALSE(readTable(c.input, TableFormat::kCsv, c.limits, rows, error)) << c.what;
    EXPECT_EQ(std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.reason,
              c.error)
        << c.what;
  }
}

// Round trip in both formats: values with edge blanks, separators, quotes, CR LF, tab and
// backslash must read back unchanged. The extra "x" row proves that the first row's line end
// closes it, because exactly two rows must come back.
TEST(TableText, WrittenRowsReadBackAsTheSameValues) {
  const std::vector<std::string> values = {"", " a", "b ", "c,d", "e\"f", "g\r\nh", "i\tj\\k", "l"};
  for (TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    std::vector<TableRow> rows;
    TableError error;
    ASSERT_TRUE(
        readTable(tableRow(values, format) + tableRow({"x"}, format), format, {}, rows, error));
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> back;
    for (const TableCell& c : rows[0]) back.push_back(c.text);
    EXPECT_EQ(back, values);
  }
  // CSV quotes only the values that need it: edge blanks, a comma, or a quote, which is doubled.
  // Empty and plain values stay bare, and the row ends in CR LF.
  EXPECT_EQ(tableRow({"", " a", "b ", "c,d", "e\"f", "l"}, TableFormat::kCsv),
            ",\" a\",\"b \",\"c,d\",\"e\"\"f\",l\r\n");
}

// Conversion gives bytes only when the whole text converts. On any problem bytes stays empty and
// describeProblem names it. Control characters are refused even where code page 437 has a glyph
// for them, and overlong forms, surrogates, values past U+10FFFF and cut sequences count as
// invalid UTF-8.
TEST(TextCodec, Utf8ToCodePage437TakesOnlyWhatCanBeTyped) {
  const struct {
    std::string text;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"abc ~", "abc ~", ""},
      {"\xC3\xA9\xC2\xBD\xC3\x9F\xE2\x96\x91", "\x82\xAB\xE1\xB0", ""},  // é ½ ß ░
      {"a\x7F", "", "control character U+007F"},
      {"\xC2\x85", "", "control character U+0085"},
      {"\xE2\x98\xBA", "", "character U+263A has no code page 437 form"},  // ☺ is byte 1
      {"\xC2\xA0", "", "character U+00A0 has no code page 437 form"},      // byte 255
      {"\xF0\x9F\x98\x80", "", "character U+1F600 has no code page 437 form"},
      {"\xE0\x80\xAF", "", "not valid UTF-8"},      // overlong
      {"\xED\xA0\x80", "", "not valid UTF-8"},      // a surrogate
      {"\xF4\x90\x80\x80", "", "not valid UTF-8"},  // beyond U+10FFFF
      {"\xE2\x82", "", "not valid UTF-8"},          // cut short
      {"\x80", "", "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    const TextConversion t = utf8ToCp437(c.text);
    EXPECT_EQ(t.bytes, c.bytes) << c.text;
    EXPECT_EQ(describeProblem(t), c.problem) << c.text;
  }
}

// Every single byte 0..255 goes to UTF-8 and back. Printable ASCII and 128..254 return unchanged,
// 0 returns as a blank, and the rest (1..31, 127, 255) must fail with a problem that is neither
// none nor invalid UTF-8.
TEST(TextCodec, EveryByteComesOutAsValidUtf8AndPrintableBytesGoBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = cp437ToUtf8(std::string(1, static_cast<char>(b)));
    const TextConversion back = utf8ToCp437(utf8);
    if ((b >= 32 && b <= 126) || (b >= 128 && b <= 254)) {
      EXPECT_EQ(back.bytes, std::string(1, static_cast<char>(b))) << b;
    } else if (b == 0) {
      EXPECT_EQ(back.bytes, " ");  // shown blank
    } else {
      // A picture or a blank that is no typed character; never invalid.
      EXPECT_NE(back.problem, TextProblem::kInvalidUtf8) << b;
      EXPECT_NE(back.problem, TextProblem::kNone) << b;
    }
  }
}

}  // namespace
}  // namespace filora::data
