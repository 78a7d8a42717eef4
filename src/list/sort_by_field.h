// Alt-S on the record list: choose a field and reorder displayList by it in
// the key order of the index. Only the in-memory list changes.
#pragma once

#include <cstdint>

#include "model/workspace.h"

namespace filora {

// Shows "SELECT SORT FIELD" and sorts by the chosen field. sorted is 1 and
// chosenField the field when one was chosen; 0 and 0 after Exit or Escape.
// place: the highlighted entry of displayList; on return the new place of
// the same record.
void sortRecordList(int& chosenField, FileSlot& slot, uint8_t& sorted, int& place);

// Puts savedDisplayList back into displayList and orders entries
// 1..displayCount by field `field` (stable). Sets of fewer than 2 stay as they are.
void sortDisplayListByField(FileSlot slot, int field);

}  // namespace filora
