// docprint: prints the manual "filora.doc" of the current directory on the
// printer, 60 text lines and 6 empty lines to a page of 66.
#pragma once

namespace docprint {

inline constexpr const char* kManualFile = "filora.doc";

// Asks on the attached console, prints, and reports a failure with a message
// and a key. Returns the exit code, which is 0 on every path.
int runDocprint();

}  // namespace docprint
