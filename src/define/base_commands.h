// The define-file commands that leave the record layout alone: choosing the
// search fields, emptying a database, and the colour scheme.
#pragma once

#include <string>

#include "model/workspace.h"

namespace filora {

// Searches: Space toggles the search flag of a field of currentSlot; each
// toggle is written to the definition file at once.
void chooseSearchFields();
// Remove Base: after two yes answers the slot's data, definition, index and
// comment files are emptied and the slot is undefined again.
void removeBase(FileSlot slot);
// Set Color: one of nine schemes, applied at once and kept in "file10.dat".
void setColors();

// The default title of a slot: " File 1    " .. " File 4    ".
std::string defaultTitle(FileSlot slot);

}  // namespace filora
