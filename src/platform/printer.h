// The line printer "LPT1": the file LPT1 in the current directory, written
// byte for byte in append mode. It may be a regular file, a symlink to a
// printer device or a FIFO read by a spooler. A failed write is a printer
// failure (non-zero result), never a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The file is opened at the first write of a print and closed when the print
// ends, so that an LPT1 removed, rotated or replaced between two prints gets
// the next one. A print is one PrintJob:
//
//   platform::PrintJob job;   // nothing opened yet
//   platform::printerWrite("...");
//   // leaving the scope closes the printer, however the print ended
class PrintJob {
 public:
  PrintJob() = default;
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
};
void closePrinter();
int printerWrite(std::string_view bytes);
// The same for a block of output; `written` tells how many of its bytes the
// printer took before a failure (all of them on success).
int printerWrite(std::string_view bytes, size_t& written);
int printerLineEnd();  // carriage return, line feed
int printerFormFeed();

// Test control: make printer writes fail (after `skip` successful writes).
void setPrinterFailure(bool fail, int skip = 0);
// Test control: the printer takes `bytes` more bytes, then fails, also in
// the middle of a block. setPrinterFailure(false) ends it.
void setPrinterFailureAfterBytes(int64_t bytes);

}  // namespace platform
