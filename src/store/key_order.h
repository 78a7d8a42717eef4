// Key order of the index: whole numbers first, by value; then texts, folded
// to lower case, in byte order. Shared with the sort by field and with the
// number alignment of the record list and the reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/workspace.h"
#include "store/commit.h"

namespace filora {

constexpr int kSortKeyChars = 50;
// The key of an empty field: sorts behind every text that starts below '~'.
inline constexpr std::string_view kEmptyKeySentinel = "~~~~~~~~~~~~~~~~~~~~~~~!!~!a3";

// One entry's key: the folded text of up to 50 characters, and whether it is
// a whole number (with its value), decided once when the key is made.
struct SortKey {
  std::string text;
  bool isNumber = false;
  int32_t value = 0;
};

// The whole-number test: optional leading blanks, an optional sign, then
// decimal digits (signed 32-bit range) or "$" and hex digits (32 bits,
// taken as signed), and nothing after them.
bool parseWholeNumber(std::string_view text, int32_t& value);

// The key of a field's text as stored.
SortKey makeSortKey(std::string_view fieldText);
// True when a goes strictly before b; equal keys keep their order.
bool keyGoesBefore(const SortKey& a, const SortKey& b);

// Where field `field` starts inside a stored record, and how much of it a
// list or a key reads: the length byte and at most 50 characters. A field
// outside the definition reads as one byte (empty).
struct FieldSlice {
  int64_t offset = 0;
  int bytes = 1;
};
FieldSlice fieldSlice(FileSlot slot, int field);
// The start of one field of record `recordNumber` from the open data file;
// a stored length that claims more than was read counts only what was read.
// Any failure, a record beyond the end of the file included, ends in
// ioErrorExit.
std::string readFieldPrefix(platform::RecordFile& data, FileSlot slot, int recordNumber,
                            const FieldSlice& slice);

// Keys of field `field` (1-based) of the records entries[0..n-1] of the slot's
// data file, read with one seek each and at most 51 bytes. File failures,
// a record beyond the end of the data file included, end in ioErrorExit.
// With pending changes the keys are those the data will have once they are
// committed.
std::vector<SortKey> buildFieldKeys(FileSlot slot, std::span<const uint16_t> entries, int field,
                                    const store::ChangeSet* pending = nullptr);
// Reorders entries by keys (moved together), stably.
void sortEntriesByKey(std::span<uint16_t> entries, std::vector<SortKey> keys);

// Keys of field 1 for index positions 1..recordCount; element p - 1 is the
// key of position p.
std::vector<SortKey> buildKeyList(FileSlot slot, const store::ChangeSet* pending = nullptr);
// Puts the slot's index in key order and rewrites the index file. With fewer
// than 2 records only the file is rewritten and the flag is left alone.
void sortIndexByKey(FileSlot slot, uint8_t& recordsChanged);
// The same over the data as `changes` will leave it; the new index file
// joins `changes`.
void sortIndexByKey(FileSlot slot, uint8_t& recordsChanged, store::ChangeSet& changes);

}  // namespace filora
