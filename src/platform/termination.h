// Ending on SIGTERM, SIGHUP and SIGINT, and on a crash, from any state. (Ctrl-C typed at a
// raw terminal arrives as a key, not as SIGINT, so only a sent SIGINT ends
// the program.)
//
// While the program waits quietly, blocked for a key or in a delay, a signal
// is noted and wakes the wait, which then ends the program through the normal
// exit path (ProgramExit): exit handlers run and the terminal is given back.
// Anywhere else (a layout pass, a print, a long read) the handler ends the
// process at once: it puts the terminal back with calls that are safe in a
// signal handler and dies of the signal. A change in progress is then
// completed or undone by the next start-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Installs the handlers (keeping the dispositions they replace); `wake` is
// called, from the handler, when a signal interrupts a quiet wait. It must be
// async-signal-safe. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) is
// handled too, always at once: the terminal is put back, then the signal is
// raised again with its default action, so that the exit status and a core
// dump stay what they would have been.
void installTerminationHandlers(void (*wake)());
void restoreTerminationHandlers();

// Runs f with the termination and crash signals that others send blocked;
// whoever gives the terminal back does so inside, undisturbed.
void withEndingSignalsBlocked(void (*f)(void*), void* context);

// Marks a quiet wait for as long as it lives. Nothing but a blocking wait for
// input or time may happen inside one.
class QuietWait {
 public:
  QuietWait();
  ~QuietWait();
  QuietWait(const QuietWait&) = delete;
  QuietWait& operator=(const QuietWait&) = delete;
};

// What an abrupt end writes to the terminal on `fd` and the terminal settings
// (a struct termios, copied) it puts back. Set by whoever takes the terminal;
// cleared when it is given back.
void setAbruptEndRestore(int fd, const void* settings, size_t settingsSize, std::string_view bytes);
void clearAbruptEndRestore();

// Inside a catch: what the exception in flight says, for the last line on
// stderr of a program that nothing else could stop in order.
std::string describeCurrentException();

}  // namespace platform
