/*
 * Collects, in field order, up to ten fields flagged searchField == 1 and not named "same" in any
 * case, into searchFields from index 1.
 */
#include "search/search_fields.h"

#include "model/workspace.h"
#include "screen/primitives.h"

namespace filora {

void buildSearchFields() {
  Workspace& w = ws();
  const Database& db = w.db[w.currentSlot];
  w.searchFieldCount = 0;
  for (int i = 1; i <= db.fieldCount && w.searchFieldCount < 10; ++i) {
    const FieldDef& f = db.fieldDefs[i];
    if (f.searchField == 1 && foldLower(f.name()) != "same")
      w.searchFields[++w.searchFieldCount] = static_cast<uint8_t>(i);
  }
}

}  // namespace filora
