// The csv and tsv reader of filora-data's import over any input: it stays
// inside its limits, every value it reads converts or is refused cleanly,
// and rows written back out read in again as the same values.
#include <cstdlib>
#include <string>
#include <vector>

#include "data/table_text.h"
#include "data/text_codec.h"
#include "fuzz_support.h"

namespace {

using filora::data::TableFormat;
using filora::data::TableRow;

std::vector<std::vector<std::string>> valuesOf(const std::vector<TableRow>& rows) {
  std::vector<std::vector<std::string>> values;
  for (const TableRow& row : rows) {
    values.emplace_back();
    for (const auto& cell : row) values.back().push_back(cell.text);
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = filora::fuzz::bytesOf(data, size);
  const filora::data::TableLimits limits{40, 8};
  for (TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    std::vector<TableRow> rows;
    filora::data::TableError error;
    if (!filora::data::readTable(input, format, limits, rows, error)) {
      if (error.line < 1 || error.column < 1 || error.reason.empty()) std::abort();
      continue;
    }
    if (rows.size() > limits.rows) std::abort();
    std::string written;
    for (const TableRow& row : rows) {
      if (row.empty() || row.size() > limits.columns) std::abort();
      std::vector<std::string> values;
      for (const auto& cell : row) {
        const filora::data::TextConversion text = filora::data::utf8ToCp437(cell.text);
        if (text.problem == filora::data::TextProblem::kNone &&
            filora::data::cp437ToUtf8(text.bytes) != cell.text)
          std::abort();  // a text taken in comes out as it went in
        values.push_back(cell.text);
      }
      written += filora::data::tableRow(values, format);
    }
    std::vector<TableRow> again;
    if (!filora::data::readTable(written, format, limits, again, error) ||
        valuesOf(again) != valuesOf(rows))
      std::abort();
  }
  return 0;
}
