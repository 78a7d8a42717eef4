// Where the help files are: the current directory first, then beside the
// executable, then the installed share directory.
#pragma once

#include <string>

namespace platform {

// The path to open for a help file; the bare name when it is found nowhere
// (opening it then fails as "not found").
std::string locateHelpFile(const std::string& name);

}  // namespace platform
