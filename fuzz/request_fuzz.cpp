// Conditional search requests of any text, in both dialects, evaluated on a
// record. The first byte picks the dialect and the number of search fields;
// the rest is the request, then the record's fields, separated by newlines.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/workspace.h"
#include "search/request_evaluator.h"
#include "search/request_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora;
  if (size < 1) return 0;
  const RequestDialect dialect =
      data[0] & 1 ? RequestDialect::Regular : RequestDialect::WholeRecord;
  const int searchFields = (data[0] >> 1) % (kMaxFields + 1);
  std::vector<std::string> parts(1);
  for (char c : fuzz::bytesOf(data + 1, size - 1)) {
    if (c == '\n')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  resetWorkspace();
  Workspace& w = ws();
  w.db[0].fieldCount = static_cast<int16_t>(std::min<size_t>(parts.size() - 1, kMaxFields));
  for (int i = 1; i <= w.db[0].fieldCount; ++i) {
    w.db[0].fieldDefs[i].width = 255;
    w.db[0].fieldDefs[i].searchField = 1;
    w.db[0].fieldValues[i] = parts[static_cast<size_t>(i)].substr(0, 255);
  }
  const ParsedRequest parsed = parseRequest(trimLower(parts[0]), dialect, searchFields);
  evaluateRequest(parsed, 0);
  parsedForm(parsed);
  return 0;
}
