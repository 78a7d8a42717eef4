#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {

constexpr int kPrinterTimeoutMs = 10000;  // a spooler that stops reading
constexpr int kPrinterFailure = 160;      // "device write fault"

int printerFd = -1;
bool forcedFailure = false;
int failureSkip = 0;

// Non-blocking, so that a FIFO without a reader fails at once (ENXIO).
// The file is created only when something is printed.
bool ensureOpen() {
  if (printerFd >= 0) return true;
  std::signal(SIGPIPE, SIG_IGN);  // a spooler that quits is a printer failure
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_CREAT;
  printerFd = ::open("LPT1", flags, 0644);
  return printerFd >= 0;
}

int writeAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(printerFd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{printerFd, POLLOUT, 0};
        int r = ::poll(&pfd, 1, kPrinterTimeoutMs);
        if (r > 0 && !(pfd.revents & (POLLERR | POLLHUP))) continue;
      }
      // The device or the reader went away: try a fresh open next time.
      ::close(printerFd);
      printerFd = -1;
      return kPrinterFailure;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

}  // namespace

PrintJob::~PrintJob() {
  closePrinter();
}

void closePrinter() {
  if (printerFd >= 0) ::close(printerFd);
  printerFd = -1;
}

int printerWrite(std::string_view bytes) {
  if (forcedFailure) {
    if (failureSkip > 0)
      --failureSkip;
    else
      return kPrinterFailure;
  }
  if (!ensureOpen()) return kPrinterFailure;
  return writeAll(bytes.data(), bytes.size());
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
}

}  // namespace platform
