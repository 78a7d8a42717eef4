// The four databases as filora-data reads them: definitions and indexes into
// the workspace, as start-up loads them, but without creating, emptying or
// repairing any file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/workspace.h"
#include "platform/files.h"

namespace filora::data {

// What one slot's files hold, beside what reached the workspace.
struct SlotFiles {
  std::vector<FieldDef> definitionRecords;  // as read, before widths are cut
  int64_t definitionBytes = 0;
  int64_t indexBytes = 0;
  int64_t dataBytes = 0;
  int64_t commentBytes = 0;
};

// The name of a file that could not be read (not a regular file, a failed
// read), or "" when every one could; missing files read as empty.
struct LoadResult {
  std::array<SlotFiles, kSlots> slots;
  std::string unreadable;
  int code = 0;        // the seam's result code for `unreadable`
  std::string reason;  // "file1.idx: Permission denied"
};

// Fills the workspace from the current directory: fieldDefs, fieldCount,
// fileTitle, recordLength (as every program takes a definition), and for a
// defined slot recordIndex and recordCount (up to 1000 entries).
LoadResult loadDatabases();

// The size in bytes of a file, 0 when it is missing; the seam's result code.
int fileBytes(const std::string& name, int64_t& bytes);

// A record file that is closed when it goes out of scope, also when the
// program ends early.
struct ClosingFile {
  platform::RecordFile file;
  ClosingFile(const std::string& name, int recordSize) {
    platform::bindFile(file, name, recordSize);
  }
  ~ClosingFile() {
    if (file.fd >= 0) platform::closeFile(file);
  }
  ClosingFile(const ClosingFile&) = delete;
  ClosingFile& operator=(const ClosingFile&) = delete;
};

// Ends the program with exit code 1 and a report that names the file and
// the system's reason of the failure just noted.
[[noreturn]] void cannotRead(const std::string& name);

// "File 1".."File 4": a slot as the program names it.
std::string slotName(FileSlot slot);

// The column names of a loaded slot's fields, in order, in UTF-8: a field's
// name, and for a continuation field ("same") the name of the field it
// continues with its place in the run: "Street", "Street (2)", "Street (3)".
std::vector<std::string> columnNames(FileSlot slot);

// "1 record", "2 records".
std::string countOf(size_t count, const std::string& noun);

}  // namespace filora::data
