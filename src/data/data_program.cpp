/*
 * Runs the filora-data command line. runFiloraData parses the arguments with parseDataCommand and
 * answers help, version and usage errors at once. It then makes an import FILE absolute against
 * the starting directory, enters -C's directory and calls runCommand. runCommand takes the locks,
 * resets the workspace, installs endOnIoFailure for its scope, and runs check, export or import.
 * Any ProgramExit thrown beneath it becomes the exit code plus a message on err, and say prefixes
 * every message with the program name.
 */
#include "data/data_program.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/change_files.h"
#include "data/check.h"
#include "data/data_files.h"
#include "data/import.h"
#include "model/workspace.h"
#include "platform/command_line.h"
#include "platform/dir_lock.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "platform/version.h"
#include "store/commit.h"

namespace filora::data {
namespace {

constexpr const char* kName = "filora-data";
// The most an import reads: far more than 1000 records of any layout take.
constexpr size_t kMaxInputBytes = size_t{64} << 20;

// Store code that meets a failed file operation ends here instead of in
// filora's message box.
[[noreturn]] void endOnIoFailure() {
  // With no note to give, a general message is used instead.
  const std::string note = platform::failureNote();
  throw platform::ProgramExit{platform::kExitFailure,
                              (note.empty() ? std::string("cannot access the files") : note) +
                                  "; filora-data check tells what is wrong"};
}

// Installs endOnIoFailure for its lifetime. The destructor clears the handler again, also when an
// exception leaves the scope.
class IoFailureHandlerScope {
 public:
  IoFailureHandlerScope() { platform::setIoFailureHandler(endOnIoFailure); }
  ~IoFailureHandlerScope() { platform::setIoFailureHandler(nullptr); }
  IoFailureHandlerScope(const IoFailureHandlerScope&) = delete;
  IoFailureHandlerScope& operator=(const IoFailureHandlerScope&) = delete;
};

bool parseSlot(const std::string& text, FileSlot& slot) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '4') return false;
  // Maps '1'..'4' to slots 0..3.
  slot = text[0] - '1';
  return true;
}

// Reads all of `in`, at most kMaxInputBytes; false with the reason.
bool readInput(std::FILE* in, std::string& bytes, std::string& problem) {
  char buffer[65536];
  for (;;) {
    // Reads 64 KiB chunks. A short chunk ends the loop, whether at end of input or on an error.
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    bytes.append(buffer, n);
    // Checked after each append, so at most one chunk beyond the limit is held before the refusal.
    if (bytes.size() > kMaxInputBytes) {
      problem = "the input is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
      return false;
    }
    if (n < sizeof buffer) break;
  }
  // Tells a read error apart from a normal end of input.
  if (std::ferror(in)) {
    problem = std::string("cannot read the input: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::string absolutePath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(name, ec);
  // Falls back to the name as given when the absolute path cannot be formed.
  return ec ? name : path.string();
}

int say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kName, message.c_str());
  // Returns kExitFailure so callers can return say's result directly.
  return platform::kExitFailure;
}

int runCommand(const DataCommand& command, std::FILE* in, std::FILE* out, std::FILE* err) {
  // One writer per directory: an import never runs beside a running
  // filora, which holds the files' master copy of every index in memory.
  // Export and check read beside it, as its last change left the files.
  platform::DirLock lock;
  platform::ChangeLock reading;
  // Every action but import reads, so only import needs the directory to itself.
  const std::string refusal =
      lockForCommand(command.action != DataCommand::Action::kImport, lock, reading);
  if (!refusal.empty()) return say(err, refusal);
  resetWorkspace();
  IoFailureHandlerScope handler;
  try {
    if (command.action == DataCommand::Action::kCheck) {
      // Check with no database file at all is refused rather than reported as having no problems.
      if (!anyDatabaseFile())
        return say(err, "no Filora files in " +
                            (command.directory.empty() ? std::string(".") : command.directory));
      const CheckReport report = checkFiles();
      const std::string text = reportText(report);
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
        return say(err, "cannot write the report");
      // A report with problems exits with failure, even though it was written.
      return report.problems.empty() ? platform::kExitSuccess : platform::kExitFailure;
    }
    // The files are read and changed only as filora left them whole.
    const std::vector<std::string> leftovers = leftoverChangeFiles();
    if (!leftovers.empty())
      return say(err, "a change to the files was cut short (" + leftovers.front() +
                          "): start filora here once to finish or undo it");
    const LoadResult loaded = loadDatabases();
    if (!loaded.unreadable.empty())
      return say(err, "cannot read " + (loaded.reason.empty() ? loaded.unreadable : loaded.reason));
    if (ws().db[command.slot].fieldCount == 0)
      return say(err, slotName(command.slot) + " is not defined");
    if (command.action == DataCommand::Action::kExport) {
      if (!exportRecords(command.slot, command.format, command.comments, out))
        return say(err, std::string("cannot write the output: ") + std::strerror(errno));
      return platform::kExitSuccess;
    }
    const TableFormat format =
        command.format == ExportFormat::kTsv ? TableFormat::kTsv : TableFormat::kCsv;
    std::string input, problem;
    std::FILE* source = in;
    if (command.input != "-") {
      // inputPath was made absolute before -C changed directory, so the file is found where the
      // command was started.
      source = std::fopen(command.inputPath.c_str(), "rb");
      if (!source) return say(err, command.input + ": " + std::strerror(errno));
    } else if (platform::isTerminal(in)) {
      std::fprintf(err, "%s: reading %s from the terminal; end it with Ctrl-D\n", kName,
                   format == TableFormat::kTsv ? "TSV" : "CSV");
    }
    const bool read = readInput(source, input, problem);
    // Standard input is left open; only a file opened here is closed.
    if (source != in) std::fclose(source);
    if (!read) return say(err, command.input + ": " + problem);
    return importRecords(command.slot, format, input, command.input, err);
  } catch (const platform::ProgramExit& e) {
    // An exit with an empty report prints nothing and returns only its code.
    if (!e.report.empty()) say(err, e.report);
    return e.code;
  }
}

}  // namespace

DataCommand parseDataCommand(const std::vector<std::string>& args) {
  DataCommand c;
  const auto usage = [&](std::string problem) {
    c.action = DataCommand::Action::kUsageError;
    c.problem = std::move(problem);
    return c;
  };
  // Ids above the char range stand for options that have no short letter.
  constexpr int kFormat = 256, kComments = 257;
  const platform::ParsedOptions parsed =
      platform::parseOptions(args, {{"help", 'h', false},
                                    {"version", 'V', false},
                                    {"directory", 'C', true},
                                    {"format", kFormat, true},
                                    {"comments", kComments, false}});
  if (!parsed.problem.empty()) return usage(parsed.problem);
  bool help = false, version = false, formatGiven = false;
  std::string format;
  for (const auto& [id, value] : parsed.options) {
    if (id == 'h') help = true;
    if (id == 'V') version = true;
    if (id == 'C') {
      if (value.empty()) return usage("option -C needs a directory");
      c.directory = value;
    }
    if (id == kFormat) {
      if (formatGiven) return usage("--format given twice");
      formatGiven = true;
      format = value;
    }
    if (id == kComments) {
      if (c.comments) return usage("--comments given twice");
      c.comments = true;
    }
  }
  // Help wins over version, and both skip every check of the command words.
  if (help || version) {
    c.action = help ? DataCommand::Action::kHelp : DataCommand::Action::kVersion;
    return c;
  }
  const std::vector<std::string>& words = parsed.operands;
  if (words.empty()) return usage("no command");
  const std::string& name = words[0];
  const bool exporting = name == "export";
  // Check takes no SLOT, no other word and neither --format nor --comments.
  if (name == "check") {
    if (words.size() > 1) return usage("unexpected argument " + words[1]);
    if (formatGiven || c.comments)
      return usage(std::string(formatGiven ? "--format" : "--comments") + " is not for check");
    c.action = DataCommand::Action::kCheck;
    return c;
  }
  if (!exporting && name != "import") return usage("unknown command " + name);
  if (words.size() < 2) return usage(name + " needs a SLOT, 1 to 4");
  if (!parseSlot(words[1], c.slot)) return usage("SLOT must be 1, 2, 3 or 4, not " + words[1]);
  if (c.comments && !exporting) return usage("--comments is only for export");
  if (formatGiven) {
    if (format == "csv") {
      c.format = ExportFormat::kCsv;
    } else if (format == "tsv") {
      c.format = ExportFormat::kTsv;
    } else if (format == "jsonl" && exporting) {
      c.format = ExportFormat::kJsonl;
    } else {
      return usage("unknown format " + format +
                   (exporting ? " (csv, tsv or jsonl)" : " (csv or tsv)"));
    }
  }
  // Export takes the command and SLOT; import may also take FILE.
  const size_t most = exporting ? 2 : 3;
  if (words.size() > most) return usage("unexpected argument " + words[most]);
  // Without a third word, c.input keeps the value DataCommand starts with.
  if (words.size() == 3) {
    if (words[2].empty()) return usage("FILE is empty");
    c.input = words[2];
  }
  c.action = exporting ? DataCommand::Action::kExport : DataCommand::Action::kImport;
  return c;
}

std::string dataUsage() {
  return "Usage: filora-data [-C DIR] export SLOT [--format csv|tsv|jsonl] [--comments]\n"
         "       filora-data [-C DIR] import SLOT [FILE|-] [--format csv|tsv]\n"
         "       filora-data [-C DIR] check\n"
         "       filora-data --help | --version\n\n"
         "Takes the records of a Filora database (SLOT 1 to 4) out as text, adds records\n"
         "from text, or checks the files, in DIR (by default the current directory).\n\n"
         "  export         write the slot's records to standard output, in index order\n"
         "  import         add the rows of FILE (or standard input) as new records,\n"
         "                 all or none; FILE is named from where the command is started\n"
         "  check          report on the four databases and every problem in their files\n"
         "  -C DIR         work on the files in DIR (also -CDIR, --directory=DIR)\n"
         "  --format       csv (the default), tsv, or for export jsonl\n"
         "  --comments     export the two comment screens of each record too\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the program's name and version and exit\n\n"
         "Exit codes: 0 success, 1 a refusal or a problem found, 2 a usage error.\n"
         "See filora-data(1).\n";
}

int runFiloraData(const std::vector<std::string>& args, std::FILE* in, std::FILE* out,
                  std::FILE* err) {
  DataCommand command = parseDataCommand(args);
  switch (command.action) {
    case DataCommand::Action::kHelp:
      std::fputs(dataUsage().c_str(), out);
      return platform::kExitSuccess;
    case DataCommand::Action::kVersion:
      std::fprintf(out, "%s %s\n", kName, platform::kVersion);
      return platform::kExitSuccess;
    case DataCommand::Action::kUsageError:
      return platform::usageError(err, kName, command.problem);
    default:
      break;
  }
  // FILE is named from where the command was started; -C moves only the
  // data directory.
  if (command.input != "-") command.inputPath = absolutePath(command.input);
  std::string problem;
  if (!command.directory.empty() && !platform::enterDirectory(command.directory, problem))
    return platform::usageError(err, kName, problem);
  return runCommand(command, in, out, err);
}

}  // namespace filora::data
