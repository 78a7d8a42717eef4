// The whole program on an attached backend, from start-up to its end.
#pragma once

#include <string>

namespace filora {

struct RunResult {
  int exitCode = 0;
  std::string report;  // run-time error report, empty otherwise
};

// Runs filora in the current directory on the backend attached to the
// console. Returns when the program ends; other exceptions (a headless
// script that ran out) pass through.
RunResult runFilora();

}  // namespace filora
