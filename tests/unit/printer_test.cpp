// The printer file LPT1: appended byte for byte, created only when something
// is printed, and a FIFO without a reader is a failure instead of a hang.
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "support/scenario.h"

namespace filora::test {
namespace {

class Printer : public ::testing::Test {
 protected:
  void TearDown() override { platform::closePrinter(); }
  ScratchDir dir;
};

TEST_F(Printer, AppendsBytesAndCreatesTheFileOnlyWhenPrinting) {
  writeFileBytes("LPT1", "old|");
  {
    const platform::PrintJob job;
    EXPECT_EQ(platform::printerWrite("ab"), 0);
    EXPECT_EQ(platform::printerLineEnd(), 0);
    EXPECT_EQ(platform::printerFormFeed(), 0);
  }
  EXPECT_EQ(readFileBytes("LPT1"), "old|ab\r\n\f");

  ::unlink("LPT1");
  {
    const platform::PrintJob job;
    EXPECT_FALSE(std::filesystem::exists("LPT1"));
    EXPECT_EQ(platform::printerWrite(std::string("\0\x1b", 2)), 0);
  }
  EXPECT_EQ(readFileBytes("LPT1"), std::string("\0\x1b", 2));
}

// Each print opens LPT1 afresh: a file sent to the spooler and removed, or
// replaced by a FIFO, gets the next print instead of a deleted inode.
TEST_F(Printer, EachPrintReachesWhatLpt1IsNow) {
  {
    const platform::PrintJob job;
    EXPECT_EQ(platform::printerWrite("first"), 0);
  }
  ASSERT_EQ(::rename("LPT1", "spooled"), 0);
  {
    const platform::PrintJob job;
    EXPECT_EQ(platform::printerWrite("second"), 0);
  }
  EXPECT_EQ(readFileBytes("spooled"), "first");
  EXPECT_EQ(readFileBytes("LPT1"), "second");

  ASSERT_EQ(::unlink("LPT1"), 0);
  ASSERT_EQ(::mkfifo("LPT1", 0600), 0);
  const int reader = ::open("LPT1", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    const platform::PrintJob job;
    EXPECT_EQ(platform::printerWrite("third"), 0);
  }
  char buf[64];
  const ssize_t n = ::read(reader, buf, sizeof buf);
  ::close(reader);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max<ssize_t>(n, 0))), "third");
}

TEST_F(Printer, FifoWithoutReaderFailsAtOnceAndWorksOnceSomeoneReads) {
  ASSERT_EQ(::mkfifo("LPT1", 0600), 0);
  EXPECT_NE(platform::printerWrite("lost"), 0);

  std::string received;
  std::thread reader([&] {
    int fd = ::open("LPT1", O_RDONLY);
    char buf[64];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
    ::close(fd);
  });
  // The reader opens its end in its own time; until then writes fail.
  int code = -1;
  for (int i = 0; i < 2000 && code != 0; ++i) {
    code = platform::printerWrite("page\r\n");
    if (code != 0) ::usleep(1000);
  }
  EXPECT_EQ(code, 0);
  platform::closePrinter();
  reader.join();
  EXPECT_EQ(received, "page\r\n");
}

// A spooler that quits in the middle of a large block: the write fails, and
// what it says went out is at least what the spooler read, in order.
TEST_F(Printer, BlockThatTheReaderStopsTakingFailsAndTellsHowFarItWent) {
  ASSERT_EQ(::mkfifo("LPT1", 0600), 0);
  std::string block;
  for (int i = 0; block.size() < (1u << 20); ++i) block += std::to_string(i) + "\r\n";
  const int reader = ::open("LPT1", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, 0);  // from now on the reader waits for bytes
  std::string received;
  std::thread spooler([&] {
    char buf[4096];
    ssize_t n;
    while (received.size() < 100000 && (n = ::read(reader, buf, sizeof buf)) > 0)
      received.append(buf, static_cast<size_t>(n));
    ::close(reader);
  });
  size_t written = 0;
  EXPECT_NE(platform::printerWrite(block, written), 0);
  spooler.join();
  EXPECT_GE(written, received.size());
  EXPECT_LT(written, block.size());
  EXPECT_EQ(received, block.substr(0, received.size()));
}

TEST_F(Printer, ForcedFailureForTests) {
  platform::setPrinterFailure(true, 1);
  EXPECT_EQ(platform::printerWrite("a"), 0);
  EXPECT_NE(platform::printerWrite("b"), 0);
  platform::setPrinterFailure(false);
  EXPECT_EQ(platform::printerWrite("c"), 0);
  platform::closePrinter();
  EXPECT_EQ(readFileBytes("LPT1"), "ac");
}

}  // namespace
}  // namespace filora::test
