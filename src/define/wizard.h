// Add Field: the question-and-answer wizard that defines a new file (title,
// then fields) or appends fields to a defined one, and on save widens the
// stored records and rewrites the definition file.
#pragma once

#include "model/workspace.h"

namespace filora {

// Afterwards fieldCount, fieldDefs, recordLength, fileTitle and the slot's
// files hold either the saved layout or the unchanged one.
void addFields(FileSlot slot);

}  // namespace filora
