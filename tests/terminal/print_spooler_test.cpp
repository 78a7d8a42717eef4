// Printing to a named destination: the real programs in tmux print to a
// print server of the test's own. Each print is one job, and its pages are
// the pages the same print gives LPT1 (a form feed or the 66th line of the
// printer's form ends one), with the same text, blanks aside. A destination
// that cannot take the job is a printer not ready, and the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"
#include "support/print_server.h"
#include "support/scenario.h"
#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using filora::test::PrinterGlyphs;
using filora::test::PrintServer;
using filora::test::readFileBytes;
using filora::test::ScratchDir;
using filora::test::writeFileBytes;
namespace fixture = filora::test::fixture;

// The database of the prints: a title and values with glyphs beyond ASCII
// (code page 437: "Caf\x82" is Café, \xC9\xCD\xBB\xBA are ╔═╗║, \xAB ½,
// \x9C £), enough records for several pages of every layout.
void defineDatabase() {
  fixture::define(0, "Caf\x82 \xAB", {{"Name", 20}, {"City", 12}, {"Note", 30}});
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 70; ++r) {
    const std::string n = std::to_string(r);
    rows.push_back({"name" + std::string(3 - n.size(), '0') + n, "city" + n + " \x81",
                    "\xC9\xCD\xBB\xBA \x82\x81\xAB\x9C note " + n});
  }
  fixture::addRecords(0, rows);
}

// The directory holds the database's files and nothing else (no LPT1).
testing::AssertionResult onlyDatabaseFiles(const std::string& dir) {
  static const std::regex database(
      "(file[1-4]\\.(def|dat|idx)|comment[1-4]\\.dat|file10\\.dat|filora\\.doc)");
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!std::regex_match(name, database))
      return testing::AssertionFailure() << name << " in " << dir;
  }
  return testing::AssertionSuccess();
}

bool contains(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

constexpr const char* kOpeningMenu = "The flat-file database";
constexpr const char* kMainMenu = "Main Menu for";

// Keys from the record list to a print, and the wait for its end.
using PrintSteps = std::function<void(TmuxSession&)>;

void printLayout(TmuxSession& tmux, const std::vector<std::string>& menuKeys) {
  tmux.keys({"M-p"});
  ASSERT_TRUE(tmux.waitForText("Printing Options")) << tmux.screenText();
  tmux.keys(menuKeys);
  // The options screen closes when the print has ended.
  ASSERT_TRUE(tmux.waitFor([](const auto& rows) { return !contains(rows, "Printing Options"); }))
      << tmux.screenText();
}

void wholeRecords(TmuxSession& tmux) {
  printLayout(tmux, {"Enter"});
}
void listOnly(TmuxSession& tmux) {
  printLayout(tmux, {"Down", "Down", "Down", "Enter"});
}
// Alt-P on the entry form of the first record; Esc back to the list is
// taken once the print has ended.
void screenOfTheForm(TmuxSession& tmux) {
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("F10 Accept")) << tmux.screenText();
  tmux.keys({"M-p", "Escape"});
  ASSERT_TRUE(tmux.waitFor([](const auto& rows) { return !contains(rows, "F10 Accept"); }))
      << tmux.screenText();
}

class PrintToSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    if (!PrintServer::available()) GTEST_SKIP() << "cupsd, lp or pdftotext is not installed";
    writeFileBytes("file10.dat", "");  // not the first run: no splash
    server_ = std::make_unique<PrintServer>(serverDir_.path());
    ASSERT_TRUE(server_->running()) << server_->log();
  }

  // The environment of a program that prints to `destination` on the
  // test's server ("" for LPT1); HOME holds the user's lpoptions.
  std::vector<std::string> environment(const std::string& destination,
                                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = {"CUPS_SERVER=" + server_->socket(), "HOME=" + home_.path()};
    if (!destination.empty()) env.push_back("FILORA_PRINTER=" + destination);
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  // filora in `dir` from the opening menu to the list of all records of
  // File 1, then `steps` that end in the list, then Esc to the end.
  void printFromTheList(const std::string& dir, const std::vector<std::string>& env,
                        const PrintSteps& steps) {
    TmuxSession tmux(dir, env);
    ASSERT_TRUE(tmux.ok());
    tmux.type(std::string(FILORA_BINARY) + "; echo FILORA-EXIT=$?");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(kOpeningMenu)) << tmux.screenText();
    tmux.keys({"Enter", "Enter"});  // File 1, All
    ASSERT_TRUE(tmux.waitForText("name001")) << tmux.screenText();
    steps(tmux);
    if (HasFatalFailure()) return;
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForText(kMainMenu)) << tmux.screenText();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitFor([](const auto& rows) {
      return contains(rows, kOpeningMenu) && !contains(rows, kMainMenu);
    })) << tmux.screenText();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForText("FILORA-EXIT=0")) << tmux.screenText();
  }

  // docprint in `dir`, answered Yes, to its end.
  void printManual(const std::string& dir, const std::vector<std::string>& env) {
    TmuxSession tmux(dir, env);
    ASSERT_TRUE(tmux.ok());
    tmux.type(std::string(FILORA_DOCPRINT) + "; echo DOCPRINT-EXIT=$?");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("<Y>es")) << tmux.screenText();
    tmux.keys({"y"});
    ASSERT_TRUE(tmux.waitForText("DOCPRINT-EXIT=0")) << tmux.screenText();
  }

  // The jobs' pages, one job after the other, are LPT1's pages, text and
  // number.
  void expectSamePages(const std::string& lpt1, const std::vector<std::string>& pdfs) {
    std::vector<std::pair<std::string, int>> printed;  // PDF, page
    for (const std::string& pdf : pdfs) {
      ASSERT_FALSE(pdf.empty()) << "a job did not come: " << server_->log();
      for (int page = 1, count = filora::test::pdfPageCount(pdf); page <= count; ++page)
        printed.emplace_back(pdf, page);
    }
    const std::vector<std::string> pages = filora::test::lpt1Pages(lpt1);
    ASSERT_EQ(printed.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const std::string expected = glyphs_.expected(pages[p]);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(glyphs_.actual(filora::test::pdfPageText(printed[p].first, printed[p].second)),
                expected);
    }
  }

  ScratchDir data_;  // the current directory: the database, printed to the spooler
  TempDir lpt1Dir_;  // a copy of it, printed to LPT1
  TempDir serverDir_;
  TempDir home_;
  std::unique_ptr<PrintServer> server_;
  PrinterGlyphs glyphs_;
};

// Whole Records and List only over several pages, then Alt-P on the form,
// in one run: three jobs, whose pages follow each other as on LPT1.
TEST_F(PrintToSpooler, EachPrintOfFiloraIsOneJobOfLpt1sPagesAndText) {
  defineDatabase();
  const PrintSteps threePrints = [](TmuxSession& tmux) {
    wholeRecords(tmux);
    if (!HasFatalFailure()) listOnly(tmux);
    if (!HasFatalFailure()) screenOfTheForm(tmux);
  };
  fs::copy(data_.path(), lpt1Dir_.path() + "/db", fs::copy_options::recursive);
  printFromTheList(lpt1Dir_.path() + "/db", environment(""), threePrints);
  const std::string lpt1 = readFileBytes(lpt1Dir_.path() + "/db/LPT1");
  // Whole Records: 12 records a page; List only: 54, then 55.
  ASSERT_EQ(filora::test::lpt1Pages(lpt1).size(), 6u + 2u + 1u);

  ASSERT_TRUE(glyphs_.learn(*server_, serverDir_.path())) << server_->log();
  printFromTheList(data_.path(), environment(PrintServer::kQueue), threePrints);
  const int firstJob = 2;  // after the glyphs
  const char* titles[] = {"Whole Records", "List only", "Screen"};
  std::vector<std::string> pdfs;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(titles[i]);
    pdfs.push_back(server_->waitForJob(firstJob + i));
    const PrintServer::JobInfo info = server_->jobInfo(firstJob + i);
    EXPECT_EQ(info.title, std::string("Filora: Caf\u00e9 \u00bd, ") + titles[i]);
    EXPECT_NE((" " + info.options + " ").find(" cpi=11 "), std::string::npos) << info.options;
    EXPECT_NE((" " + info.options + " ").find(" lpi=7 "), std::string::npos) << info.options;
  }
  expectSamePages(lpt1, pdfs);
  EXPECT_EQ(server_->jobsDelivered(), 1 + 3);
  EXPECT_TRUE(onlyDatabaseFiles(data_.path()));
}

// The manual's 66-line pages; the user's lpoptions win over the program's
// options, FILORA_PRINT_OPTIONS over both; "default" is the server's default.
TEST_F(PrintToSpooler, DocprintPrintsTheManualAsOneJobWithTheUsersOptions) {
  std::string manual;
  for (int i = 1; i <= 150; ++i)
    manual += "manual line " + std::to_string(i) + (i % 7 ? "" : " \xC9\xCD\xBB \x82\x9C") + "\n";
  writeFileBytes("filora.doc", manual);
  fs::copy(data_.path(), lpt1Dir_.path() + "/db", fs::copy_options::recursive);
  printManual(lpt1Dir_.path() + "/db", environment(""));
  const std::string lpt1 = readFileBytes(lpt1Dir_.path() + "/db/LPT1");
  ASSERT_EQ(filora::test::lpt1Pages(lpt1).size(), 3u);

  ASSERT_TRUE(glyphs_.learn(*server_, serverDir_.path())) << server_->log();
  fs::create_directories(home_.path() + "/.cups");
  writeFileBytes(home_.path() + "/.cups/lpoptions",
                 std::string("Dest ") + PrintServer::kQueue + " cpi=12 lpi=8\n");
  printManual(data_.path(), environment("default", {"FILORA_PRINT_OPTIONS=media=A4 cpi=13"}));
  expectSamePages(lpt1, {server_->waitForJob(2)});
  const std::string options = " " + server_->jobInfo(2).options + " ";
  for (const char* o : {" cpi=13 ", " lpi=8 ", " media=A4 "})
    EXPECT_NE(options.find(o), std::string::npos) << o << " in" << options;
  EXPECT_EQ(server_->jobInfo(2).title, "Filora: filora.doc");
  EXPECT_TRUE(onlyDatabaseFiles(data_.path()));
}

// No such destination, one that rejects jobs, a server that is gone: the
// print ends with "Printer not Ready", nothing is printed anywhere, and
// filora goes on.
TEST_F(PrintToSpooler, ADestinationThatCannotTakeTheJobIsAPrinterNotReady) {
  defineDatabase();
  const auto notReady = [](TmuxSession& tmux) {
    tmux.keys({"M-p"});
    ASSERT_TRUE(tmux.waitForText("Printing Options")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Printer not Ready")) << tmux.screenText();
    tmux.keys({"Enter"});
    // Back in the list, which goes on to the end of the run.
    ASSERT_TRUE(tmux.waitFor([](const auto& rows) {
      return !contains(rows, "Printing Options") && contains(rows, "name001");
    })) << tmux.screenText();
  };
  for (const char* destination : {"no-such-printer", PrintServer::kClosedQueue}) {
    SCOPED_TRACE(destination);
    printFromTheList(data_.path(), environment(destination), notReady);
  }
  server_->stop();
  {
    SCOPED_TRACE("server stopped");
    printFromTheList(data_.path(), environment(PrintServer::kQueue), notReady);
  }
  EXPECT_TRUE(onlyDatabaseFiles(data_.path()));
  EXPECT_EQ(server_->jobsDelivered(), 0);
}

}  // namespace
}  // namespace terminal_test
