// Alt-P: rows 4..25 of the screen on the printer.
#pragma once

#include <string>
#include <string_view>

#include "model/workspace.h"

namespace filora {

// The title of a print's spooler job: "Filora: People, Whole Records".
std::string printJobTitle(FileSlot slot, std::string_view layout);

// Prints the characters of cells in the value colour (112), `textColor` or
// `labelColor`, blanks for every other cell, and ends with a form feed. A
// printer failure shows a message and ends the print. The print is one job
// ("Filora: People, Screen") of the database being worked on.
void printScreen();

}  // namespace filora
