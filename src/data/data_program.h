// filora-data: the records of the databases out as text, text in as
// records, and a check of the files. The whole program but main(), so that
// tests run it in-process.
//
//   filora-data [-C DIR] export SLOT [--format csv|tsv|jsonl] [--comments]
//   filora-data [-C DIR] import SLOT [FILE|-] [--format csv|tsv]
//   filora-data [-C DIR] check
//   filora-data --help | --version
// FILE is named from where the command is started; -C moves only the data
// directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "data/export.h"
#include "data/table_text.h"

namespace filora::data {

struct DataCommand {
  enum class Action { kHelp, kVersion, kExport, kImport, kCheck, kUsageError };
  Action action = Action::kUsageError;
  std::string directory;  // -C DIR; "" keeps the current one
  FileSlot slot = 0;
  ExportFormat format = ExportFormat::kCsv;  // import: kCsv or kTsv
  bool comments = false;
  std::string input = "-";  // import: a file, or "-" for the standard input
  std::string inputPath;    // the file as it is opened once -C has moved
  std::string problem;      // kUsageError: what is wrong
};

DataCommand parseDataCommand(const std::vector<std::string>& args);
std::string dataUsage();

// Runs one command line (without the program name). Data and the check's
// report go to `out`, messages to `err`; import reads `in` for "-".
// Returns the exit code: 0 success, 1 a refusal, a failure or a problem
// found, 2 a usage error.
int runFiloraData(const std::vector<std::string>& args, std::FILE* in, std::FILE* out,
                  std::FILE* err);

}  // namespace filora::data
