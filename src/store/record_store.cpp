#include "store/record_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "screen/message.h"
#include "store/store_file.h"

namespace filora {
namespace {

using store::definedFields;
using store::indexedCount;
using store::requireOk;
using store::ScopedRecordFile;

// Bytes that fields 1..fieldCount take: (width + 1) each.
size_t storedRecordBytes(FileSlot slot) {
  size_t total = 0;
  for (int i = 1; i <= definedFields(slot); ++i) total += ws().db[slot].fieldDefs[i].width + 1u;
  return total;
}

// fieldValues[slot] as stored: length byte, text, zero filler per field. A
// text never takes more than its field's width (nor 255 characters).
std::vector<uint8_t> encodeRecord(FileSlot slot) {
  const Workspace& w = ws();
  std::vector<uint8_t> bytes(storedRecordBytes(slot), 0);
  size_t at = 0;
  for (int i = 1; i <= definedFields(slot); ++i) {
    const size_t width = w.db[slot].fieldDefs[i].width;
    const std::string& text = w.db[slot].fieldValues[i];
    const size_t length = std::min({text.size(), width, size_t{255}});
    bytes[at] = static_cast<uint8_t>(length);
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    at += width + 1;
  }
  return bytes;
}

// The inverse; a length byte larger than its field's width is cut to it.
// `bytes` holds storedRecordBytes(slot) bytes.
void decodeRecord(FileSlot slot, const uint8_t* bytes) {
  Workspace& w = ws();
  size_t at = 0;
  for (int i = 1; i <= definedFields(slot); ++i) {
    const size_t width = w.db[slot].fieldDefs[i].width;
    const size_t length = std::min<size_t>(bytes[at], width);
    std::string& value = w.db[slot].fieldValues[i];
    value.resize(length);
    // memmove stays a call to the C library, whose copy is fast for short
    // texts; an inlined copy of a bounded length is not.
    std::memmove(value.data(), &bytes[at + 1], length);
    at += width + 1;
  }
}

// Opens a comment file for the whole-page reads and writes of this store,
// creating it when it is missing.
void openComments(ScopedRecordFile& comments) {
  int code = platform::openExisting(comments.file);
  if (code == platform::kIoNotFound) code = platform::createFile(comments.file);
  requireOk(code);
}

void stageRecordAndPage(store::ChangeSet& changes, FileSlot slot, int recordNumber,
                        const std::vector<uint8_t>& bytes) {
  changes.writeAt(dataFileName(slot), recordOffset(slot, recordNumber),
                  std::string(bytes.begin(), bytes.end()));
  const auto* page = reinterpret_cast<const char*>(&ws().commentBuffer);
  changes.writeAt(commentFileName(slot),
                  static_cast<int64_t>(recordNumber - 1) * sizeof(CommentPage),
                  std::string(page, sizeof(CommentPage)));
}

}  // namespace

int recordNumberAt(FileSlot slot, int pos) {
  if (pos < 1 || pos > kMaxRecords) store::badIndexPlace(slot, pos);
  const int r = ws().db[slot].recordIndex[pos];
  if (r < 1 || r > kMaxRecords) store::badRecordNumber(slot, r);
  return r;
}

int64_t recordOffset(FileSlot slot, int recordNumber) {
  return static_cast<int64_t>(recordNumber - 1) * ws().db[slot].recordLength;
}

int firstFreeRecordNumber(FileSlot slot) {
  std::array<bool, kMaxRecords + 1> used{};
  for (int p = 1; p <= indexedCount(slot); ++p) {
    const int r = ws().db[slot].recordIndex[p];
    if (r >= 1 && r <= kMaxRecords) used[r] = true;
  }
  for (int r = 1; r <= kMaxRecords; ++r)
    if (!used[r]) return r;
  return 0;  // all 1000 in use: the add command never gets here
}

void readRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber) {
  requireOk(tryReadRecordFields(data, slot, recordNumber));
}

int tryReadRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber) {
  if (recordNumber < 1 || recordNumber > kMaxRecords) {
    store::noteBadRecordNumber(slot, recordNumber);
    return platform::kIoReadError;
  }
  int code = platform::seekRecord(data, recordOffset(slot, recordNumber));
  if (code != platform::kIoOk) return code;
  // Kept from one read to the next: a print or a search reads every record.
  static std::vector<uint8_t> bytes;
  bytes.resize(storedRecordBytes(slot));
  // Fewer bytes than a whole record (a place beyond the end) is a failure.
  code = platform::readRecords(data, bytes.data(), static_cast<int>(bytes.size()));
  if (code == platform::kIoOk) decodeRecord(slot, bytes.data());
  return code;
}

int readDataFileAhead(platform::RecordFile& data, FileSlot slot, int records,
                      std::vector<uint8_t>& ahead) {
  // The largest file of 1000 records of 23 fields of 255 characters.
  constexpr int64_t kLargestDataFile = int64_t{kMaxRecords} * kMaxFields * 256;
  ahead.clear();
  int64_t size = 0;
  int code = platform::fileSizeRecords(data, size);
  if (code != platform::kIoOk || size <= 0 || size > kLargestDataFile ||
      int64_t{records} * static_cast<int64_t>(storedRecordBytes(slot)) * 2 < size)
    return code;
  code = platform::seekRecord(data, 0);
  if (code != platform::kIoOk) return code;
  ahead.resize(static_cast<size_t>(size));
  int got = 0;
  code = platform::readSomeRecords(data, ahead.data(), static_cast<int>(size), got);
  ahead.resize(code == platform::kIoOk ? static_cast<size_t>(got) : 0);
  return code;
}

int tryReadRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber,
                        const std::vector<uint8_t>& ahead) {
  if (recordNumber >= 1 && recordNumber <= kMaxRecords) {
    const int64_t at = recordOffset(slot, recordNumber);
    if (at >= 0 &&
        at + static_cast<int64_t>(storedRecordBytes(slot)) <= static_cast<int64_t>(ahead.size())) {
      decodeRecord(slot, ahead.data() + at);
      return platform::kIoOk;
    }
  }
  return tryReadRecordFields(data, slot, recordNumber);
}

void loadRecord(FileSlot slot, int pos) {
  const int r = recordNumberAt(slot, pos);

  ScopedRecordFile data(dataFileName(slot), 1);
  int code = platform::openForReading(data.file);
  if (code == platform::kIoNotFound) code = platform::createFile(data.file);
  requireOk(code);
  readRecordFields(data.file, slot, r);
  requireOk(platform::closeFile(data.file));

  ScopedRecordFile comments(commentFileName(slot), sizeof(CommentPage));
  openComments(comments);
  requireOk(platform::seekRecord(comments.file, r - 1));
  // A page the file does not hold whole (a data file copied without its
  // comment file) is an empty page; storing the record writes it.
  int pages = 0;
  requireOk(platform::readSomeRecords(comments.file, &ws().commentBuffer, 1, pages));
  if (pages == 0) ws().commentBuffer = CommentPage{};
  requireOk(platform::closeFile(comments.file));
}

void saveRecord(FileSlot slot, int mode, int& pos) {
  store::ChangeSet changes(store::journalFileName(slot));
  saveRecord(slot, mode, pos, changes);
  commitOrExit(slot, changes);
}

void saveRecord(FileSlot slot, int mode, int& pos, store::ChangeSet& changes) {
  if (mode < 0 || mode > 2) return;
  Workspace& w = ws();

  ScopedRecordFile data(dataFileName(slot), 1);
  requireOk(platform::openExisting(data.file));  // start-up made it
  int64_t dataBytes = 0;
  requireOk(platform::fileSizeRecords(data.file, dataBytes));
  requireOk(platform::closeFile(data.file));
  const std::vector<uint8_t> bytes = encodeRecord(slot);

  // Record 1 staged in this change set already means the file is no longer
  // empty once it is committed (several records added in one change).
  std::string staged;
  if (dataBytes == 0 && !changes.stagedBytes(dataFileName(slot), 0, 1, staged)) {
    // An empty data file starts over as record 1, whatever the mode.
    stageRecordAndPage(changes, slot, 1, bytes);
    w.db[slot].recordCount = 1;
    pos = 1;
    w.db[slot].recordIndex[1] = 1;
    writeIndexFile(slot, changes);
    return;
  }

  int r = 0;
  if (mode == 0) {
    const int count = indexedCount(slot);
    if (count >= kMaxRecords) ioErrorExit();  // no room in the index table
    r = firstFreeRecordNumber(slot);
    w.db[slot].recordCount = static_cast<int16_t>(count + 1);
    pos = pos + 1;
    w.db[slot].recordIndex[count + 1] = static_cast<uint16_t>(r);
  } else {
    r = recordNumberAt(slot, pos);
  }
  stageRecordAndPage(changes, slot, r, bytes);
}

void deleteRecord(FileSlot slot, int pos) {
  Workspace& w = ws();
  store::ChangeSet changes(store::journalFileName(slot));
  const int count = indexedCount(slot);
  if (count < 2) {
    changes.replaceWithBytes(dataFileName(slot), {});
  } else {
    for (int p = std::max(pos, 1); p < count; ++p)
      w.db[slot].recordIndex[p] = w.db[slot].recordIndex[p + 1];
  }
  w.db[slot].recordCount = static_cast<int16_t>(std::max(count - 1, 0));
  writeIndexFile(slot, changes);
  commitOrExit(slot, changes);
}

void writeIndexFile(FileSlot slot) {
  store::ChangeSet changes(store::journalFileName(slot));
  writeIndexFile(slot, changes);
  commitOrExit(slot, changes);
}

void writeIndexFile(FileSlot slot, store::ChangeSet& changes) {
  std::string bytes;
  for (int p = 1; p <= indexedCount(slot); ++p) {
    const uint16_t entry = ws().db[slot].recordIndex[p];  // little-endian, as stored
    bytes.push_back(static_cast<char>(entry & 0xFF));
    bytes.push_back(static_cast<char>(entry >> 8));
  }
  changes.replaceWithBytes(indexFileName(slot), std::move(bytes));
}

void commitOrExit(FileSlot slot, store::ChangeSet& changes) {
  const store::CommitResult r = store::commitChanges(changes);
  const std::string index = indexFileName(slot);
  if (!r.ok() && r.writing && (r.file == index || r.file == store::temporaryNameFor(index)))
    platform::runtimeError(r.code, "writing " + index);
  requireOk(r.code);
}

}  // namespace filora
