// Where the files that come with the programs are found (the help files and
// the manual): the current directory first, then beside the executable, then
// the share directory of the installation the executable belongs to, then
// the share directory the build was configured for.
#pragma once

#include <string>

namespace platform {

// The path to open for such a file; the bare name when it is found nowhere
// (opening it then fails as "not found").
std::string locateSharedFile(const std::string& name);

}  // namespace platform
