// A print server of the test's own: cupsd with its configuration, spool,
// logs, state and a unix socket, all under one directory, started and
// stopped by pid. Its printer is a backend script of the test's that writes
// each job, turned into PDF by the system's filters, into that directory,
// with the title and options the job came with; a raw queue of the same
// printer gets each job's bytes as they were sent.
//
//   PrintServer server(dir.path());
//   ASSERT_TRUE(server.running()) << server.log();
//   // CUPS_SERVER=server.socket() FILORA_PRINTER=PrintServer::kQueue filora
//   const std::string pdf = server.waitForJob(1);
//
// The PDF text is read with poppler's pdftotext. The filters' fonts carry no
// Unicode names, so pdftotext gives a code of the font's own for each glyph:
// PrinterGlyphs learns those codes from a job of every code page 437 glyph
// and compares page texts in them.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace filora::test {

class PrintServer {
 public:
  static constexpr const char* kQueue = "filora-test";          // the server's default
  static constexpr const char* kClosedQueue = "filora-closed";  // rejects jobs
  static constexpr const char* kRawQueue = "filora-raw";        // no filters

  // cupsd, lp, pdftotext and the text filter are installed.
  static bool available();

  explicit PrintServer(const std::string& dir);
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  bool running() const { return pid_ > 0; }
  void stop();
  const std::string& socket() const { return socket_; }
  std::string log() const;

  // The file of job `id` (the server counts from 1) once it is whole; "" when
  // it has not come within the limit.
  std::string waitForJob(int id, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Job files delivered so far.
  int jobsDelivered() const;
  struct JobInfo {
    std::string title;
    std::string options;  // "name=value name=value ..."
  };
  JobInfo jobInfo(int id) const;

  // Submits a UTF-8 text file with lp, as a user would; the job's id.
  int submitText(const std::string& path, const std::vector<std::string>& options);

 private:
  std::string dir_;
  std::string socket_;
  pid_t pid_ = -1;
};

int pdfPageCount(const std::string& pdf);
// pdftotext's text of page `page` (from 1) of the PDF.
std::string pdfPageText(const std::string& pdf, int page);

// The pages of what LPT1 gets: a form feed ends a page, and so does the
// 66th line of a page on the printer's 66-line form. Nothing after the last
// form feed but blanks and line ends is no page.
std::vector<std::string> lpt1Pages(const std::string& bytes);

class PrinterGlyphs {
 public:
  // Prints every glyph of code page 437 (all bytes but CR, LF and form feed)
  // on the server's default queue and reads back pdftotext's code for each.
  bool learn(PrintServer& server, const std::string& workDir);
  // A page of code page 437 text as pdftotext gives it, blanks aside.
  std::string expected(const std::string& cp437Page) const;
  // pdftotext's text of a page, blanks aside.
  std::string actual(const std::string& pdftotextPage) const;

 private:
  std::string withoutBlanks(const std::string& utf8) const;
  std::array<std::string, 256> glyphs_{};
  std::u32string blankCodes_;  // what the blank glyphs come out as
};

}  // namespace filora::test
