// The printer file LPT1: appended byte for byte, created only when something
// is printed, and a FIFO without a reader is a failure instead of a hang.
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
  platform::openPrinter();
  EXPECT_EQ(platform::printerWrite("ab"), 0);
  EXPECT_EQ(platform::printerLineEnd(), 0);
  EXPECT_EQ(platform::printerFormFeed(), 0);
  platform::closePrinter();
  EXPECT_EQ(readFileBytes("LPT1"), "old|ab\r\n\f");

  ::unlink("LPT1");
  platform::openPrinter();
  EXPECT_FALSE(std::filesystem::exists("LPT1"));
  EXPECT_EQ(platform::printerWrite(std::string("\0\x1b", 2)), 0);
  platform::closePrinter();
  EXPECT_EQ(readFileBytes("LPT1"), std::string("\0\x1b", 2));
}

TEST_F(Printer, FifoWithoutReaderFailsAtOnceAndWorksOnceSomeoneReads) {
  ASSERT_EQ(::mkfifo("LPT1", 0600), 0);
  platform::openPrinter();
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
