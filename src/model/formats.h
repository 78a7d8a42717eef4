// The stored records of the file formats, byte for byte, and their limits.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace filora {

static_assert(std::endian::native == std::endian::little, "file formats are little-endian");

constexpr int kSlots = 4;
constexpr int kMaxFields = 23;
constexpr int kDefinitionRecords = kMaxFields + 1;
constexpr int kMaxRecords = 1000;
constexpr int kCommentLines = 21;
constexpr int kCommentLineBytes = 81;  // length byte and 80 characters

using FileSlot = int;  // 0..3

// One record of a definition file; record 0 is the title record.
struct FieldDef {
  uint8_t nameLength = 0;
  char nameChars[255] = {};
  uint16_t width = 0;
  uint8_t labelColumn = 0;
  uint8_t labelRow = 0;
  uint8_t valueColumn = 0;
  uint8_t valueRow = 0;
  uint8_t searchField = 0;
  uint8_t exactMatch = 0;

  std::string name() const { return std::string(nameChars, nameLength); }
  void setName(const std::string& text);
};
static_assert(sizeof(FieldDef) == 264);

// Two comment screens of 21 lines; each line a length-prefixed text of 80.
struct CommentPage {
  std::array<std::array<uint8_t, kCommentLineBytes>, 2 * kCommentLines> lines{};
};
static_assert(sizeof(CommentPage) == 3402);

// Record numbers in key order; an index file holds entries 1..recordCount.
using RecordIndex = std::array<uint16_t, kMaxRecords + 1>;  // [1..1000] used

}  // namespace filora
