// Small pieces shared by the record store's operations: a record file that is
// opened inside one operation, and the test that sends a failure to the
// I/O-error exit.
#pragma once

#include <algorithm>
#include <string>

#include "model/workspace.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "screen/message.h"

namespace filora::store {

// A record file bound to a name for one operation. Normal paths close it and
// test the result; when the program ends early (ioErrorExit, run-time error)
// the destructor drops the handle without reporting anything.
class ScopedRecordFile {
 public:
  ScopedRecordFile(const std::string& name, int recordSize) {
    platform::bindFile(file, name, recordSize);
  }
  ~ScopedRecordFile() { drop(); }
  ScopedRecordFile(const ScopedRecordFile&) = delete;
  ScopedRecordFile& operator=(const ScopedRecordFile&) = delete;

  // Rebinding releases an open handle silently.
  void drop() { platform::bindFile(file, file.name, file.recordSize); }

  platform::RecordFile file;
};

// Every tested file operation comes through here.
inline void requireOk(int code) {
  ws().lastIoError = code;
  if (code != platform::kIoOk) ioErrorExit();
}

// An index entry that is no record number, or a place the index does not
// hold: no file operation failed, so the index is named for the program's
// last words, and then the I/O-error exit.
inline void noteBadRecordNumber(FileSlot slot, int recordNumber) {
  platform::noteFailure(indexFileName(slot),
                        "record " + std::to_string(recordNumber) + " named, not one of 1 to 1000");
}
[[noreturn]] inline void badRecordNumber(FileSlot slot, int recordNumber) {
  noteBadRecordNumber(slot, recordNumber);
  ioErrorExit();
}
[[noreturn]] inline void badIndexPlace(FileSlot slot, int pos) {
  platform::noteFailure(indexFileName(slot), "no entry " + std::to_string(pos));
  ioErrorExit();
}

// recordCount and fieldCount as far as the tables can hold them.
inline int indexedCount(FileSlot slot) {
  return std::clamp<int>(ws().db[slot].recordCount, 0, kMaxRecords);
}
inline int definedFields(FileSlot slot) {
  return std::clamp<int>(ws().db[slot].fieldCount, 0, kMaxFields);
}

}  // namespace filora::store
