// The line printer "LPT1": the file LPT1 in the current directory, written
// byte for byte in append mode. It may be a regular file, a symlink to a
// printer device or a FIFO read by a spooler. A failed write is a printer
// failure (non-zero result), never a hang.
#pragma once

#include <string_view>

namespace platform {

void openPrinter();  // at program start; a failure shows at the first write
void closePrinter();
int printerWrite(std::string_view bytes);
int printerLineEnd();  // carriage return, line feed
int printerFormFeed();

// Test control: make printer writes fail (after `skip` successful writes).
void setPrinterFailure(bool fail, int skip = 0);

}  // namespace platform
