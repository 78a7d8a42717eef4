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
  current = std::make_unique<Workspace>();
}

uint16_t computeRecordLength(FileSlot slot) {
  const Database& db = ws().db[slot];
  int n = std::clamp<int>(db.fieldCount, 0, kMaxFields);
  unsigned sum = 0;
  for (int i = 1; i <= n; ++i) sum += db.fieldDefs[i].width + 1u;
  return static_cast<uint16_t>(sum);
}

}  // namespace filora
