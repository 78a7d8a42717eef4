#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/print_spooler.h"
#include "platform/spool_text.h"

namespace platform {
namespace {

constexpr int kPrinterTimeoutMs = 10000;  // a spooler that stops reading
constexpr int kPrinterFailure = 160;      // "device write fault"

int printerFd = -1;
std::optional<std::string> chosenDestination;  // unset: FILORA_PRINTER decides
std::string printerNote;                       // why the last failed print failed
bool forcedFailure = false;
int failureSkip = 0;
int64_t bytesBeforeFailure = -1;  // -1: no byte limit
std::string jobTitle = "Filora";  // of the print under way
SpoolText spoolText;              // the spooler job's text so far

// Non-blocking, so that a FIFO without a reader fails at once (ENXIO).
// The file is created only when something is printed.
bool ensureOpen() {
  if (printerFd >= 0) return true;
  std::signal(SIGPIPE, SIG_IGN);  // a spooler that quits is a printer failure
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_CREAT;
  printerFd = ::open("LPT1", flags, 0644);
  if (printerFd < 0) printerNote = std::string("LPT1: ") + std::strerror(errno);
  return printerFd >= 0;
}

// Writes everything or fails; `written` tells how far it got.
int writeAll(const char* p, size_t n, size_t& written) {
  written = 0;
  while (written < n) {
    ssize_t w = ::write(printerFd, p + written, n - written);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{printerFd, POLLOUT, 0};
        int r = ::poll(&pfd, 1, kPrinterTimeoutMs);
        if (r > 0 && !(pfd.revents & (POLLERR | POLLHUP))) continue;
        if (r == 0) errno = ETIMEDOUT;
      }
      printerNote = std::string("LPT1: ") + std::strerror(errno);
      // The device or the reader went away: try a fresh open next time.
      ::close(printerFd);
      printerFd = -1;
      return kPrinterFailure;
    }
    written += static_cast<size_t>(w);
  }
  return 0;
}

// A print to a spooler destination: the job is begun by its first write.
int spoolAll(std::string_view bytes, size_t& written) {
  written = 0;
  const std::string destination = printDestination();
  if (!spooler::jobOpen()) {
    spoolText = SpoolText{};
    if (!spooler::beginJob(destination, cp437ToUtf8(jobTitle), printerNote)) return kPrinterFailure;
  }
  if (!spooler::writeJob(spoolText.convert(bytes), printerNote)) return kPrinterFailure;
  written = bytes.size();
  return 0;
}

bool spooling() {
  return !printDestination().empty();
}

}  // namespace

void setPrintDestination(const std::string& destination) {
  chosenDestination = destination;
}

std::string printDestination() {
  if (chosenDestination) return *chosenDestination;
  const char* env = std::getenv("FILORA_PRINTER");
  return env ? env : "";
}

std::string printerFailureNote() {
  return printerNote;
}

PrintJob::PrintJob(std::string_view title) {
  jobTitle = title;
}

PrintJob::~PrintJob() {
  closePrinter();
}

int finishPrint() {
  if (printerFd >= 0) ::close(printerFd);
  printerFd = -1;
  return spooler::finishJob(printerNote) ? 0 : kPrinterFailure;
}

void closePrinter() {
  finishPrint();
}

int printerWrite(std::string_view bytes) {
  size_t written = 0;
  return printerWrite(bytes, written);
}

int printerWrite(std::string_view bytes, size_t& written) {
  written = 0;
  if (forcedFailure) {
    if (failureSkip > 0)
      --failureSkip;
    else
      return kPrinterFailure;
  }
  // Under test, a printer that takes the first bytes of a block and then fails.
  const size_t taken = bytesBeforeFailure < 0
                           ? bytes.size()
                           : std::min(bytes.size(), static_cast<size_t>(bytesBeforeFailure));
  int code = kPrinterFailure;
  if (spooling())
    code = spoolAll(bytes.substr(0, taken), written);
  else if (ensureOpen())
    code = writeAll(bytes.data(), taken, written);
  if (bytesBeforeFailure >= 0) bytesBeforeFailure -= static_cast<int64_t>(written);
  return code != 0 || taken < bytes.size() ? kPrinterFailure : 0;
}

const char* PrinterOutput::send() {
  if (pending_.empty()) return nullptr;
  size_t written = 0;
  const char* failure = nullptr;
  if (printerWrite(pending_, written) != 0) {
    failure = failures_.front().second;
    for (const auto& [from, what] : failures_) {
      if (from > written) break;
      failure = what;
    }
  }
  pending_.clear();
  failures_.clear();
  return failure;
}

int printerLineEnd() {
  return printerWrite("\r\n");
}
int printerFormFeed() {
  return printerWrite("\f");
}

void setPrinterFailure(bool fail, int skip) {
  forcedFailure = fail;
  failureSkip = skip;
  bytesBeforeFailure = -1;
}

void setPrinterFailureAfterBytes(int64_t bytes) {
  forcedFailure = false;
  bytesBeforeFailure = bytes;
}

}  // namespace platform
