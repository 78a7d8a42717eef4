// Prints to a destination of a print server of the test's own, in-process:
// each print is one job that carries LPT1's bytes in UTF-8, and a
// destination that cannot take the job is a printer failure whose note
// names the destination and the spooler's reason.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/utf8.h"
#include "print/list_only.h"
#include "print/record_layout.h"
#include "print_test_support.h"
#include "screen/primitives.h"
#include "screen/screen_print.h"
#include "support/print_server.h"
#include "terminal/temp_dir.h"

namespace filora::test {
namespace {

// What the job carries: every byte as its glyph, but line ends and form
// feeds, and no line ends after the last form feed (they print no sheet).
std::string utf8Of(const std::string& cp437) {
  std::string out;
  for (char b : cp437) {
    if (b == '\r' || b == '\n' || b == '\f')
      out.push_back(b);
    else
      platform::appendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(b)));
  }
  const size_t lastFormFeed = out.rfind('\f');
  if (lastFormFeed != std::string::npos &&
      out.find_first_not_of("\r\n", lastFormFeed + 1) == std::string::npos)
    out.erase(lastFormFeed + 1);
  return out;
}

class SpoolerJob : public PrintTest {
 protected:
  void SetUp() override {
    if (!PrintServer::available()) GTEST_SKIP() << "cupsd, lp or pdftotext is not installed";
    server_ = std::make_unique<PrintServer>(serverDir_.path());
    ASSERT_TRUE(server_->running()) << server_->log();
    ::setenv("CUPS_SERVER", server_->socket().c_str(), 1);
    ::setenv("LC_ALL", "C", 1);  // the spooler's reasons in English
  }
  void TearDown() override {
    platform::setPrintDestination("");
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("LC_ALL");
  }

  terminal_test::TempDir serverDir_;
  std::unique_ptr<PrintServer> server_;
};

void database(int records) {
  fixture::define(0, "Caf\x82", {{"Name", 10}, {"Note", 70}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= records; ++r)
    rows.push_back({"n" + std::to_string(r), "\xC9\xCD\xBB\xBA \x82\x81\xAB\x9C\x1B\x07"});
  fixture::addRecords(0, rows);
  listWholeIndex(0);
}

TEST_F(SpoolerJob, EachPrintIsOneJobOfLpt1sBytesInUtf8) {
  struct Case {
    const char* name;
    std::function<void()> print;
    bool escape;  // pressed before the print
  };
  const std::vector<Case> cases = {
      {"List only over two pages", [] { print::printListOnly(0, "[ All ]", 2); }, false},
      {"List only cancelled by Escape", [] { print::printListOnly(0, "[ All ]", 2); }, true},
      {"Whole Records",
       [] {
         print::FieldSelection all;
         all.print.fill(true);
         all.any = true;
         print::printRecords(0, "[ All ]", all, print::recordLines(0, all));
       },
       false},
      {"screen print",
       [] {
         writeAt(1, 5, "\xC9\xCD\xBB");
         printScreen();
       },
       false},
  };
  database(60);
  int job = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::setPrintDestination("");
    if (c.escape) box.backend().pushTypedAhead({27, 0});
    c.print();
    const std::string lpt1 = printed();
    ASSERT_FALSE(lpt1.empty());
    std::remove("LPT1");

    platform::setPrintDestination(PrintServer::kRawQueue);
    if (c.escape) box.backend().pushTypedAhead({27, 0});
    c.print();
    const std::string sent = server_->waitForJob(++job);
    ASSERT_FALSE(sent.empty()) << server_->log();
    EXPECT_EQ(readFileBytes(sent), utf8Of(lpt1));
    EXPECT_EQ(printed(), "");  // nothing in LPT1
  }
  EXPECT_EQ(server_->jobsDelivered(), job);
  EXPECT_EQ(platform::printerFailureNote(), "");
}

// A socket that takes connections and never answers.
class MuteServer {
 public:
  explicit MuteServer(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          ::listen(fd_, 8) == 0;
  }
  ~MuteServer() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};

// No such destination, one that rejects jobs, a server that is gone and one
// that does not answer: the first write fails, nothing is printed anywhere,
// and the note tells why.
TEST_F(SpoolerJob, ADestinationThatCannotTakeTheJobFailsTheWriteWithTheSpoolersReason) {
  const std::string gone = serverDir_.path() + "/gone.sock";
  const std::string mute = serverDir_.path() + "/mute.sock";
  MuteServer muteServer(mute);
  ASSERT_TRUE(muteServer.ok());
  struct Case {
    std::string destination;
    std::string server;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"no-such-printer", server_->socket(),
       "no-such-printer: The printer or class does not exist."},
      {PrintServer::kClosedQueue, server_->socket(),
       "filora-closed: Destination \"filora-closed\" is not accepting jobs."},
      {PrintServer::kQueue, gone, "filora-test: print server " + gone + ": cannot connect"},
      {PrintServer::kQueue, mute, "filora-test: print server " + mute + ": no answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination + " on " + c.server);
    ::setenv("CUPS_SERVER", c.server.c_str(), 1);
    platform::setPrintDestination(c.destination);
    {
      const platform::PrintJob job("Filora: Caf\x82, List only");
      EXPECT_NE(platform::printerWrite("text\r\n"), 0);
    }
    EXPECT_EQ(platform::printerFailureNote(), c.note);
    EXPECT_EQ(printed(), "");
  }
  EXPECT_EQ(server_->jobsDelivered(), 0);
}

}  // namespace
}  // namespace filora::test
