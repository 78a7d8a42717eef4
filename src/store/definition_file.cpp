#include "store/definition_file.h"

#include "screen/message.h"

namespace filora {

void writeDefinitionRecord(FileSlot slot, int i) {
  platform::RecordFile f;
  platform::bindFile(f, definitionFileName(slot), sizeof(FieldDef));
  if (platform::openExisting(f) != platform::kIoOk) ioErrorExit();
  if (platform::seekRecord(f, i) != platform::kIoOk) {
    platform::closeFile(f);
    ioErrorExit();
  }
  if (platform::writeRecords(f, &ws().db[slot].fieldDefs[i], 1) != platform::kIoOk) {
    platform::closeFile(f);
    ioErrorExit();
  }
  if (platform::closeFile(f) != platform::kIoOk) ioErrorExit();
}

}  // namespace filora
