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
  const int r = w.displayList[static_cast<size_t>(std::clamp(j, 1, kMaxRecords))];
  if (r < 1 || r > kMaxRecords) ioErrorExit();

  const int fields = store::definedFields(run.slot);
  size_t bytesPerRecord = 0;
  for (int i = 1; i <= fields; ++i) bytesPerRecord += w.fieldDefs[run.slot][i].width + 1u;
  std::vector<uint8_t> bytes(bytesPerRecord);
  store::requireOk(platform::seekRecord(run.data.file, recordOffset(run.slot, r)));
  // A record cut short by the end of the file is a failed read.
  store::requireOk(
      platform::readRecords(run.data.file, bytes.data(), static_cast<int>(bytes.size())));

  size_t at = 0;
  for (int i = 1; i <= fields; ++i) {
    const size_t width = w.fieldDefs[run.slot][i].width;
    // A length byte that claims more than the field holds is cut to the field.
    const size_t length = std::min<size_t>(bytes[at], width);
    w.fieldValues[run.slot][i].assign(reinterpret_cast<const char*>(&bytes[at + 1]), length);
    at += width + 1;
  }
}

bool cancelledByEscape(PrintRun& run) {
  if (!platform::keyPressed()) return false;
  if (!readKeyPress().is(27)) return false;
  closeListedRecords(run);
  if (platform::printerFormFeed() != 0 || platform::printerLineEnd() != 0) ioErrorExit();
  return true;
}

bool isContinuationField(FileSlot slot, int field) {
  return foldLower(ws().fieldDefs[slot][field].name()) == "same";
}

}  // namespace filora::print
