// What the files of the four databases and the colour file hold, by value:
// the definition records, the index entries, every indexed record's field
// texts and its comment page. Two directories that compare equal here load
// as the same databases, whatever dead bytes they differ in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace filora::test {

struct SlotState {
  std::string definition;  // whole 264-byte records
  std::vector<uint16_t> index;
  std::vector<std::vector<std::string>> records;  // per index entry, field texts
  std::vector<std::string> comments;              // per index entry, the lines' texts
  bool operator==(const SlotState&) const = default;
};

struct DatabaseState {
  std::array<SlotState, 4> slots;
  std::string colors;
  bool operator==(const DatabaseState&) const = default;
};

// Reads the current directory; nullopt with a reason when the files do not
// load (an index entry beyond the data file, a cut definition record, ...).
std::optional<DatabaseState> readDatabaseState(std::string& problem);
// True when every slot's index stands in key order.
bool indexesInKeyOrder(const DatabaseState& state, std::string& problem);
// A short description for failure messages.
std::string describe(const DatabaseState& state);

}  // namespace filora::test
