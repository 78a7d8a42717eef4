/*
 * Helpers shared by the printed layouts. A PrintRun holds the data file and the print job. Output
 * gathers in run.out, each byte with its failure message, and goes out in blocks. A layout calls
 * openListedRecords first, then readListedRecord for each j, followed by sendFullBlock and
 * cancelledByEscape, and finishListedRecords at the end.
 */
#include "print/print_run.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"
#include "platform/printer.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "screen/screen_print.h"
#include "store/record_store.h"

namespace filora::print {

PrintRun::PrintRun(FileSlot s, std::string title, std::string_view layout)
    : slot(s),
      listTitle(std::move(title)),
      data(dataFileName(s), 1),
      printer(printJobTitle(s, layout)) {}

int listedCount() {
  // A negative displayCount prints nothing; one above kMaxRecords is held to kMaxRecords.
  return std::clamp(ws().displayCount, 0, kMaxRecords);
}

void addLines(PrintRun& run, std::initializer_list<std::string_view> lines, const char* message) {
  for (std::string_view line : lines) {
    addText(run, line, message);
    addText(run, "\r\n", message);
  }
}

void addFormFeed(PrintRun& run, const char* message) {
  addText(run, "\f", message);
}

bool sendPending(PrintRun& run) {
  const char* message = run.out.send();
  if (!message) return true;
  showMessage(message);
  return false;
}

// The last of the output, then the job handed over whole.
void sendLast(PrintRun& run) {
  // finishPrint is asked only when the last send went through; a nonzero result shows "Printer not
  // Ready".
  if (sendPending(run) && platform::finishPrint() != 0) showMessage(kNotReady);
}

bool sendFullBlock(PrintRun& run) {
  // Below a whole block nothing is sent and the answer is true.
  return run.out.size() < platform::PrinterOutput::kBlockBytes || sendPending(run);
}

bool openListedRecords(PrintRun& run) {
  if (!sendPending(run)) return false;
  store::requireOk(platform::openForReading(run.data.file));
  store::requireOk(readDataFileAhead(run.data.file, run.slot, listedCount(), run.ahead));
  return true;
}

bool closeListedRecords(PrintRun& run) {
  if (!sendPending(run)) return false;
  store::requireOk(platform::closeFile(run.data.file));
  return true;
}

void finishListedRecords(PrintRun& run) {
  addFormFeed(run, kNotReady);
  sendLast(run);
  closeListedRecords(run);
}

bool readListedRecord(PrintRun& run, int j) {
  // j is held to 1..kMaxRecords before displayList is indexed.
  const int r = ws().displayList[static_cast<size_t>(std::clamp(j, 1, kMaxRecords))];
  const int code = tryReadRecordFields(run.data.file, run.slot, r, run.ahead);
  if (code == platform::kIoOk) return true;
  if (!sendPending(run)) return false;
  store::requireOk(code);
  return false;  // not reached: the failure ended the program
}

bool cancelledByEscape(PrintRun& run) {
  if (!platform::keyPressed()) return false;
  if (!readKeyPress().is(27)) return false;
  // A printer failure while sending the pending output ends the print here, with no form feed.
  if (!closeListedRecords(run)) return true;
  // The printer failing here is a printer failure like any other.
  addFormFeed(run, kNotReady);
  addLines(run, {""}, kNotReady);
  sendLast(run);
  return true;
}

bool isContinuationField(FileSlot slot, int field) {
  // The name is compared after foldLower, so "Same" and "SAME" count too.
  return foldLower(ws().db[slot].fieldDefs[field].name()) == "same";
}

}  // namespace filora::print
