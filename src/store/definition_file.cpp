/*
 * Rewrites one field definition of a slot in its definition file as one committed, journaled
 * change.
 */
#include "store/definition_file.h"

#include "store/commit.h"
#include "store/record_store.h"

namespace filora {

void writeDefinitionRecord(FileSlot slot, int i) {
  store::ChangeSet changes(store::journalFileName(slot));
  const auto* record = reinterpret_cast<const char*>(&ws().db[slot].fieldDefs[i]);
  // Records are fixed-size, so record i starts at i*sizeof(FieldDef).
  changes.writeAt(definitionFileName(slot), static_cast<int64_t>(i) * sizeof(FieldDef),
                  std::string(record, sizeof(FieldDef)));
  commitOrExit(slot, changes);
}

}  // namespace filora
