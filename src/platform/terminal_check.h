// Whether the terminal named by TERM can show the screen at all: the program
// draws an 80x25 screen by moving the cursor, so a terminal that cannot
// address the cursor (TERM=dumb, a printing terminal) is refused before
// anything is drawn.
#pragma once

#include <string>

namespace platform {

// Why the terminal on `fd` cannot be used, or "" when it can.
std::string terminalProblem(int fd);

}  // namespace platform
