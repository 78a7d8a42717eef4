/*
 * Backs the single shared Workspace: creates and resets it, names each slot's files, sums its
 * record length, and rewrites single field definitions in place on disk.
 */
#include "shell/workspace.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "screen/message.h"

namespace filora {

// Names longer than the 255-byte buffer are cut to fit. The rest is zeroed so the stored 264-byte
// record carries no stale bytes.
void FieldDef::setName(const std::string& text) {
  nameLength = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof nameChars));
  std::memset(nameChars, 0, sizeof nameChars);
  std::memcpy(nameChars, text.data(), nameLength);
}

namespace {
std::unique_ptr<Workspace> current = std::make_unique<Workspace>();
}

Workspace& ws() {
  return *current;
}
// Replaces the whole workspace, so any earlier reference from ws() no longer points at the live
// one.
void resetWorkspace() {
  current = std::make_unique<Workspace>();
}

// For example, slot 0 gives "file1.def".
std::string definitionFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".def";
}
std::string dataFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".dat";
}
std::string indexFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".idx";
}
std::string commentFileName(FileSlot slot) {
  return "comment" + std::to_string(slot + 1) + ".dat";
}

// Each field takes its width plus one byte; for example, widths 10 and 5 give 11 + 6 = 17. The
// field count is clamped to 0 to 23.
uint16_t computeRecordLength(FileSlot slot) {
  const Workspace& w = ws();
  int n = std::clamp<int>(w.fieldCount[slot], 0, kMaxFields);
  unsigned sum = 0;
  for (int i = 1; i <= n; ++i) sum += w.fieldDefs[slot][i].width + 1u;
  return static_cast<uint16_t>(sum);
}

// Any open, seek, write or close failure ends through ioErrorExit, with the file closed first
// where it was open.
void writeDefinitionRecord(FileSlot slot, int i) {
  platform::RecordFile f;
  platform::bindFile(f, definitionFileName(slot), sizeof(FieldDef));
  if (platform::openExisting(f) != platform::kIoOk) ioErrorExit();
  if (platform::seekRecord(f, i) != platform::kIoOk) {
    platform::closeFile(f);
    ioErrorExit();
  }
  if (platform::writeRecords(f, &ws().fieldDefs[slot][i], 1) != platform::kIoOk) {
    platform::closeFile(f);
    ioErrorExit();
  }
  if (platform::closeFile(f) != platform::kIoOk) ioErrorExit();
}

}  // namespace filora
