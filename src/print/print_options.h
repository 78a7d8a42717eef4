// Alt-P on the record list: the printing options menu and its four layouts
// of the listed records (displayList, in the list's order).
#pragma once

#include <string>

#include "model/workspace.h"

namespace filora {

// Shows the menu (help topic 7), runs the chosen layout and puts the screen
// back as it was, with the cursor hidden. listTitle heads the printed pages;
// sortField is the field "List only" prints.
void printingOptions(FileSlot& slot, int& sortField, const std::string& listTitle);

}  // namespace filora
