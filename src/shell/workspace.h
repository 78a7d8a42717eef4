// The one workspace of the four databases: definitions, indexes, the record
// being worked on, the list being shown, colours and remembered menu places.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/files.h"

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

using RecordIndex = std::array<uint16_t, kMaxRecords + 1>;  // [1..1000] used
using ScreenSave = std::array<uint8_t, 4000>;

struct Workspace {
  // Per slot.
  std::array<std::array<FieldDef, kDefinitionRecords>, kSlots> fieldDefs{};
  std::array<int16_t, kSlots> fieldCount{};
  std::array<std::string, kSlots> fileTitle{};
  std::array<int16_t, kSlots> recordCount{};
  std::array<uint16_t, kSlots> recordLength{};
  std::array<RecordIndex, kSlots> recordIndex{};
  std::array<std::array<std::string, kDefinitionRecords + 1>, kSlots> fieldValues{};  // [1..24]

  // Global.
  int currentSlot = 0;
  RecordIndex displayList{};
  int displayCount = 0;
  RecordIndex savedDisplayList{};
  CommentPage commentBuffer{};
  ScreenSave screenSave{};
  uint8_t labelColor = 14;
  uint8_t backColor = 0;
  uint8_t textColor = 15;
  uint8_t lineColor = 11;
  uint8_t splashLargeBoxColor = 10;
  uint8_t splashSmallBoxColor = 13;
  uint8_t insertMode = 1;
  int lastIoError = 0;
  std::array<uint8_t, 11> searchFields{};  // [1..10]
  int searchFieldCount = 0;
  std::array<std::string, 26> searchTerms{};  // by letter, 'b'..'z' used
  char lastTermLetter = 0;
  std::array<uint8_t, kDefinitionRecords + 1> menuFieldNumbers{};
  int menuFieldCount = 0;
  int lastFileChoice = 1;
  int lastMainChoice = 1;
  int lastSearchChoice = 1;
  int savedFieldCount = 0;  // fieldCount when Add Field started
  platform::RecordFile dataFile;
  platform::RecordFile commentFile;
  platform::RecordFile indexFile;
};

// The workspace of the running program.
Workspace& ws();
// Back to the state before start-up (tests run the program many times).
void resetWorkspace();

// File names of a slot.
std::string definitionFileName(FileSlot slot);
std::string dataFileName(FileSlot slot);
std::string indexFileName(FileSlot slot);
std::string commentFileName(FileSlot slot);
inline constexpr const char* kColorFileName = "file10.dat";

// Sum of (width + 1) over fields 1..fieldCount; 0 when not defined.
uint16_t computeRecordLength(FileSlot slot);
// Rewrites record i of the slot's definition file in place.
void writeDefinitionRecord(FileSlot slot, int i);

}  // namespace filora
