// The search screen: a menu of the file's search fields, "Whole Record",
// "Regular" and "Exit"; one typed request; the matching records left in
// displayList for the record list.
#pragma once

#include <cstdint>
#include <string>

#include "model/workspace.h"

namespace filora {

// One search. On return:
//  Exit (or Esc in the menu):           searchFound 0, searchDone 1;
//  Esc in the input line, empty request: searchFound 0, searchDone 0;
//  nothing found ("No Search Records Found" shown): 0, 0;
//  records found: searchFound 1, searchDone 0, displayList/displayCount set
//  and searchTitle "[Name=req]", "[Entire Record=req]" or "[req]".
void searchScreen(FileSlot slot, std::string& searchTitle, uint8_t& searchFound,
                  uint8_t& searchDone);

}  // namespace filora
