// docprint: prints the manual "filora.doc" on the printer, 60 text lines and
// 6 empty lines to a page of 66.
#pragma once

#include <string>

namespace docprint {

inline constexpr const char* kManualFile = "filora.doc";

// Asks on the attached console, prints the manual at `manualPath`, and
// reports a failure with a message and a key. Returns the exit code: 0 when
// the manual was printed or the user declined, 1 after a reported failure.
int runDocprint(const std::string& manualPath = kManualFile);

}  // namespace docprint
