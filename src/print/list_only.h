// "List only": the record list's sort field of each listed record, one a
// line, 60 lines a page.
#pragma once

#include <string>

#include "model/workspace.h"

namespace filora::print {

// Values print as stored, indented by 21 blanks and cut to 80 characters.
void printListOnly(FileSlot slot, const std::string& listTitle, int sortField);

}  // namespace filora::print
