// Rewriting the stored records of a slot after a layout change, and writing
// and reading back its definition file.
//
// Each pass streams fileN.dat into fileN.out in the new layout; fileN.out
// replaces fileN.dat in the same commit as the new definition (and, after
// the first field is deleted, the new index), so the files never disagree
// on the layout. A pass given a change set adds the replacement to it for
// the caller to commit; without one it commits at once. Before anything is touched the free space
// must cover
//   new record length x stored records + definition bytes + 6300,
// where stored records counts every record in fileN.dat (holes included, at
// least recordCount) and definition bytes = (new field count + 1) x 264; too
// little space shows "Full Disk: data restored", reloads the definition
// (memory, definition file and data file then agree on the old layout) and
// returns ok = false. A slot without records touches no file.
//
// appendFieldsToData runs with the new fields already in fieldDefs (numbers
// above savedFieldCount); the other four run while fieldDefs still holds the
// old layout, and the caller changes it only after ok comes back true.
// Every pass ends by setting recordLength from fieldDefs as it then stands.
// Other file failures end in ioErrorExit with fileN.dat untouched.
#pragma once

#include <cstdint>

#include "model/workspace.h"
#include "store/commit.h"

namespace filora {

inline constexpr int64_t kFreeSpaceReserve = 6300;

void appendFieldsToData(FileSlot slot, bool& ok, store::ChangeSet* changes = nullptr);
// The new field goes before field k (1..fieldCount).
void insertFieldInData(FileSlot slot, int k, const FieldDef& field, bool& ok,
                       store::ChangeSet* changes = nullptr);
// Fields k..last (1 <= k <= last <= fieldCount) go, in one pass.
void deleteFieldsFromData(FileSlot slot, int k, int last, bool& ok,
                          store::ChangeSet* changes = nullptr);
// newWidth above the old width, at most 255: the value keeps, zero bytes follow.
void lengthenFieldInData(FileSlot slot, int k, int newWidth, bool& ok,
                         store::ChangeSet* changes = nullptr);
// newWidth 1..old width - 1: values longer than newWidth are cut.
void shortenFieldInData(FileSlot slot, int k, int newWidth, bool& ok,
                        store::ChangeSet* changes = nullptr);

// Writes fieldDefs[slot][0..fieldCount] to fileN.def: added to `changes`
// when given, else committed at once. With fewer than 6300 bytes free:
// "Full Disk: data restored" and reloadDefinition instead, and false; the
// caller then drops its change set, so the data keeps the old layout too.
bool saveDefinition(FileSlot slot, store::ChangeSet* changes = nullptr);
// Reads fileN.def (at most 24 records) into fieldDefs[slot] and sets
// fieldCount; fileTitle and recordLength are left alone.
void reloadDefinition(FileSlot slot);

}  // namespace filora
