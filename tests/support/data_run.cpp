/*
 * Runs the data program and collects its exit code, standard output and standard error, either
 * in-process or as the built binary. runData gives data::runFiloraData three temporary files: the
 * input is written into one and rewound, and the two output files start empty and are read back
 * after the call. runDataBinary builds a shell command with every word single-quoted and sends the
 * three streams to files in a fresh scratch directory, which it removes afterwards. directoryFiles
 * takes a snapshot of the current directory by name.
 */
#include "support/data_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "data/data_program.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

namespace fs = std::filesystem;

// The file is rewound so the program reads from the first byte; empty bytes give an empty file.
std::FILE* fileWith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  if (!f) throw std::runtime_error("tmpfile failed");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Flushing before the rewind makes sure bytes still buffered in this stream are written, so they
// are read back too.
std::string contentsOf(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  return bytes;
}

// Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's is passed as 'it'\''s'.
std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

DataRun runData(const std::vector<std::string>& args, const std::string& input) {
  // Closed also when a simulated crash ends the run.
  const auto close = [](std::FILE* f) { std::fclose(f); };
  std::unique_ptr<std::FILE, decltype(close)> in(fileWith(input), close);
  std::unique_ptr<std::FILE, decltype(close)> out(fileWith({}), close);
  std::unique_ptr<std::FILE, decltype(close)> err(fileWith({}), close);
  DataRun run;
  run.code = data::runFiloraData(args, in.get(), out.get(), err.get());
  run.out = contentsOf(out.get());
  run.err = contentsOf(err.get());
  return run;
}

DataRun runDataBinary(const std::vector<std::string>& args, const std::string& input) {
  const std::string scratch = fs::temp_directory_path() / fs::path("filora-data-run-XXXXXX");
  std::string dir = scratch;
  // mkdtemp replaces the trailing XXXXXX in place, which is why it works on the mutable copy dir
  // and not on scratch.
  if (!::mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
  writeFileBytes(dir + "/in", input);
  std::string command = shellQuoted(FILORA_DATA_BINARY);
  for (const std::string& a : args) command += " " + shellQuoted(a);
  command += " <" + shellQuoted(dir + "/in") + " >" + shellQuoted(dir + "/out") + " 2>" +
             shellQuoted(dir + "/err");
  const int status = std::system(command.c_str());
  DataRun run;
  // A program ended by a signal reports -1, the same as DataRun's default code.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFileBytes(dir + "/out");
  run.err = readFileBytes(dir + "/err");
  fs::remove_all(dir);
  return run;
}

std::map<std::string, std::string> directoryFiles() {
  std::map<std::string, std::string> files;
  // Subdirectories and other non-regular entries get a marker text, so a comparison still sees
  // that they are there.
  for (const auto& e : fs::directory_iterator("."))
    files[e.path().filename().string()] =
        e.is_regular_file() ? readFileBytes(e.path().filename().string()) : "<not a file>";
  return files;
}

}  // namespace filora::test
