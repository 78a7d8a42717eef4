// A program's last lines on stderr, once the terminal is given back: the
// file and the system's reason behind a failure that ended it, and why a
// print failed during the run.
//
//   platform::printLastWords("filora", exitCode, stderr);
//   // filora: file1.idx: Permission denied
#pragma once

#include <cstdio>

namespace platform {

// The failure note when the program ends on a failure (a non-zero exit
// code), and the printer's failure note whenever a print failed.
void printLastWords(const char* program, int exitCode, std::FILE* err);

}  // namespace platform
