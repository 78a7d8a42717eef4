// Alt-P: rows 4..25 of the screen on the printer.
#pragma once

namespace filora {

// Prints the characters of cells in the value colour (112), `textColor` or
// `labelColor`, blanks for every other cell, and ends with a form feed. A
// printer failure shows a message and ends the print.
void printScreen();

}  // namespace filora
