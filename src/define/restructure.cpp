/*
 * Turns each layout change into a list of byte steps (copy, drop, zero, cut) that maps one old
 * stored record onto one new one, then streams the data file through that list into a temporary
 * file. The five public passes check their arguments and build the list from fieldDefs as it
 * stands, so all except appendFieldsToData must run before the caller edits fieldDefs. stagePass
 * checks free space first and, on a shortfall, reloads the old definition; otherwise it adds the
 * data replacement to a change set. runPass commits a private change set only when the caller gave
 * none. saveDefinition stages or commits the raw fieldDefs bytes, and reloadDefinition reads them
 * back with repairs.
 */
#include "define/restructure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "screen/message.h"
#include "store/record_store.h"

namespace filora {
namespace {

using platform::kIoOk;

constexpr const char* kFullDisk = "Full Disk: data restored";
// Records converted per block read and write: whole records, about 32 KiB.
constexpr int kBlockBytes = 32 * 1024;

// What one stored record turns into, as a list of steps over its bytes.
enum class StepKind {
  Copy,  // bytes move over unchanged
  Drop,  // bytes are read and left out
  Zero,  // new zero bytes are written
  Cut,   // a field of bytes - 1 characters: its length byte is cut to bytes - 1
};
struct Step {
  StepKind kind;
  int bytes;
};

// oldLength sums the bytes each step consumes from an old record, and newLength sums the bytes it
// produces. For example, shortening a width-10 field to 4 gives Cut 5 and Drop 6, so oldLength is
// 11 and newLength is 5.
struct Conversion {
  std::vector<Step> steps;
  int oldLength = 0;
  int newLength = 0;
  int newDefinitionRecords = 0;  // title record included

  // A step of zero or negative size is ignored, so an empty range such as the fields before field
  // 1 adds nothing.
  void add(StepKind kind, int bytes) {
    if (bytes <= 0) return;
    steps.push_back({kind, bytes});
    if (kind != StepKind::Zero) oldLength += bytes;
    if (kind != StepKind::Drop) newLength += bytes;
  }
};

// The clamp keeps a damaged stored count from indexing past fieldDefs.
int fieldCountOf(FileSlot slot) {
  return std::clamp<int>(ws().db[slot].fieldCount, 0, kMaxFields);
}

// Bytes that fields from..to take in a stored record.
int fieldBytes(FileSlot slot, int from, int to) {
  // Each field takes its width plus one length byte, so widths 10 and 5 give 11 + 6 = 17. A range
  // with from > to sums to 0.
  int sum = 0;
  for (int i = std::max(from, 1); i <= std::min(to, kMaxFields); ++i)
    sum += ws().db[slot].fieldDefs[i].width + 1;
  return sum;
}

std::string tempDataName(FileSlot slot) {
  return store::temporaryNameFor(dataFileName(slot));
}

// Only the foreground is reset afterwards; the background stays as set here.
void showPleaseWait() {
  const Workspace& w = ws();
  platform::gotoXY(30, 2);
  platform::setForeground(w.textColor + 128);
  platform::setBackground(w.backColor);
  platform::writeText("PLEASE WAIT");
  platform::setForeground(w.textColor);
}

// The old data stays as it was; a partial fileN.out is not left behind.
[[noreturn]] void abandonPass(platform::RecordFile& in, platform::RecordFile& out) {
  // Only handles that were opened are closed. The temporary name is erased even if it was never
  // created.
  if (in.fd >= 0) platform::closeFile(in);
  if (out.fd >= 0) platform::closeFile(out);
  platform::eraseFile(out.name);
  ioErrorExit();
}

// Both pointers advance per step, except that Zero consumes no input and Drop writes no output.
// The buffers must hold records × oldLength and records × newLength bytes.
void convertRecords(const Conversion& c, const uint8_t* in, uint8_t* out, int records) {
  for (int r = 0; r < records; ++r) {
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case StepKind::Copy:
          std::memcpy(out, in, static_cast<size_t>(s.bytes));
          break;
        case StepKind::Cut:
          std::memcpy(out, in, static_cast<size_t>(s.bytes));
          // The length byte is clamped to the new width, so a value of 8 characters cut to a
          // 5-byte step keeps length min(8, 4) = 4.
          out[0] = static_cast<uint8_t>(std::min<int>(out[0], s.bytes - 1));
          break;
        case StepKind::Zero:
          std::memset(out, 0, static_cast<size_t>(s.bytes));
          break;
        case StepKind::Drop:
          break;
      }
      if (s.kind != StepKind::Zero) in += s.bytes;
      if (s.kind != StepKind::Drop) out += s.bytes;
    }
  }
}

// Restores the old layout in memory after a disk too full for the change.
void restoreAfterFullDisk(FileSlot slot) {
  showMessage(kFullDisk);
  reloadDefinition(slot);
  // The length is recomputed from the reloaded fields, so memory matches the old layout again.
  ws().db[slot].recordLength = computeRecordLength(slot);
}

// The one pass behind all five layout changes; its result is staged in
// `changes`.
void stagePass(FileSlot slot, const Conversion& c, bool& ok, store::ChangeSet& changes) {
  Workspace& w = ws();
  ok = true;
  // With no records no file is opened and ok stays true.
  if (w.db[slot].recordCount <= 0) {
    w.db[slot].recordLength = computeRecordLength(slot);
    return;
  }
  showPleaseWait();

  platform::RecordFile in, out;
  // A record size of 1 makes sizes and reads count bytes.
  platform::bindFile(in, dataFileName(slot), 1);
  platform::bindFile(out, tempDataName(slot), 1);
  if (platform::openForReading(in) != kIoOk) ioErrorExit();
  int64_t size = 0;
  if (platform::fileSizeRecords(in, size) != kIoOk) abandonPass(in, out);

  // Holes are stored records too, so the file's size counts, not the index;
  // but only records 1..1000 exist; bytes beyond them are not copied.
  const int64_t stored =
      std::min<int64_t>(kMaxRecords, c.oldLength > 0 ? (size + c.oldLength - 1) / c.oldLength : 0);
  // The larger of the two is used only for the space estimate. For example, 26 records at a new
  // length of 120 need 3120 bytes, plus the definition bytes, plus the reserve.
  const int64_t records = std::max<int64_t>(stored, w.db[slot].recordCount);
  const int64_t need = static_cast<int64_t>(c.newLength) * records +
                       static_cast<int64_t>(c.newDefinitionRecords) * sizeof(FieldDef) +
                       kFreeSpaceReserve;
  // The output file has not been created yet, so only the input is closed.
  if (platform::freeDiskSpace() < need) {
    platform::closeFile(in);
    restoreAfterFullDisk(slot);
    ok = false;
    return;
  }

  if (platform::createTemporary(out) != kIoOk) abandonPass(in, out);
  if (c.oldLength > 0) {
    // A block holds whole records sized by the longer layout, and at least one. With old 100 and
    // new 120 bytes this gives 32768 / 120 = 273 records.
    const int perBlock = std::max(1, kBlockBytes / std::max(c.oldLength, c.newLength));
    std::vector<uint8_t> inBuf(static_cast<size_t>(perBlock) * c.oldLength);
    // The output buffer is kept non-empty when every byte is dropped.
    std::vector<uint8_t> outBuf(static_cast<size_t>(perBlock) * std::max(c.newLength, 1));
    // A ragged end is rounded up in stored. For example, 2550 bytes at 100 per record gives 26
    // records, left = 2600, got = 2550, and 2550 % 100 ≠ 0 abandons the pass.
    for (int64_t left = stored * c.oldLength; left > 0;) {
      const int want = static_cast<int>(std::min<int64_t>(left, std::ssize(inBuf)));
      int got = 0;
      if (platform::readSomeRecords(in, inBuf.data(), want, got) != kIoOk) abandonPass(in, out);
      // A read of zero bytes means end of file.
      if (got == 0) break;
      left -= got;
      // A last record cut short by a damaged file is a read failure.
      if (got % c.oldLength != 0) abandonPass(in, out);
      const int n = got / c.oldLength;
      convertRecords(c, inBuf.data(), outBuf.data(), n);
      // When newLength is 0 there is nothing to write.
      if (c.newLength > 0 && platform::writeRecords(out, outBuf.data(), n * c.newLength) != kIoOk)
        abandonPass(in, out);
      if (got < want) break;
    }
  }
  if (platform::closeFile(in) != kIoOk) abandonPass(in, out);
  if (platform::closeFile(out) != kIoOk) abandonPass(in, out);
  // fileN.dat is replaced only when the change set is committed.
  changes.replaceWithFile(in.name, out.name);
  w.db[slot].recordLength = computeRecordLength(slot);
}

void runPass(FileSlot slot, const Conversion& c, bool& ok, store::ChangeSet* changes) {
  if (changes) {
    stagePass(slot, c, ok, *changes);
    return;
  }
  // The private change set is committed only after a successful pass; on failure it is simply
  // dropped.
  store::ChangeSet own(store::journalFileName(slot));
  stagePass(slot, c, ok, own);
  if (ok) commitOrExit(slot, own);
}

bool validField(FileSlot slot, int k) {
  return k >= 1 && k <= fieldCountOf(slot);
}

}  // namespace

void appendFieldsToData(FileSlot slot, bool& ok, store::ChangeSet* changes) {
  const int saved = std::clamp(ws().savedFieldCount, 0, kMaxFields);
  const int n = fieldCountOf(slot);
  Conversion c;
  // The old fields are copied unchanged and the zero bytes for fields above savedFieldCount go at
  // the end of every record.
  c.add(StepKind::Copy, fieldBytes(slot, 1, saved));
  c.add(StepKind::Zero, fieldBytes(slot, saved + 1, n));
  c.newDefinitionRecords = n + 1;
  runPass(slot, c, ok, changes);
}

void insertFieldInData(FileSlot slot, int k, const FieldDef& field, bool& ok,
                       store::ChangeSet* changes) {
  const int n = fieldCountOf(slot);
  // A full layout is refused here because the insert adds one field.
  if (!validField(slot, k) || n >= kMaxFields || field.width < 1 || field.width > 255) {
    ok = false;
    return;
  }
  Conversion c;
  c.add(StepKind::Copy, fieldBytes(slot, 1, k - 1));
  // The zero-filled new field is placed just before the bytes of field k. Definition records are n
  // + 1 fields plus the title record, which is n + 2.
  c.add(StepKind::Zero, field.width + 1);
  c.add(StepKind::Copy, fieldBytes(slot, k, n));
  c.newDefinitionRecords = n + 2;
  runPass(slot, c, ok, changes);
}

void deleteFieldsFromData(FileSlot slot, int k, int last, bool& ok, store::ChangeSet* changes) {
  const int n = fieldCountOf(slot);
  if (!validField(slot, k) || !validField(slot, last) || last < k) {
    ok = false;
    return;
  }
  Conversion c;
  c.add(StepKind::Copy, fieldBytes(slot, 1, k - 1));
  c.add(StepKind::Drop, fieldBytes(slot, k, last));
  c.add(StepKind::Copy, fieldBytes(slot, last + 1, n));
  // For example, n = 5, k = 2 and last = 3 leave 3 fields plus the title record, which is 4.
  c.newDefinitionRecords = n + 1 - (last - k + 1);
  runPass(slot, c, ok, changes);
}

void lengthenFieldInData(FileSlot slot, int k, int newWidth, bool& ok, store::ChangeSet* changes) {
  const int n = fieldCountOf(slot);
  if (!validField(slot, k) || newWidth <= ws().db[slot].fieldDefs[k].width || newWidth > 255) {
    ok = false;
    return;
  }
  Conversion c;
  // Field k is copied whole, including its length byte, and the extra zeros follow it. So widening
  // 10 to 15 keeps the value and adds 5 zero bytes.
  c.add(StepKind::Copy, fieldBytes(slot, 1, k));
  c.add(StepKind::Zero, newWidth - ws().db[slot].fieldDefs[k].width);
  c.add(StepKind::Copy, fieldBytes(slot, k + 1, n));
  c.newDefinitionRecords = n + 1;
  runPass(slot, c, ok, changes);
}

void shortenFieldInData(FileSlot slot, int k, int newWidth, bool& ok, store::ChangeSet* changes) {
  const int n = fieldCountOf(slot);
  if (!validField(slot, k) || newWidth < 1 || newWidth >= ws().db[slot].fieldDefs[k].width) {
    ok = false;
    return;
  }
  Conversion c;
  c.add(StepKind::Copy, fieldBytes(slot, 1, k - 1));
  // The length byte and the first newWidth characters are kept, and the remaining oldWidth −
  // newWidth characters are dropped.
  c.add(StepKind::Cut, newWidth + 1);
  c.add(StepKind::Drop, ws().db[slot].fieldDefs[k].width - newWidth);
  c.add(StepKind::Copy, fieldBytes(slot, k + 1, n));
  c.newDefinitionRecords = n + 1;
  runPass(slot, c, ok, changes);
}

bool saveDefinition(FileSlot slot, store::ChangeSet* changes) {
  // Only the reserve is checked here, not the size of the definition.
  if (platform::freeDiskSpace() < kFreeSpaceReserve) {
    restoreAfterFullDisk(slot);
    return false;
  }
  const auto* records = reinterpret_cast<const char*>(ws().db[slot].fieldDefs.data());
  // This takes the in-memory bytes of records 0..fieldCount, with the title record first.
  std::string bytes(records, static_cast<size_t>(fieldCountOf(slot) + 1) * sizeof(FieldDef));
  if (changes) {
    changes->replaceWithBytes(definitionFileName(slot), std::move(bytes));
    return true;
  }
  store::ChangeSet own(store::journalFileName(slot));
  own.replaceWithBytes(definitionFileName(slot), std::move(bytes));
  commitOrExit(slot, own);
  return true;
}

void reloadDefinition(FileSlot slot) {
  Workspace& w = ws();
  platform::RecordFile f;
  platform::bindFile(f, definitionFileName(slot), sizeof(FieldDef));
  if (platform::openForReading(f) != kIoOk) ioErrorExit();
  std::array<FieldDef, kDefinitionRecords> records{};
  int read = 0;
  if (platform::readSomeRecords(f, records.data(), kDefinitionRecords, read) != kIoOk) {
    platform::closeFile(f);
    ioErrorExit();
  }
  if (platform::closeFile(f) != kIoOk) ioErrorExit();
  std::copy_n(records.begin(), read, w.db[slot].fieldDefs.begin());
  // The first record is the title, so read − 1 records are fields. An empty file gives 0 fields,
  // and entries past read keep their earlier contents.
  w.db[slot].fieldCount = static_cast<int16_t>(read > 0 ? read - 1 : 0);
  // The same repairs as at start-up: no width beyond 255, exactMatch 0 or 1.
  for (int i = 1; i <= w.db[slot].fieldCount; ++i) {
    FieldDef& d = w.db[slot].fieldDefs[i];
    d.width = std::min<uint16_t>(d.width, 255);
    if (d.exactMatch > 1) d.exactMatch = 0;
  }
}

}  // namespace filora
