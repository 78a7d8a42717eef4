/*
 * Turns field text into sort keys and reorders a slot's record index by its first field.
 * parseWholeNumber decides whether a key is numeric, makeSortKey truncates and folds case, and
 * keyGoesBefore puts numbers before texts. buildFieldKeys reads each record's field prefix from
 * bytes staged in an uncommitted change set first, then from a read-ahead buffer of the data file,
 * and only then by a direct read, so a sort inside a change sees that change's own writes.
 * sortIndexByKey sorts the index in the workspace, then stages the index file write.
 */
#include "store/key_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "screen/primitives.h"
#include "store/record_store.h"
#include "store/store_file.h"

namespace filora {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "$" and hex digits: all 32 bits may be used (leading zeros are free), and
// the bits are read as a signed value, so "$FFFFFFFF" is -1.
bool parseHex(std::string_view digits, bool negative, int32_t& value) {
  if (digits.empty()) return false;
  uint32_t bits = 0;
  bool tooWide = false;
  for (char c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    // A value above 0x0FFFFFFF before the shift would push bits past 32; zero digits never raise
    // it, so "$00000001" still fits.
    if (bits > 0x0FFFFFFFu) tooWide = true;
    bits = (bits << 4) | static_cast<uint32_t>(d);
  }
  if (tooWide) return false;
  // Minus is applied modulo 2^32: "-$1" gives bits FFFFFFFF, which is -1, and "-$80000000" gives
  // INT32_MIN.
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

bool parseDecimal(std::string_view digits, bool negative, int32_t& value) {
  if (digits.empty()) return false;
  constexpr int64_t kPastRange = int64_t{1} << 31;  // 2147483648
  int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    // Stop growing once out of range; the digits still have to be checked.
    if (magnitude <= kPastRange) magnitude = magnitude * 10 + (c - '0');
  }
  // The magnitude can reach 2147483648 here, so "-2147483648" is accepted while "2147483648" is
  // refused.
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

}  // namespace

// Leading spaces and one sign are allowed; anything after the digits, trailing spaces included,
// fails the parse. "  -$10" gives -16.
bool parseWholeNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') return parseHex(text.substr(i + 1), negative, value);
  return parseDecimal(text.substr(i), negative, value);
}

SortKey makeSortKey(std::string_view fieldText) {
  SortKey key;
  // The number test runs on the folded, truncated text, so lowercase hex digits are read and
  // digits past kSortKeyChars are ignored.
  key.text = foldLower(fieldText.substr(0, kSortKeyChars));
  // An empty field takes kEmptyKeySentinel, which is then tested for a number like any other text.
  if (key.text.empty()) key.text = kEmptyKeySentinel;
  key.isNumber = parseWholeNumber(key.text, key.value);
  return key;
}

bool keyGoesBefore(const SortKey& a, const SortKey& b) {
  // Every number goes before every text.
  if (a.isNumber != b.isNumber) return a.isNumber;
  if (a.isNumber) return a.value < b.value;
  // Bytes compare as unsigned values; a prefix goes first.
  const size_t common = std::min(a.text.size(), b.text.size());
  const int c = common ? std::memcmp(a.text.data(), b.text.data(), common) : 0;
  if (c != 0) return c < 0;
  // When the common bytes are equal the shorter key goes first, so "ab" precedes "abc".
  return a.text.size() < b.text.size();
}

FieldSlice fieldSlice(FileSlot slot, int field) {
  const Workspace& w = ws();
  FieldSlice slice;
  // A field outside 1..definedFields gets the slice as it was default-constructed.
  if (field < 1 || field > store::definedFields(slot)) return slice;
  // Each earlier field takes its length byte plus its width: widths 10 and 20 put field 3 at
  // offset 11+21 = 32.
  for (int i = 1; i < field; ++i) slice.offset += w.db[slot].fieldDefs[i].width + 1;
  // Only the length byte and at most kSortKeyChars characters are read, because a key uses no
  // more.
  slice.bytes = std::min(w.db[slot].fieldDefs[field].width + 1, kSortKeyChars + 1);
  return slice;
}

namespace {

// Bytes a key is read from: the length byte and at most 50 characters.
int prefixBytes(const FieldSlice& slice) {
  // Even a zero-byte slice reads the length byte.
  return std::clamp(slice.bytes, 1, kSortKeyChars + 1);
}

// The text of a field prefix as stored; a stored length that claims more
// than was read counts only what was read.
std::string_view prefixText(const uint8_t* stored, int bytes) {
  // A stored length of 30 with 21 bytes read gives 20 characters.
  const int length = std::min<int>(stored[0], bytes - 1);
  return {reinterpret_cast<const char*>(stored + 1), static_cast<size_t>(length)};
}

}  // namespace

std::string readFieldPrefix(platform::RecordFile& data, FileSlot slot, int recordNumber,
                            const FieldSlice& slice) {
  std::array<uint8_t, kSortKeyChars + 1> buffer{};
  const int bytes = prefixBytes(slice);
  // The record number is checked before the seek, so recordOffset is reached only for numbers in
  // 1..kMaxRecords.
  if (recordNumber < 1 || recordNumber > kMaxRecords) store::badRecordNumber(slot, recordNumber);
  store::requireOk(platform::seekRecord(data, recordOffset(slot, recordNumber) + slice.offset));
  store::requireOk(platform::readRecords(data, buffer.data(), bytes));
  return std::string(prefixText(buffer.data(), bytes));
}

std::vector<SortKey> buildFieldKeys(FileSlot slot, std::span<const uint16_t> entries, int field,
                                    const store::ChangeSet* pending) {
  std::vector<SortKey> keys;
  keys.reserve(entries.size());
  const FieldSlice slice = fieldSlice(slot, field);
  // With a pending change set, the data comes from its staged replacement of the data file when
  // there is one.
  const std::string name = pending ? pending->readableName(dataFileName(slot)) : dataFileName(slot);
  store::ScopedRecordFile data(name, 1);
  store::requireOk(platform::openForReading(data.file));
  std::vector<uint8_t> ahead;
  // ahead holds the data file from its start and is indexed below by file offset.
  store::requireOk(readDataFileAhead(data.file, slot, static_cast<int>(entries.size()), ahead));
  std::string staged;
  for (uint16_t recordNumber : entries) {
    // Bytes staged in the change set win over the file, so keys reflect writes that are not yet
    // committed.
    if (pending && recordNumber >= 1 && recordNumber <= kMaxRecords &&
        pending->stagedBytes(name, recordOffset(slot, recordNumber) + slice.offset, slice.bytes,
                             staged)) {
      // The staged length byte is clamped to the bytes staged, as prefixText does for bytes read
      // from the file.
      const size_t length = std::min<size_t>(static_cast<uint8_t>(staged[0]), staged.size() - 1);
      keys.push_back(makeSortKey(std::string_view(staged).substr(1, length)));
      continue;
    }
    // From the file read ahead where it holds the whole prefix.
    const int64_t at = recordOffset(slot, recordNumber) + slice.offset;
    // The buffer is used only when it holds the whole prefix; otherwise the record is read from
    // the file.
    if (recordNumber >= 1 && recordNumber <= kMaxRecords &&
        at + prefixBytes(slice) <= static_cast<int64_t>(ahead.size())) {
      keys.push_back(makeSortKey(prefixText(&ahead[static_cast<size_t>(at)], prefixBytes(slice))));
      continue;
    }
    keys.push_back(makeSortKey(readFieldPrefix(data.file, slot, recordNumber, slice)));
  }
  store::requireOk(platform::closeFile(data.file));
  return keys;
}

void sortEntriesByKey(std::span<uint16_t> entries, std::vector<SortKey> keys) {
  // Entries beyond the number of keys keep their place.
  const size_t n = std::min(entries.size(), keys.size());
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable: entries with equal keys keep their relative order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keyGoesBefore(keys[a], keys[b]); });
  std::vector<uint16_t> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = entries[order[i]];
  std::copy(sorted.begin(), sorted.end(), entries.begin());
}

std::vector<SortKey> buildKeyList(FileSlot slot, const store::ChangeSet* pending) {
  // recordIndex counts from 1, and the index is ordered by field 1.
  const std::span<const uint16_t> entries(&ws().db[slot].recordIndex[1],
                                          static_cast<size_t>(store::indexedCount(slot)));
  return buildFieldKeys(slot, entries, 1, pending);
}

void sortIndexByKey(FileSlot slot, uint8_t& recordsChanged) {
  store::ChangeSet changes(store::journalFileName(slot));
  // This overload stages the change in its own change set and commits it at once.
  sortIndexByKey(slot, recordsChanged, changes);
  commitOrExit(slot, changes);
}

void sortIndexByKey(FileSlot slot, uint8_t& recordsChanged, store::ChangeSet& changes) {
  const int count = store::indexedCount(slot);
  // With fewer than two entries nothing moves and recordsChanged is left as it was, yet the index
  // file is still written.
  if (count >= 2) {
    recordsChanged = 1;
    // All keys are read before any entry moves, so a read failure leaves the
    // index as it was.
    std::vector<SortKey> keys = buildKeyList(slot, &changes);
    // keys is moved in and matches the entries one for one, in the same order.
    sortEntriesByKey({&ws().db[slot].recordIndex[1], static_cast<size_t>(count)}, std::move(keys));
  }
  writeIndexFile(slot, changes);
}

}  // namespace filora
