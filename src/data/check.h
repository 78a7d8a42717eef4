// check: what the files of the four databases and the colour file hold, and
// every problem found in them, without changing anything.
#pragma once

#include <string>
#include <vector>

#include "data/data_files.h"

namespace filora::data {

struct CheckReport {
  std::vector<std::string> slotLines;  // one per slot
  std::vector<std::string> problems;   // one per problem
};

// True when any file of the databases is in the current directory.
bool anyDatabaseFile();

// Looks at the current directory; loads the workspace as export does.
CheckReport checkFiles();

// The report as printed: the slot lines, then "problem: ..." lines, or
// "no problems found".
std::string reportText(const CheckReport& report);

}  // namespace filora::data
