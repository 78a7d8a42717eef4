/*
 * Holds the single program-wide Workspace behind ws() and derives a database's field count, record
 * length and title from the field definitions loaded into it.
 */
#include "model/workspace.h"

#include <algorithm>
#include <memory>

namespace filora {

namespace {
std::unique_ptr<Workspace> current = std::make_unique<Workspace>();
}

Workspace& ws() {
  return *current;
}
void resetWorkspace() {
  // Replaces the whole workspace with a new default one, so a reference obtained from ws() before
  // this call refers to the destroyed object.
  current = std::make_unique<Workspace>();
}

uint16_t computeRecordLength(FileSlot slot) {
  const Database& db = ws().db[slot];
  int n = std::clamp<int>(db.fieldCount, 0, kMaxFields);
  unsigned sum = 0;
  // Each field takes its width plus one byte, so widths 10 and 5 give 11 + 6 = 17; entry 0 is not
  // a field and is skipped.
  for (int i = 1; i <= n; ++i) sum += db.fieldDefs[i].width + 1u;
  return static_cast<uint16_t>(sum);
}

void adoptDefinition(FileSlot slot, int recordsRead) {
  Database& db = ws().db[slot];
  // Definition record 0 carries the title, so four records read give three fields, and zero or one
  // record gives none.
  db.fieldCount = static_cast<int16_t>(std::clamp(recordsRead - 1, 0, kMaxFields));
  for (int i = 1; i <= db.fieldCount; ++i)
    db.fieldDefs[i].width = std::min<uint16_t>(db.fieldDefs[i].width, 255);
  db.recordLength = computeRecordLength(slot);
  if (db.fieldCount > 0) db.fileTitle = db.fieldDefs[0].name();
}

}  // namespace filora
