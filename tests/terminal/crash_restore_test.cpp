// A crash gives the terminal back before the process dies of it: the bytes
// prepared at start reach the terminal, and the signal stays the cause of
// death (the exit status and a core dump are what they would have been).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/termination.h"

namespace terminal_test {
namespace {

TEST(CrashRestore, EveryCrashSignalWritesTheRestoreAndDiesOfItself) {
  for (const int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(signo);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      platform::installTerminationHandlers(nullptr);
      platform::setAbruptEndRestore(fds[1], nullptr, 0, "\x1b[?25h\x1b[?1049l");
      // Inside a quiet wait too: a crash never waits for the loop.
      const platform::QuietWait quiet;
      raise(signo);
      _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(got, "\x1b[?25h\x1b[?1049l");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signo);
  }
}

}  // namespace
}  // namespace terminal_test
