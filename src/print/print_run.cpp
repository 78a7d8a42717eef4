#include "print/print_run.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/printer.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/record_store.h"

namespace filora::print {

PrintRun::PrintRun(FileSlot s, std::string title)
    : slot(s), listTitle(std::move(title)), data(dataFileName(s), 1) {}

int listedCount() {
  return std::clamp(ws().displayCount, 0, kMaxRecords);
}

bool printText(std::string_view text, const char* message) {
  if (platform::printerWrite(text) == 0) return true;
  showMessage(message);
  return false;
}

bool printLineEnd(const char* message) {
  if (platform::printerLineEnd() == 0) return true;
  showMessage(message);
  return false;
}

bool printLines(std::initializer_list<std::string_view> lines, const char* message) {
  for (std::string_view line : lines)
    if (!printText(line, message) || !printLineEnd(message)) return false;
  return true;
}

bool printFormFeed(const char* message) {
  if (platform::printerFormFeed() == 0) return true;
  showMessage(message);
  return false;
}

void openListedRecords(PrintRun& run) {
  store::requireOk(platform::openForReading(run.data.file));
}

void closeListedRecords(PrintRun& run) {
  store::requireOk(platform::closeFile(run.data.file));
}

void readListedRecord(PrintRun& run, int j) {
  Workspace& w = ws();
  readRecordFields(run.data.file, run.slot,
                   w.displayList[static_cast<size_t>(std::clamp(j, 1, kMaxRecords))]);
}

bool cancelledByEscape(PrintRun& run) {
  if (!platform::keyPressed()) return false;
  if (!readKeyPress().is(27)) return false;
  closeListedRecords(run);
  // The printer failing here is a printer failure like any other.
  if (platform::printerFormFeed() != 0 || platform::printerLineEnd() != 0) showMessage(kNotReady);
  return true;
}

bool isContinuationField(FileSlot slot, int field) {
  return foldLower(ws().db[slot].fieldDefs[field].name()) == "same";
}

}  // namespace filora::print
