// Rewriting the stored records of a slot after a layout change, and writing
// and reading back its definition file.
//
// Each pass streams fileN.dat into fileN.out in the new layout and then
// renames fileN.out over fileN.dat, so the old data stays whole until the new
// data is complete. Before anything is touched the free space must cover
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

namespace filora {

inline constexpr int64_t kFreeSpaceReserve = 6300;

void appendFieldsToData(FileSlot slot, bool& ok);
// The new field goes before field k (1..fieldCount).
void insertFieldInData(FileSlot slot, int k, const FieldDef& field, bool& ok);
// Fields k..last (1 <= k <= last <= fieldCount) go, in one pass.
void deleteFieldsFromData(FileSlot slot, int k, int last, bool& ok);
// newWidth above the old width, at most 255: the value keeps, zero bytes follow.
void lengthenFieldInData(FileSlot slot, int k, int newWidth, bool& ok);
// newWidth 1..old width - 1: values longer than newWidth are cut.
void shortenFieldInData(FileSlot slot, int k, int newWidth, bool& ok);

// Writes fieldDefs[slot][0..fieldCount] to fileN.def through a temporary file
// renamed over it. With fewer than 6300 bytes free: "Full Disk: data
// restored" and reloadDefinition instead.
void saveDefinition(FileSlot slot);
// Reads fileN.def (at most 24 records) into fieldDefs[slot] and sets
// fieldCount; fileTitle and recordLength are left alone.
void reloadDefinition(FileSlot slot);

}  // namespace filora
