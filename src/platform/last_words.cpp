/*
 * Writes up to two "program: note" lines to `err`: the noted failure, only for a non-zero exit
 * code, then any printer failure note.
 */
#include "platform/last_words.h"

#include <string>

#include "platform/printer.h"
#include "platform/program_exit.h"

namespace platform {

void printLastWords(const char* program, int exitCode, std::FILE* err) {
  const std::string failure = exitCode != kExitSuccess ? failureNote() : std::string();
  if (!failure.empty()) std::fprintf(err, "%s: %s\n", program, failure.c_str());
  const std::string printer = printerFailureNote();
  if (!printer.empty()) std::fprintf(err, "%s: %s\n", program, printer.c_str());
}

}  // namespace platform
