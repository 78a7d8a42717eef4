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
// Delete Field: a field goes with its continuation lines (the fields named
// "same" after it), so that none of them goes on as part of the field above.
void deleteField(FileSlot slot);

// The last of the fields that make up field k: the continuation fields that
// follow it, or k itself when none does or k is a continuation itself (its
// neighbours then stay lines of the field above).
int lastLineOfField(FileSlot slot, int k);

// Entry-form lines a field takes, for moving the fields below it.
int linesTaken(const FieldDef& field);

}  // namespace filora
