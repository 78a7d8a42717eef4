// What the four printed layouts share: printer writes with their failure
// messages, the listed records read one by one, the page line counter, and
// Escape, which cancels a print between two fields or two records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/workspace.h"
#include "platform/printer.h"
#include "store/store_file.h"

namespace filora::print {

inline constexpr const char* kNotReady = "Printer not Ready";
// The header after a page break says it with a capital N.
inline constexpr const char* kNotReadyAfterBreak = "Printer Not Ready";

// One print of the set the record list shows (displayList[1..displayCount]).
struct PrintRun {
  PrintRun(FileSlot slot, std::string listTitle);
  FileSlot slot;
  std::string listTitle;
  uint8_t pageLines = 0;  // lines on the current page
  store::ScopedRecordFile data;
  platform::PrintJob printer;  // closed when the run ends, however it ends
};

// Entries of displayList that a print goes through.
int listedCount();

// Each text followed by a line end; the first failure shows `message` and
// returns false. Nothing is written after a failure.
bool printLines(std::initializer_list<std::string_view> lines, const char* message);
bool printText(std::string_view text, const char* message);
bool printLineEnd(const char* message);
bool printFormFeed(const char* message);

// Opens the data file for the run, reads the record of displayList[j] whole
// into fieldValues[slot], closes the file. Any file failure, and an entry
// that is no record number, ends in ioErrorExit.
void openListedRecords(PrintRun& run);
void readListedRecord(PrintRun& run, int j);
void closeListedRecords(PrintRun& run);

// Reads a waiting key, if any. Escape cancels the print: the data file is
// closed (a failure ends in ioErrorExit) and a form feed and a line end go to
// the printer (a failure shows "Printer not Ready"). True when the print was
// cancelled.
bool cancelledByEscape(PrintRun& run);

// A field named "same", in any letter case: it continues the field above.
bool isContinuationField(FileSlot slot, int field);

}  // namespace filora::print
