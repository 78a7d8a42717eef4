/*
 * Writes rows of values as csv or tsv lines, and reads such text back into rows of cells that keep
 * their line and column. tableRow quotes or escapes each value. readTable hands the input to a
 * TableReader, which walks it once with a byte offset and a line count, row by row and value by
 * value, and stops at the first fault or limit. The tsv escapes written are the ones the reader
 * undoes.
 */
#include "data/table_text.h"

namespace filora::data {
namespace {

// An empty value is written as nothing between separators; a value holding a comma, such as a,b,
// is quoted as "a,b".
bool csvNeedsQuotes(const std::string& value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.back() == ' ') return true;
  return value.find_first_of(",\"\r\n") != std::string::npos;
}

void appendCsvValue(std::string& out, const std::string& value) {
  if (!csvNeedsQuotes(value)) {
    out += value;
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// tsv: a backslash and a letter for each of these inside a value.
constexpr std::string_view kEscaped = "\t\r\n\\";
// Paired by position with kEscaped: the same index maps a character to its letter on writing and
// back on reading, so both must keep one order.
constexpr std::string_view kEscapeLetters = "trn\\";

void appendTsvValue(std::string& out, const std::string& value) {
  for (char c : value) {
    const size_t k = kEscaped.find(c);
    if (k == std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    out.push_back('\\');
    out.push_back(kEscapeLetters[k]);
  }
}

// Reads one input, value after value, keeping the line count.
class TableReader {
 public:
  TableReader(std::string_view input, TableFormat format, const TableLimits& limits,
              std::vector<TableRow>& rows, TableError& error)
      : in_(input), format_(format), limits_(limits), rows_(rows), error_(error) {}

  bool run() {
    rows_.clear();
    error_ = {};
    // The loop ends when the input is used up, so a line end after the last row adds no empty row,
    // and empty input gives no rows.
    while (at_ < in_.size()) {
      if (rows_.size() >= limits_.rows) {
        error_.tooManyRows = true;
        return fail(line_, 1, "more than " + std::to_string(limits_.rows) + " rows");
      }
      rows_.emplace_back();
      if (!readRow()) return false;
    }
    return true;
  }

 private:
  bool fail(int line, int column, std::string reason) {
    error_.line = line;
    error_.column = column;
    error_.reason = std::move(reason);
    return false;
  }

  // True at a line end (CR LF or LF), which is then passed.
  bool takeLineEnd() {
    if (in_[at_] == '\n') {
      ++at_;
      ++line_;
      return true;
    }
    // A CR alone is no line end; it stays in the value, as atValueEnd agrees.
    if (in_[at_] == '\r' && at_ + 1 < in_.size() && in_[at_ + 1] == '\n') {
      at_ += 2;
      ++line_;
      return true;
    }
    return false;
  }

  char separator() const { return format_ == TableFormat::kCsv ? ',' : '\t'; }

  bool readRow() {
    TableRow& row = rows_.back();
    for (;;) {
      // Every row gets at least one cell, so an empty line reads as one empty value, and a
      // separator at the end of the input adds a last empty one.
      if (row.size() >= limits_.columns) {
        error_.tooManyColumns = true;
        return fail(line_, static_cast<int>(row.size()) + 1,
                    "more than " + std::to_string(limits_.columns) + " columns");
      }
      row.push_back({{}, line_, static_cast<int>(row.size()) + 1});
      TableCell& cell = row.back();
      const bool ok = format_ == TableFormat::kCsv ? readCsvValue(cell) : readTsvValue(cell);
      if (!ok) return false;
      if (at_ >= in_.size()) return true;
      if (in_[at_] == separator()) {
        ++at_;
        continue;
      }
      if (takeLineEnd()) return true;
      return fail(cell.line, cell.column, "text after the closing quote");  // csv only
    }
  }

  bool atValueEnd() const {
    if (at_ >= in_.size() || in_[at_] == separator() || in_[at_] == '\n') return true;
    return in_[at_] == '\r' && at_ + 1 < in_.size() && in_[at_ + 1] == '\n';
  }

  bool readCsvValue(TableCell& cell) {
    if (at_ < in_.size() && in_[at_] == '"') {
      ++at_;
      for (;;) {
        if (at_ >= in_.size()) return fail(cell.line, cell.column, "a quoted value is not closed");
        const char c = in_[at_];
        if (c == '"') {
          if (at_ + 1 < in_.size() && in_[at_ + 1] == '"') {
            cell.text.push_back('"');
            at_ += 2;
            continue;
          }
          ++at_;
          return true;  // what follows is checked by the row
        }
        // Line ends inside quotes advance the count, so later cells get their true line while this
        // cell keeps the line it started on.
        if (c == '\n') ++line_;
        cell.text.push_back(c);
        ++at_;
      }
    }
    while (!atValueEnd()) {
      if (in_[at_] == '"')
        return fail(cell.line, cell.column, "a double quote inside a value that is not quoted");
      cell.text.push_back(in_[at_++]);
    }
    return true;
  }

  bool readTsvValue(TableCell& cell) {
    while (!atValueEnd()) {
      const char c = in_[at_++];
      // A backslash as the last byte, or before another letter, is kept, and the next byte is read
      // as usual.
      if (c != '\\' || at_ >= in_.size()) {
        cell.text.push_back(c);
        continue;
      }
      const size_t k = kEscapeLetters.find(in_[at_]);
      if (k != std::string_view::npos) {
        cell.text.push_back(kEscaped[k]);
        ++at_;
      } else {
        cell.text.push_back('\\');
      }
    }
    return true;
  }

  std::string_view in_;
  TableFormat format_;
  TableLimits limits_;
  std::vector<TableRow>& rows_;
  TableError& error_;
  size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

std::string tableRow(const std::vector<std::string>& values, TableFormat format) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(format == TableFormat::kCsv ? ',' : '\t');
    if (format == TableFormat::kCsv)
      appendCsvValue(out, values[i]);
    else
      appendTsvValue(out, values[i]);
  }
  out += format == TableFormat::kCsv ? "\r\n" : "\n";
  return out;
}

bool readTable(std::string_view input, TableFormat format, const TableLimits& limits,
               std::vector<TableRow>& rows, TableError& error) {
  return TableReader(input, format, limits, rows, error).run();
}

}  // namespace filora::data
