// The field list of the define-file commands: a title line, a few lines of
// explanation from row 7 and the fields in a framed light-bar menu. The five
// field commands choose a field from it; Searches toggles flags in it.
#pragma once

#include <string>
#include <vector>

#include "model/workspace.h"

namespace filora {

struct FieldListText {
  std::string titleLine;           // at column 37, row 1
  std::vector<std::string> lines;  // from column 1, row 7
};

// One item per field 1..fieldCount (its name padded to 16), continuation
// fields left out when asked, then " Exit           ". numbers[i] is the
// field number behind item i + 1.
std::vector<std::string> fieldItems(FileSlot slot, bool skipContinuations,
                                    std::vector<int>& numbers);

// Draws the screen and runs the menu at column 34, top row 3, in labelColor.
// `mode` is the light-bar menu's mode (its help topic). choice: the bar's
// start on entry, the chosen item on return (the last one after Esc).
void runFieldList(FileSlot slot, const FieldListText& text, const std::vector<std::string>& items,
                  int& choice, int mode);

// The field chooser of the field commands: the chosen field number, or 0 for
// Exit and Esc. choice is the bar's start and is left where the bar stopped.
int chooseField(FileSlot slot, const FieldListText& text, bool skipContinuations, int helpTopic,
                int& choice);

}  // namespace filora
