/*
 * Reads the four slots' files into the workspace for filora-data without changing them.
 * loadDatabases resets each slot's Database and reads the definition records into it.
 * adoptDefinition then takes them, and the function records the byte size of each of the slot's
 * four files and, for a defined slot, reads the index entries. Only the first failure is kept in
 * LoadResult. readRecordsOf and fileBytes treat a missing file as empty, and the small helpers
 * turn slots, fields and counts into report text.
 */
#include "data/data_files.h"

#include <algorithm>

#include "data/text_codec.h"
#include "platform/files.h"
#include "platform/program_exit.h"

namespace filora::data {
namespace {

using platform::kIoNotFound;
using platform::kIoOk;

// Reads up to `most` records of `size` bytes into `into`; a missing file
// holds none.
int readRecordsOf(const std::string& name, int size, void* into, int most, int& read) {
  // Set first, so a missing or unopenable file reports zero records read.
  read = 0;
  platform::RecordFile f;
  platform::bindFile(f, name, size);
  int code = platform::openForReading(f);
  if (code == kIoNotFound) return kIoOk;
  if (code != kIoOk) return code;
  code = platform::readSomeRecords(f, into, most, read);
  const int closed = platform::closeFile(f);
  // A read error is returned in place of a close error; otherwise the close result is returned.
  return code != kIoOk ? code : closed;
}

}  // namespace

int fileBytes(const std::string& name, int64_t& bytes) {
  bytes = 0;
  platform::RecordFile f;
  platform::bindFile(f, name, 1);
  int code = platform::openForReading(f);
  if (code == kIoNotFound) return kIoOk;
  if (code != kIoOk) return code;
  code = platform::fileSizeRecords(f, bytes);
  const int closed = platform::closeFile(f);
  return code != kIoOk ? code : closed;
}

void cannotRead(const std::string& name) {
  // The note names the file and the reason; a note of another file is stale.
  const std::string note = platform::failureNote();
  throw platform::ProgramExit{platform::kExitFailure,
                              "cannot read " + (note.rfind(name + ": ", 0) == 0 ? note : name)};
}

std::string slotName(FileSlot slot) {
  // Slots count from 0, so slot 0 is "File 1".
  return "File " + std::to_string(slot + 1);
}

std::vector<std::string> columnNames(FileSlot slot) {
  const Database& db = ws().db[slot];
  std::vector<std::string> names;
  std::string continued;
  int run = 1;
  for (int i = 1; i <= db.fieldCount; ++i) {
    const std::string name = cp437ToUtf8(db.fieldDefs[i].name());
    // A first field called "same" keeps its own name. For Street, same, same the names are Street,
    // Street (2), Street (3); the next real name starts a new run.
    if (i > 1 && db.fieldDefs[i].name() == "same") {
      names.push_back(continued + " (" + std::to_string(++run) + ")");
      continue;
    }
    names.push_back(name);
    continued = name;
    run = 1;
  }
  return names;
}

std::string countOf(size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

LoadResult loadDatabases() {
  LoadResult result;
  Workspace& w = ws();
  // Keeps only the first failure with its code and note, and returns whether this call succeeded.
  const auto note = [&](const std::string& name, int code) {
    if (code != kIoOk && result.unreadable.empty()) {
      result.unreadable = name;
      result.code = code;
      result.reason = platform::failureNote();
    }
    return code == kIoOk;
  };
  for (FileSlot s = 0; s < kSlots; ++s) {
    SlotFiles& files = result.slots[s];
    Database& db = w.db[s];
    // Reset so nothing from an earlier load stays in the slot.
    db = Database{};
    int read = 0;
    note(definitionFileName(s), readRecordsOf(definitionFileName(s), sizeof(FieldDef),
                                              db.fieldDefs.data(), kDefinitionRecords, read));
    // Copied before adoptDefinition takes the definition, so check sees the records as they are on
    // disk.
    files.definitionRecords.assign(db.fieldDefs.begin(), db.fieldDefs.begin() + read);
    adoptDefinition(s, read);
    note(definitionFileName(s), fileBytes(definitionFileName(s), files.definitionBytes));
    note(indexFileName(s), fileBytes(indexFileName(s), files.indexBytes));
    note(dataFileName(s), fileBytes(dataFileName(s), files.dataBytes));
    note(commentFileName(s), fileBytes(commentFileName(s), files.commentBytes));
    // filora empties the index of a slot that is not defined at start-up.
    if (db.fieldCount == 0) continue;
    // Index entries are 2 bytes each and fill recordIndex from 1. The count read becomes
    // recordCount, also when the read failed partway.
    note(indexFileName(s),
         readRecordsOf(indexFileName(s), 2, &db.recordIndex[1], kMaxRecords, read));
    db.recordCount = static_cast<int16_t>(read);
  }
  return result;
}

}  // namespace filora::data
