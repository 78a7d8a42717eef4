// Rows of values as comma-separated (RFC 4180) or tab-separated text: the
// writer of the export and the reader of the import. Values are UTF-8 text
// here; what they must hold is the import's business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace filora::data {

enum class TableFormat { kCsv, kTsv };

// One row as a line: csv quotes a value that holds a comma, a double quote,
// CR or LF or that starts or ends with a blank (a double quote inside is
// doubled) and ends the row in CR LF; tsv writes a tab, CR, LF and backslash
// inside a value as a backslash and t, r, n or a backslash, separates with
// tabs and ends in LF.
std::string tableRow(const std::vector<std::string>& values, TableFormat format);

// A value read, with where it starts: the line of the input (from 1) and
// the column, the value's place in its row (from 1).
struct TableCell {
  std::string text;
  int line = 0;
  int column = 0;
};
using TableRow = std::vector<TableCell>;

struct TableError {
  int line = 0;
  int column = 0;
  std::string reason;
  bool tooManyRows = false;     // a row beyond TableLimits::rows
  bool tooManyColumns = false;  // a value beyond TableLimits::columns
};

// The most the reader takes, so that no input makes it hold more than the
// import can use: rows (the header included) and values in a row.
struct TableLimits {
  size_t rows = 1001;
  size_t columns = 25;
};

// Splits the input into rows. A line end after the last row ends it; rows
// end in CR LF or LF. csv: a value in double quotes may hold commas, quotes
// (doubled) and line ends; a quote elsewhere in a value, text after a
// closing quote, or an unclosed quote is refused. tsv: a backslash before
// t, r, n or another backslash stands for tab, CR, LF or a backslash; any
// other backslash is itself.
// False with the place and reason of the first fault, or of the first row
// or value beyond the limits.
bool readTable(std::string_view input, TableFormat format, const TableLimits& limits,
               std::vector<TableRow>& rows, TableError& error);

}  // namespace filora::data
