// The one workspace of the four databases: definitions, indexes, the record
// being worked on, the list being shown, colours and remembered menu places.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/formats.h"
#include "model/slot_files.h"
#include "platform/files.h"

namespace filora {

using ScreenSave = std::array<uint8_t, 4000>;

// What belongs to one database: its definition, its index and the record on
// its form.
struct Database {
  std::array<FieldDef, kDefinitionRecords> fieldDefs{};
  int16_t fieldCount = 0;
  std::string fileTitle;
  int16_t recordCount = 0;
  uint16_t recordLength = 0;
  RecordIndex recordIndex{};
  std::array<std::string, kDefinitionRecords + 1> fieldValues{};  // [1..24]
};

struct Workspace {
  std::array<Database, kSlots> db{};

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

// Sum of (width + 1) over fields 1..fieldCount; 0 when not defined.
uint16_t computeRecordLength(FileSlot slot);

// After the first `recordsRead` records of the slot's definition file were
// read into fieldDefs: fieldCount, widths cut to what a field can hold (a
// larger one only comes from a damaged file), recordLength and fileTitle.
// Every program that loads a definition takes it the same way.
void adoptDefinition(FileSlot slot, int recordsRead);

}  // namespace filora
