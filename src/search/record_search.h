// The record loops of the three searches: each examines the records of the
// slot in index order and appends the matching record numbers to displayList.
#pragma once

#include <string>

#include "model/workspace.h"
#include "platform/files.h"

namespace filora {

// Search field `field` of every record, read from the open data file, holds
// `request` (already folded): equals it when the field is exact, else
// contains it, here or in a continuation field.
void searchSingleField(platform::RecordFile& data, FileSlot slot, int field,
                       const std::string& request);

// Whole Record (conditional false) or Regular (true): parses the request,
// shows "Request illogical" when it is rejected, else evaluates it on every
// record read whole.
void searchByExpression(FileSlot slot, const std::string& request, bool conditional);

}  // namespace filora
