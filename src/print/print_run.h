// What the four printed layouts share: output gathered in memory and sent to
// the printer in large blocks, with the failure message each byte of it
// stands for; the listed records read one by one; the page line counter;
// and Escape, which cancels a print between two records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/workspace.h"
#include "platform/printer.h"
#include "store/store_file.h"

namespace filora::print {

inline constexpr const char* kNotReady = "Printer not Ready";
// The header after a page break says it with a capital N.
inline constexpr const char* kNotReadyAfterBreak = "Printer Not Ready";

// One print of the set the record list shows (displayList[1..displayCount]),
// one job named after the database and the layout ("Whole Records").
struct PrintRun {
  PrintRun(FileSlot slot, std::string listTitle, std::string_view layout);
  FileSlot slot;
  std::string listTitle;
  uint8_t pageLines = 0;  // lines on the current page
  store::ScopedRecordFile data;
  platform::PrintJob printer;   // closed when the run ends, however it ends
  std::vector<uint8_t> ahead;   // the data file read ahead, or nothing
  platform::PrinterOutput out;  // output not sent yet, with its messages
};

// Entries of displayList that a print goes through.
int listedCount();

// Output for the printer, kept until it is sent. `message` is what a printer
// failure within these bytes shows.
inline void addText(PrintRun& run, std::string_view text, const char* message) {
  run.out.add(text, message);
}
// Each text followed by a line end.
void addLines(PrintRun& run, std::initializer_list<std::string_view> lines, const char* message);
void addFormFeed(PrintRun& run, const char* message);
inline void addBlanks(PrintRun& run, size_t count, const char* message) {
  run.out.addBlanks(count, message);
}

// Sends the pending output in one write. When the printer fails, the
// message of the first byte it did not take is shown and the result is
// false; the caller then ends the print and sends nothing more.
bool sendPending(PrintRun& run);
// The same, but only once the pending output has grown to a whole block.
bool sendFullBlock(PrintRun& run);

// Opening and closing the data file, and reading the record of
// displayList[j] whole into fieldValues[slot]. The output gathered so far
// is sent first where a file failure would end the program, so that the
// printer has everything before it ends in ioErrorExit. False when the
// printer failed (the message was shown).
bool openListedRecords(PrintRun& run);
bool readListedRecord(PrintRun& run, int j);
bool closeListedRecords(PrintRun& run);
// The end of a print that went through: a form feed, the whole job handed to
// the printer (a printer failure shows "Printer not Ready") and the data
// file closed.
void finishListedRecords(PrintRun& run);

// Reads a waiting key, if any. Escape cancels the print: the pending output
// is sent, the data file is closed (a failure ends in ioErrorExit) and a
// form feed and a line end end the job with what was printed so far (a
// failure shows "Printer not Ready"). True when the print ended, by Escape
// or by a printer failure.
bool cancelledByEscape(PrintRun& run);

// A field named "same", in any letter case: it continues the field above.
bool isContinuationField(FileSlot slot, int field);

}  // namespace filora::print
