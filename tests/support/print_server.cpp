/*
 * Runs a private cupsd out of one directory, listening on a unix socket there, and collects what
 * the test backend script writes into dir/jobs. The constructor lays out the directories, writes
 * cupsd.conf, cups-files.conf, printers.conf and the PPDs, forks cupsd in the foreground and polls
 * the socket for up to 20 seconds. stop() ends the daemon, and running() reports whether a pid is
 * still held. Jobs go in through lp and come back through pdfinfo and pdftotext, all run with
 * popen. PrinterGlyphs needs a running server for learn(), which fills the byte-to-glyph table and
 * the blank codes that expected() and actual() use.
 */
#include "support/print_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace filora::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The filter and daemon subdirectories of kSystemServerBin are linked into the private ServerBin
// below.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";
// Serves as the DeviceURI scheme and as the script's file name under bin/backend.
constexpr const char* kBackend = "filora-pdf";

// A PDF printer that takes what the filters make of text: Letter by default,
// A4 on request, with a printer's margins.
constexpr const char* kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FILORATS.PPD"
*Manufacturer: "Filora"
*Product: "(Filora Test PDF)"
*ModelName: "Filora Test PDF"
*ShortNickName: "Filora Test PDF"
*NickName: "Filora Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";

// argv: job-id user title copies options [file]. Each job lands whole
// (renamed into place) with its title and options beside it.
constexpr const char* kBackendScript = R"sh(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct filora-pdf "Unknown" "Filora test PDF"'; exit 0; fi
dir=${DEVICE_URI#filora-pdf:}
printf '%s\n%s\n' "$3" "$5" > "$dir/job-$1.info"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" || exit 1
mv "$dir/job-$1.part" "$dir/job-$1.out"
)sh";

// The temporary stream is closed at the end of its full expression, so the text is on disk before
// the permissions change.
void writeFile(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// A missing file gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a shell command (paths here are the test's own, without quotes).
std::string commandOutput(const std::string& command) {
  // Collects the command's whole standard output; if popen fails the result is empty, and the exit
  // status is never looked at.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// A successful connect is the sign that cupsd is up. The path is cut to leave the last byte of the
// zeroed sun_path as its terminator.
bool accepts(const std::string& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Blanks, and the marks pdftotext sets around what it takes for text
// written right to left (some of the font's own codes fall there).
bool isWhiteSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Bytes that print as nothing: blank, NUL and the no-break space.
bool isBlankByte(int b) {
  return b == ' ' || b == 0 || b == 0xFF;
}

// Each undecodable sequence becomes U+FFFD, and the position always moves by at least one byte, so
// a zero length cannot stall the loop.
std::u32string codePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t at = 0; at < utf8.size();) {
    const platform::Utf8Sequence seq =
        platform::readUtf8Sequence(std::string_view(utf8).substr(at));
    out.push_back(seq.status == platform::Utf8Sequence::Status::kChar ? seq.codePoint : U'\uFFFD');
    at += seq.length ? seq.length : 1;
  }
  return out;
}

}  // namespace

// The three programs must be executable at their fixed paths, and the shell's command -v must find
// lp and pdftotext on PATH.
bool PrintServer::available() {
  for (const char* tool :
       {kCupsd, "/usr/lib/cups/filter/texttopdf", "/usr/lib/cups/daemon/cups-exec"})
    if (::access(tool, X_OK) != 0) return false;
  return std::system("command -v lp >/dev/null && command -v pdftotext >/dev/null") == 0;
}

PrintServer::PrintServer(const std::string& dir) : dir_(dir), socket_(dir + "/cups.sock") {
  const fs::path d(dir);
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec;
  // Filters and the backend run as the spooler's own user when the tests
  // run as root: they must reach the directory and write the jobs.
  fs::permissions(d, open);
  // The jobs and tmp directories get every permission for every user, so the backend and filters
  // can write there whatever user they run as.
  for (const char* sub : {"etc", "etc/ppd", "spool", "state", "cache", "log", "bin", "bin/backend"})
    fs::create_directories(d / sub);
  for (const char* sub : {"jobs", "tmp"}) {
    fs::create_directories(d / sub);
    fs::permissions(d / sub, fs::perms::all);
  }
  // Only filter and daemon are linked from the system; bin/backend is a real directory holding
  // just the test's script.
  for (const char* sub : {"filter", "daemon"})
    fs::create_symlink(fs::path(kSystemServerBin) / sub, d / "bin" / sub);
  writeFile(d / "bin/backend" / kBackend, kBackendScript, open);

  // cupsd listens only on the socket in dir, with browsing and the web interface off and every
  // location allowed to all.
  writeFile(d / "etc/cupsd.conf",
            "Listen " + socket_ +
                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // Each root of cupsd points into dir, so spool, state, cache, temp files and logs stay inside
  // it; only DataDir stays on the system's /usr/share/cups.
  std::string files;
  for (const auto& [key, sub] : {std::pair{"ServerRoot", "etc"},
                                 {"RequestRoot", "spool"},
                                 {"StateDir", "state"},
                                 {"CacheDir", "cache"},
                                 {"ServerBin", "bin"},
                                 {"TempDir", "tmp"}})
    files += std::string(key) + " " + dir + "/" + sub + "\n";
  files += "DataDir /usr/share/cups\nAccessLog " + dir + "/log/access_log\nErrorLog " + dir +
           "/log/error_log\nPageLog " + dir + "/log/page_log\n";
  writeFile(d / "etc/cups-files.conf", files,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // All three queues share this URI, so every job lands in dir/jobs whatever queue it went to.
  const std::string device = "DeviceURI " + std::string(kBackend) + ":" + dir + "/jobs\n";
  // The raw queue has no PPD: jobs reach the backend as they were sent.
  const auto queue = [&](const std::string& kind, const std::string& name, bool accepting) {
    return "<" + kind + " " + name + ">\n" + device + "State Idle\nAccepting " +
           (accepting ? "Yes" : "No") + "\nShared No\n</" + kind + ">\n";
  };
  // The default queue accepts jobs, kClosedQueue is written with Accepting No, and kRawQueue
  // accepts jobs but gets no PPD below.
  writeFile(d / "etc/printers.conf",
            queue("DefaultPrinter", kQueue, true) + queue("Printer", kClosedQueue, false) +
                queue("Printer", kRawQueue, true),
            fs::perms::owner_read | fs::perms::owner_write);
  for (const char* queue : {kQueue, kClosedQueue})
    writeFile(d / "etc/ppd" / (std::string(queue) + ".ppd"), kPpd,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);

  const std::string conf = dir + "/etc/cupsd.conf", filesConf = dir + "/etc/cups-files.conf";
  const std::string out = dir + "/log/cupsd.out";
  // The child sends stdout and stderr to log/cupsd.out and execs cupsd with -f, so pid_ stays the
  // daemon's own pid; a failed exec exits with 127.
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execl(kCupsd, "cupsd", "-f", "-c", conf.c_str(), "-s", filesConf.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Polls every 10 ms. If cupsd exits or 20 seconds pass, stop() clears pid_, so running() reports
  // false; a failed fork leaves pid_ negative and skips the loop.
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (pid_ > 0 && !accepts(socket_)) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_ || Clock::now() > until) {
      stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

PrintServer::~PrintServer() {
  stop();
}

// Returns at once after pid_ is cleared, so the destructor does not signal again after an explicit
// stop(); the child is reaped before pid_ is reset.
void PrintServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string PrintServer::log() const {
  return readFile(dir_ + "/log/cupsd.out") + readFile(dir_ + "/log/error_log");
}

// The backend renames job-N.part to job-N.out only after the copy finishes, so the .out file
// exists only once the job is whole; it is checked every 20 ms.
std::string PrintServer::waitForJob(int id, std::chrono::milliseconds limit) {
  const std::string job = dir_ + "/jobs/job-" + std::to_string(id) + ".out";
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (fs::exists(job)) return job;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

// Only .out files count, so jobs still being copied as .part and the .info files are left out.
int PrintServer::jobsDelivered() const {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir_ + "/jobs"))
    if (entry.path().extension() == ".out") ++n;
  return n;
}

// Line one is the title and line two the options, as the backend prints $3 and $5; a missing file
// gives empty fields.
PrintServer::JobInfo PrintServer::jobInfo(int id) const {
  std::istringstream in(readFile(dir_ + "/jobs/job-" + std::to_string(id) + ".info"));
  JobInfo info;
  std::getline(in, info.title);
  std::getline(in, info.options);
  return info;
}

// The id is the number after the queue name and a dash, so "request id is filora-test-7" gives 7;
// output without that mark, such as an error, gives 0.
int PrintServer::submitText(const std::string& path, const std::vector<std::string>& options) {
  std::string command = "lp -h " + socket_ + " -d " + kQueue;
  for (const std::string& o : options) command += " -o " + o;
  const std::string out = commandOutput(command + " " + path + " 2>&1");
  // "request id is filora-test-7 (1 file(s))"
  const std::string mark = std::string(kQueue) + "-";
  const size_t at = out.find(mark);
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + mark.size());
}

// Without a "Pages:" line, as for a missing file, the count is -1; atoi skips the blanks after the
// colon.
int pdfPageCount(const std::string& pdf) {
  const std::string info = commandOutput("pdfinfo " + pdf + " 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// -f and -l are both set to the page, so only that page is written to standard output (the
// trailing -); -raw keeps the content stream order.
std::string pdfPageText(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  return commandOutput("pdftotext -q -raw -enc UTF-8 -f " + n + " -l " + n + " " + pdf + " -");
}

std::vector<std::string> lpt1Pages(const std::string& bytes) {
  std::vector<std::string> pages(1);
  int lines = 0;
  for (char b : bytes) {
    if (b != '\f' && lines == 66) {
      pages.emplace_back();
      lines = 0;
    }
    if (b == '\f') {
      pages.emplace_back();
      lines = 0;
      continue;
    }
    if (b == '\n') ++lines;
    pages.back().push_back(b);
  }
  if (pages.back().find_first_not_of(" \r\n") == std::string::npos) pages.pop_back();
  return pages;
}

// Writes each byte but CR, LF, FF and @ as its code page 437 character, each after an @ on its own
// line. The file is printed at 11 cpi and 7 lpi on the default queue, and every page is read back
// with blanks stripped. The first code read is taken as the mark for @, and the codes between two
// marks become that byte's glyph. For blank bytes those codes go into blankCodes_, and their table
// entries are cleared.
bool PrinterGlyphs::learn(PrintServer& server, const std::string& workDir) {
  // "@" before every glyph and after the last one: what pdftotext gives
  // between two of its marks is the glyph's code.
  std::string text;
  std::vector<int> bytes;
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == '\f' || b == '@') continue;
    bytes.push_back(b);
    text += "@";
    platform::appendUtf8(text, platform::cp437ToUnicode(static_cast<uint8_t>(b)));
    text += "\n";
  }
  text += "@\n";
  const std::string path = workDir + "/glyphs.txt";
  writeFile(path, text, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const int id = server.submitText(path, {"cpi=11", "lpi=7"});
  if (id == 0) return false;
  const std::string pdf = server.waitForJob(id);
  if (pdf.empty()) return false;
  std::string all;
  for (int page = 1, pages = pdfPageCount(pdf); page <= pages; ++page)
    all += withoutBlanks(pdfPageText(pdf, page));
  const std::u32string codes = codePoints(all);
  if (codes.empty()) return false;
  const char32_t mark = codes[0];
  size_t at = 1;
  for (int b : bytes) {
    const size_t next = codes.find(mark, at);
    if (next == std::u32string::npos) return false;
    std::string& glyph = glyphs_[static_cast<size_t>(b)];
    for (size_t i = at; i < next; ++i) {
      platform::appendUtf8(glyph, codes[i]);
      if (isBlankByte(b)) blankCodes_.push_back(codes[i]);
    }
    at = next + 1;
  }
  // @ itself was never printed, so its glyph is the mark code.
  platform::appendUtf8(glyphs_['@'], mark);
  for (int b = 0; b < 256; ++b)
    if (isBlankByte(b)) glyphs_[static_cast<size_t>(b)].clear();
  // Succeeds only when the closing @ was the last code read, with nothing stray after it.
  return at == codes.size();
}

// Bytes with no learned glyph, such as CR, LF and form feed, add nothing; the blanks are stripped
// as in actual(), so the two results compare equal when the page printed as expected.
std::string PrinterGlyphs::expected(const std::string& cp437Page) const {
  std::string out;
  for (char b : cp437Page) out += glyphs_[static_cast<uint8_t>(b)];
  return withoutBlanks(out);
}

std::string PrinterGlyphs::actual(const std::string& pdftotextPage) const {
  return withoutBlanks(pdftotextPage);
}

// Drops ordinary white space, the direction marks, and every code that learn() saw for a blank
// byte.
std::string PrinterGlyphs::withoutBlanks(const std::string& utf8) const {
  std::string out;
  for (char32_t c : codePoints(utf8))
    if (!isWhiteSpace(c) && blankCodes_.find(c) == std::u32string::npos)
      platform::appendUtf8(out, c);
  return out;
}

}  // namespace filora::test
