// The record list: the set in displayList, twenty records a page, one field
// of each shown. Opens the highlighted record on the entry form, shows
// another field of it, sorts the set by a chosen field, shows the search
// fields, prints, and shows help topic 3.
#pragma once

#include <cstdint>
#include <string>

#include "model/workspace.h"

namespace filora {

inline constexpr int kListPageLines = 20;
inline constexpr int kListLineChars = 50;

// Runs the list on displayList[1..displayCount] until Escape, or until the
// entry form reports (recordsChanged) that the set has gone stale. The main
// menu passes 15, 25, 4, its flag, currentSlot, "[ All ]" or the search's
// title, and mode 1 (All) or 2 (a search result). displayList may come back
// reordered by a sort.
void openRecordList(uint8_t lineColor, uint8_t listColumn, int firstRow, uint8_t& recordsChanged,
                    FileSlot& slot, const std::string& title, int mode);

// A listed value as it stands on a page line: whole numbers of up to 10
// characters right-aligned in 11 columns, "(blank)" for an empty value, cut
// or padded to 50 characters.
std::string formatListLine(const std::string& value);

}  // namespace filora
