/*
 * Builds the fuzz targets' fixtures and runs them. A scratch directory is made under the system
 * temp directory on first use and stays the current directory for the whole process, so every
 * relative file name lands in it. The good database is assembled from in-memory field definitions,
 * length-prefixed texts and comment pages, copied out as raw bytes. runWithKeys puts a headless
 * backend holding the scripted keys in front of the console, runs the body, and takes a program
 * exit or an exhausted script as a normal end before detaching the backend.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "model/formats.h"
#include "platform/console.h"
#include "platform/headless_backend.h"
#include "platform/program_exit.h"
#include "shell/app.h"

namespace filora::fuzz {
namespace {

namespace fs = std::filesystem;

// Made once per fuzzing process and left as the current directory.
struct ScratchDirectory {
  ScratchDirectory() {
    std::string templ = (fs::temp_directory_path() / "filora-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = templ;
    fs::current_path(path);
  }
  ~ScratchDirectory() {
    std::error_code ec;
    // The error_code overloads keep this destructor, which runs at process exit, from throwing; it
    // leaves the directory before removing it.
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(path, ec);
  }
  std::string path;
};

// The function-local static is made on the first call only, so every later call returns without
// work.
void inScratchDirectory() {
  static ScratchDirectory dir;
}

// Label at column 1 and value at column 19 on the same row, and each field is marked with
// searchField 1.
FieldDef field(const std::string& name, int width, int row) {
  FieldDef f;
  f.setName(name);
  f.width = static_cast<uint16_t>(width);
  f.labelColumn = 1;
  f.labelRow = static_cast<uint8_t>(row);
  f.valueColumn = 19;
  f.valueRow = static_cast<uint8_t>(row);
  f.searchField = 1;
  return f;
}

std::string asBytes(const void* p, size_t n) {
  return {static_cast<const char*>(p), n};
}

// A length byte, then the text, padded with zeros to width + 1 bytes: "Oslo" at width 10 gives 11
// bytes, 4 'O' 's' 'l' 'o' and six zeros.
std::string storedText(const std::string& text, size_t width) {
  std::string bytes(width + 1, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}

}  // namespace

void writeFile(const std::string& name, std::string_view bytes) {
  inScratchDirectory();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string goodDefinition() {
  // The first entry, of width 0, carries the database's name; the two fields follow it.
  const FieldDef defs[] = {field(" People    ", 0, 0), field("Name", 20, 4), field("City", 10, 5)};
  return asBytes(defs, sizeof defs);
}

std::string goodRecords() {
  std::string bytes;
  // Each record is 21 + 11 = 32 bytes, so the file holds 96.
  for (const char* name : {"Smith", "Jones", "42"})
    bytes += storedText(name, 20) + storedText("Oslo", 10);
  return bytes;
}

void writeGoodDatabase() {
  writeFile("file1.def", goodDefinition());
  writeFile("file1.dat", goodRecords());
  writeFile("file1.idx", std::string("\1\0\2\0\3\0", 6));
  CommentPage pages[3];
  for (CommentPage& page : pages) {
    // The first line of each page is a length byte of 5 followed by "about".
    page.lines[0][0] = 5;
    std::copy_n("about", 5, page.lines[0].begin() + 1);
  }
  writeFile("comment1.dat", asBytes(pages, sizeof pages));
  for (const char* name :
       {"file2.def", "file3.def", "file4.def", "file2.idx", "file3.idx", "file4.idx", "file2.dat",
        "file3.dat", "file4.dat", "comment2.dat", "comment3.dat", "comment4.dat", "file10.dat"})
    writeFile(name, "");
}

void runWithKeys(std::initializer_list<platform::Key> keys, const std::function<void()>& f) {
  inScratchDirectory();
  // The backend lives on this stack frame, so it is detached below before it goes away.
  platform::HeadlessBackend backend;
  for (platform::Key k : keys) backend.pushKey(k);
  platform::attachBackend(&backend);
  platform::resetConsole();
  try {
    f();
  } catch (const platform::ProgramExit&) {
  } catch (const platform::ScriptEnded&) {
  }
  platform::attachBackend(nullptr);
}

void runRecordJourney() {
  using namespace keys;
  runWithKeys({Enter, Enter, Enter, PgDn, PgDn, PgUp, PgUp, Esc}, [] { runFilora(); });
}

void runRecordJourneyWith(const std::string& name, std::string_view bytes) {
  writeGoodDatabase();
  writeFile(name, bytes);
  runRecordJourney();
}

}  // namespace filora::fuzz
