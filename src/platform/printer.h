// The line printer "LPT1": the file LPT1 in the current directory, written
// byte for byte in append mode. It may be a regular file, a symlink to a
// printer device or a FIFO read by a spooler. A failed write is a printer
// failure (non-zero result), never a hang. Where the user names a print
// destination, each print is instead one job on the system's print spooler,
// the same text in UTF-8 (print_spooler.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The file is opened at the first write of a print and closed when the print
// ends, so that an LPT1 removed, rotated or replaced between two prints gets
// the next one. A print is one PrintJob:
//
//   platform::PrintJob job("Filora: People, Whole Records");  // nothing opened yet
//   platform::printerWrite("...");
//   platform::finishPrint();  // the spooler has the whole job (or says why not)
//   // leaving the scope closes the printer, however the print ended
//
// The title (code page 437, as all texts) names a spooler job; LPT1 has none.
class PrintJob {
 public:
  explicit PrintJob(std::string_view title = "Filora");
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
};
// Ends the print: a spooler job is handed over whole, with what was written
// so far. Non-zero when the spooler refused it (a printer failure). Closing
// the printer does the same without a result, so that a print ended by a
// failure elsewhere still leaves what it printed, as on paper.
int finishPrint();
void closePrinter();
int printerWrite(std::string_view bytes);
// The same for a block of output; `written` tells how many of its bytes the
// printer took before a failure (all of them on success).
int printerWrite(std::string_view bytes, size_t& written);
int printerLineEnd();  // carriage return, line feed
int printerFormFeed();

// Output gathered in memory and sent to the printer in large blocks. Each
// byte carries what a printer failure there means to the caller (a message,
// say), so a block that fails half-way is reported as the piece the
// printer did not take, as if each piece had been written on its own.
class PrinterOutput {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;

  void add(std::string_view text, const char* failure) {
    if (text.empty()) return;
    if (failures_.empty() || failures_.back().second != failure)
      failures_.emplace_back(pending_.size(), failure);
    pending_.append(text);
  }
  void addBlanks(size_t count, const char* failure) {
    if (count == 0) return;
    add(" ", failure);
    pending_.append(count - 1, ' ');
  }
  size_t size() const { return pending_.size(); }
  // Writes what was gathered. nullptr when all of it went out; else the
  // failure of the first byte the printer did not take. Either way nothing
  // is left to send.
  const char* send();

 private:
  std::string pending_;
  std::vector<std::pair<size_t, const char*>> failures_;  // from this byte on
};

// Where prints go. "" (the default) is the file LPT1 of the current
// directory; any other value names a destination of the system's print
// spooler ("default": the user's default destination). Unless set by the
// command line, it comes from the environment variable FILORA_PRINTER.
void setPrintDestination(const std::string& destination);
std::string printDestination();

// Why the last print that failed failed ("LPT1: No such device or
// address"), for stderr when the program ends; "" when no print failed.
std::string printerFailureNote();

// Test control: make printer writes fail (after `skip` successful writes).
void setPrinterFailure(bool fail, int skip = 0);
// Test control: the printer takes `bytes` more bytes, then fails, also in
// the middle of a block. setPrinterFailure(false) ends it.
void setPrinterFailureAfterBytes(int64_t bytes);

}  // namespace platform
