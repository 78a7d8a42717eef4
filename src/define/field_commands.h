// The field commands of the define-file menu: rename, insert, lengthen,
// shorten and delete a field of an existing layout. Each one checks the
// layout limits, has the stored records rewritten first and only then
// changes fieldDefs, moves the fields below, recomputes recordLength and
// writes the definition file. A refusal or a full disk leaves all as it was.
#pragma once

#include "model/workspace.h"

namespace filora {

void renameField(FileSlot slot);    // Titles
void insertField(FileSlot slot);    // Insert Field
void lengthenField(FileSlot slot);  // Longer Field
void shortenField(FileSlot slot);   // Shorter Field
void deleteField(FileSlot slot);    // Delete Field

// Entry-form lines a field takes, for moving the fields below it.
int linesTaken(const FieldDef& field);

}  // namespace filora
