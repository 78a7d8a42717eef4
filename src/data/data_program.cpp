#include "data/data_program.h"

#include <cerrno>
#include <cstring>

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
  const int code = ws().lastIoError;
  throw platform::ProgramExit{platform::kExitFailure,
                              "cannot access the files" +
                                  (code ? " (error " + std::to_string(code) + ")" : std::string()) +
                                  "; filora-data check tells what is wrong"};
}

class IoFailureHandlerScope {
 public:
  IoFailureHandlerScope() { platform::setIoFailureHandler(endOnIoFailure); }
  ~IoFailureHandlerScope() { platform::setIoFailureHandler(nullptr); }
  IoFailureHandlerScope(const IoFailureHandlerScope&) = delete;
  IoFailureHandlerScope& operator=(const IoFailureHandlerScope&) = delete;
};

bool parseSlot(const std::string& text, FileSlot& slot) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '4') return false;
  slot = text[0] - '1';
  return true;
}

// Reads all of `in`, at most kMaxInputBytes; false with the reason.
bool readInput(std::FILE* in, std::string& bytes, std::string& problem) {
  char buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    bytes.append(buffer, n);
    if (bytes.size() > kMaxInputBytes) {
      problem = "the input is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
      return false;
    }
    if (n < sizeof buffer) break;
  }
  if (std::ferror(in)) {
    problem = std::string("cannot read the input: ") + std::strerror(errno);
    return false;
  }
  return true;
}

int say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kName, message.c_str());
  return platform::kExitFailure;
}

int runCommand(const DataCommand& command, std::FILE* in, std::FILE* out, std::FILE* err) {
  // One writer per directory: an import never runs beside a running
  // filora, which holds the files' master copy of every index in memory.
  // Export and check read beside it, as its last change left the files.
  platform::DirLock lock;
  platform::ChangeLock reading;
  const std::string refusal =
      lockForCommand(command.action != DataCommand::Action::kImport, lock, reading);
  if (!refusal.empty()) return say(err, refusal);
  resetWorkspace();
  IoFailureHandlerScope handler;
  try {
    if (command.action == DataCommand::Action::kCheck) {
      const CheckReport report = checkFiles();
      const std::string text = reportText(report);
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
        return say(err, "cannot write the report");
      return report.problems.empty() ? platform::kExitSuccess : platform::kExitFailure;
    }
    // The files are read and changed only as filora left them whole.
    const std::vector<std::string> leftovers = leftoverChangeFiles();
    if (!leftovers.empty())
      return say(err, "a change to the files was cut short (" + leftovers.front() +
                          "): start filora here once to finish or undo it");
    const LoadResult loaded = loadDatabases();
    if (!loaded.unreadable.empty())
      return say(
          err, "cannot read " + loaded.unreadable + " (error " + std::to_string(loaded.code) + ")");
    if (command.action == DataCommand::Action::kExport) {
      if (!exportRecords(command.slot, command.format, command.comments, out))
        return say(err, std::string("cannot write the output: ") + std::strerror(errno));
      return platform::kExitSuccess;
    }
    std::string input, problem;
    std::FILE* source = in;
    if (command.input != "-") {
      source = std::fopen(command.input.c_str(), "rb");
      if (!source) return say(err, command.input + ": " + std::strerror(errno));
    }
    const bool read = readInput(source, input, problem);
    if (source != in) std::fclose(source);
    if (!read) return say(err, problem);
    const TableFormat format =
        command.format == ExportFormat::kTsv ? TableFormat::kTsv : TableFormat::kCsv;
    return importRecords(command.slot, format, input, err);
  } catch (const platform::ProgramExit& e) {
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
  if (args.size() == 1 && args[0] == "--help") {
    c.action = DataCommand::Action::kHelp;
    return c;
  }
  if (args.size() == 1 && args[0] == "--version") {
    c.action = DataCommand::Action::kVersion;
    return c;
  }
  size_t at = 0;
  if (at < args.size() && args[at] == "-C") {
    if (at + 1 >= args.size()) return usage("-C needs a directory");
    c.directory = args[at + 1];
    if (c.directory.empty()) return usage("-C needs a directory");
    at += 2;
  }
  if (at >= args.size()) return usage("no command");
  const std::string& name = args[at++];
  if (name == "check") {
    if (at < args.size()) return usage("unexpected argument " + args[at]);
    c.action = DataCommand::Action::kCheck;
    return c;
  }
  if (name != "export" && name != "import") return usage("unknown command " + name);
  const bool exporting = name == "export";
  if (at >= args.size()) return usage(name + " needs a SLOT, 1 to 4");
  if (!parseSlot(args[at], c.slot)) return usage("SLOT must be 1, 2, 3 or 4, not " + args[at]);
  ++at;
  bool formatGiven = false, inputGiven = false;
  while (at < args.size()) {
    const std::string& a = args[at++];
    if (a == "--format" || a.rfind("--format=", 0) == 0) {
      if (formatGiven) return usage("--format given twice");
      formatGiven = true;
      std::string value;
      if (a == "--format") {
        if (at >= args.size()) return usage("--format needs a value");
        value = args[at++];
      } else {
        value = a.substr(9);
      }
      if (value == "csv") {
        c.format = ExportFormat::kCsv;
      } else if (value == "tsv") {
        c.format = ExportFormat::kTsv;
      } else if (value == "jsonl" && exporting) {
        c.format = ExportFormat::kJsonl;
      } else {
        return usage("unknown format " + value +
                     (exporting ? " (csv, tsv or jsonl)" : " (csv or tsv)"));
      }
    } else if (a == "--comments" && exporting) {
      if (c.comments) return usage("--comments given twice");
      c.comments = true;
    } else if (!exporting && !inputGiven && (a == "-" || (!a.empty() && a[0] != '-'))) {
      inputGiven = true;
      c.input = a;
    } else {
      return usage(
          (!a.empty() && a[0] == '-' && a != "-" ? "unknown option " : "unexpected argument ") + a);
    }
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
         "  export     write the slot's records to standard output, in index order\n"
         "  import     add the rows of FILE (or standard input) as new records, all or none\n"
         "  check      report on the four databases and every problem in their files\n"
         "  -C DIR     work in DIR\n"
         "  --format   csv (the default), tsv, or for export jsonl\n"
         "  --comments export the two comment screens of each record too\n"
         "  --help     show this help and exit\n"
         "  --version  show the program's name and version and exit\n\n"
         "Exit codes: 0 success, 1 a refusal or a problem found, 2 a usage error.\n"
         "See filora-data(1).\n";
}

int runFiloraData(const std::vector<std::string>& args, std::FILE* in, std::FILE* out,
                  std::FILE* err) {
  const DataCommand command = parseDataCommand(args);
  switch (command.action) {
    case DataCommand::Action::kHelp:
      std::fputs(dataUsage().c_str(), out);
      return platform::kExitSuccess;
    case DataCommand::Action::kVersion:
      std::fprintf(out, "%s %s\n", kName, platform::kVersion);
      return platform::kExitSuccess;
    case DataCommand::Action::kUsageError:
      std::fprintf(err, "%s: %s\n%s", kName, command.problem.c_str(), dataUsage().c_str());
      return platform::kExitUsage;
    default:
      break;
  }
  std::string problem;
  if (!command.directory.empty() && !platform::enterDirectory(command.directory, problem)) {
    std::fprintf(err, "%s: %s\n", kName, problem.c_str());
    return platform::kExitUsage;
  }
  return runCommand(command, in, out, err);
}

}  // namespace filora::data
