// The record entry form: add, edit, page, delete one record after another.
#pragma once

#include <cstdint>

#include "model/workspace.h"

namespace filora {

enum EntryMode : uint8_t { kAddMode = 0, kEditMode = 1, kSearchEditMode = 2 };

// Runs the form for one record (mode 0) or for records of displayList
// (modes 1 and 2, paged with Home and End) until the record is stored,
// deleted or abandoned. pos: recordCount + 1 in mode 0, else the index
// position of the record to edit (updated by paging). recordsChanged is set
// to 1 when the caller's list has become stale.
void RecordEntryForm(FileSlot& slot, int mode, int& pos, uint8_t& recordsChanged, int startField);

// Writes the field's text at the cursor, the search terms marked.
void showFieldWithHighlights(FileSlot slot, int field);
// The last list position whose record is the one at index position pos.
int listPositionOf(FileSlot slot, int pos);
// The last index position whose record is displayList[j].
int indexPositionOf(FileSlot slot, int j);

}  // namespace filora
