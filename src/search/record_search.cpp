#include "search/record_search.h"

#include <algorithm>
#include <vector>

#include "platform/program_exit.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "search/continuation_fields.h"
#include "search/request_evaluator.h"
#include "search/request_parser.h"
#include "store/key_order.h"
#include "store/record_store.h"
#include "store/store_file.h"

namespace filora {
namespace {

// What a failed read of a field leads to.
enum class OnFailure { IoErrorExit, RuntimeError };

void check(int code, OnFailure onFailure, FileSlot slot) {
  if (onFailure == OnFailure::IoErrorExit) {
    store::requireOk(code);
  } else if (code != platform::kIoOk) {
    ws().lastIoError = code;
    platform::runtimeError(code, "reading " + dataFileName(slot));
  }
}

// One field as stored: its length byte, then that many characters, taken
// in one read of the whole field. Only the length byte and the characters
// it counts must be in the file. A length byte larger than the field's width
// counts only the width, so the text never runs into the next field.
std::string readField(platform::RecordFile& data, FileSlot slot, int recordNumber, int field,
                      OnFailure onFailure) {
  const int width = ws().db[slot].fieldDefs[field].width;
  check(
      platform::seekRecord(data, recordOffset(slot, recordNumber) + fieldSlice(slot, field).offset),
      onFailure, slot);
  std::vector<uint8_t> stored(static_cast<size_t>(width) + 1);
  int got = 0;
  check(platform::readSomeRecords(data, stored.data(), width + 1, got), onFailure, slot);
  const int chars = got > 0 ? std::min<int>(stored[0], width) : 0;
  if (got < 1 + chars) check(platform::kIoReadError, onFailure, slot);
  return {reinterpret_cast<const char*>(&stored[1]), static_cast<size_t>(chars)};
}

void appendFound(int recordNumber) {
  Workspace& w = ws();
  if (w.displayCount >= kMaxRecords) return;
  w.displayList[static_cast<size_t>(++w.displayCount)] = static_cast<uint16_t>(recordNumber);
}

}  // namespace

void searchSingleField(platform::RecordFile& data, FileSlot slot, int field,
                       const std::string& request) {
  Workspace& w = ws();
  const bool exact = w.db[slot].fieldDefs[field].exactMatch == 1;
  const int last = lastContinuationField(slot, field);
  for (int p = 1; p <= store::indexedCount(slot); ++p) {
    const int r = recordNumberAt(slot, p);
    std::string& text = w.db[slot].fieldValues[field];
    text = readField(data, slot, r, field, OnFailure::IoErrorExit);
    bool found =
        exact ? foldLower(text) == request : foldLower(text).find(request) != std::string::npos;
    // An exact field never looks at its continuation fields.
    for (int i = field + 1; !exact && !found && i <= last; ++i) {
      w.db[slot].fieldValues[i] = readField(data, slot, r, i, OnFailure::RuntimeError);
      found = foldLower(w.db[slot].fieldValues[i]).find(request) != std::string::npos;
    }
    if (found) appendFound(r);
  }
}

void searchByExpression(FileSlot slot, const std::string& request, bool conditional) {
  Workspace& w = ws();
  store::ScopedRecordFile data(dataFileName(slot), 1);
  store::requireOk(platform::openForReading(data.file));
  const ParsedRequest parsed = parseRequest(
      foldLower(request), conditional ? RequestDialect::Regular : RequestDialect::WholeRecord,
      conditional ? w.searchFieldCount : 0);
  if (!parsed.accepted) {
    showMessage("Request illogical");
    store::requireOk(platform::closeFile(data.file));
    return;
  }
  for (int p = 1; p <= store::indexedCount(slot); ++p) {
    const int r = recordNumberAt(slot, p);
    readRecordFields(data.file, slot, r);
    if (evaluateRequest(parsed, slot)) appendFound(r);
  }
  const int code = platform::closeFile(data.file);
  if (code != platform::kIoOk) platform::runtimeError(code, "closing " + dataFileName(slot));
}

}  // namespace filora
