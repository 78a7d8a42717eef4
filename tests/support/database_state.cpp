/*
 * Rebuilds, from the files in the current directory, what each of the four database slots would
 * load as, then checks or describes the result. readDatabaseState reads each slot in turn and then
 * the colour file. readSlot reads the definition file and decodes the index as 16-bit record
 * numbers, low byte first. It works out the fixed record length from the definitions, then cuts
 * each indexed record into field texts and its comment page into line texts. A structural problem
 * stops the read and puts a message in problem.
 */
#include "support/database_state.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "model/slot_files.h"
#include "model/workspace.h"
#include "store/key_order.h"

namespace filora::test {
namespace {

// The whole file in one read ("" when it is missing).
std::string wholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<FieldDef> definitionRecords(const std::string& bytes) {
  // At most kDefinitionRecords records are copied, and any later records are ignored; readSlot has
  // already rejected a file that ends in a cut record.
  std::vector<FieldDef> defs(std::min<size_t>(bytes.size() / sizeof(FieldDef), kDefinitionRecords));
  if (!defs.empty()) std::memcpy(defs.data(), bytes.data(), defs.size() * sizeof(FieldDef));
  return defs;
}

std::string pageTexts(const std::string& page) {
  std::string texts;
  // Each of the 2 * kCommentLines lines is a length byte followed by text; the length is capped at
  // kCommentLineBytes - 1, so it never reads into the next line.
  for (int line = 0; line < 2 * kCommentLines; ++line) {
    const size_t at = static_cast<size_t>(line) * kCommentLineBytes;
    const size_t length = std::min<size_t>(static_cast<uint8_t>(page[at]), kCommentLineBytes - 1);
    texts += page.substr(at + 1, length) + "\n";
  }
  return texts;
}

bool readSlot(FileSlot slot, SlotState& s, std::string& problem) {
  s.definition = wholeFile(definitionFileName(slot));
  if (s.definition.size() % sizeof(FieldDef) != 0) {
    problem = definitionFileName(slot) + " ends in a cut record";
    return false;
  }
  const std::vector<FieldDef> defs = definitionRecords(s.definition);
  if (defs.size() < 2) return true;  // not defined: start-up empties the rest
  const std::string idx = wholeFile(indexFileName(slot));
  // Two bytes per entry, low byte first: bytes 0x05 0x01 give record 261. A trailing odd byte is
  // dropped, and entries past kMaxRecords are ignored.
  for (size_t i = 0; i + 1 < idx.size() && s.index.size() < kMaxRecords; i += 2)
    s.index.push_back(static_cast<uint16_t>(static_cast<uint8_t>(idx[i]) |
                                            static_cast<uint8_t>(idx[i + 1]) << 8));
  size_t recordLength = 0;
  // Definition 0 is skipped; each field takes its width, capped at 255, plus one length byte.
  // Widths 10 and 20 give 11 + 21 = 32 bytes per record.
  for (size_t i = 1; i < defs.size(); ++i)
    recordLength += std::min<uint16_t>(defs[i].width, 255) + 1u;
  const std::string data = wholeFile(dataFileName(slot));
  const std::string comments = wholeFile(commentFileName(slot));
  for (uint16_t r : s.index) {
    // Record numbers start at 1, so with 32-byte records record 3 starts at byte 64.
    const size_t at = (r - 1u) * recordLength;
    // Record 0, numbers past kMaxRecords and records that run past the end of the data file all
    // fail the read.
    if (r < 1 || r > kMaxRecords || at + recordLength > data.size()) {
      problem = indexFileName(slot) + " names record " + std::to_string(r) + " beyond the data";
      return false;
    }
    std::vector<std::string> fields;
    size_t f = at;
    for (size_t i = 1; i < defs.size(); ++i) {
      const size_t width = std::min<uint16_t>(defs[i].width, 255);
      // The stored length byte is capped at the field width, so a large byte cannot pull text from
      // the next field.
      const size_t length = std::min<size_t>(static_cast<uint8_t>(data[f]), width);
      fields.push_back(data.substr(f + 1, length));
      f += width + 1;
    }
    s.records.push_back(std::move(fields));
    const size_t page = (r - 1u) * sizeof(CommentPage);
    // A record with no whole comment page gets the marker text instead of failing the read.
    s.comments.push_back(page + sizeof(CommentPage) <= comments.size()
                             ? pageTexts(comments.substr(page, sizeof(CommentPage)))
                             : "<no page>");
  }
  return true;
}

}  // namespace

std::optional<DatabaseState> readDatabaseState(std::string& problem) {
  DatabaseState state;
  for (FileSlot slot = 0; slot < kSlots; ++slot)
    if (!readSlot(slot, state.slots[slot], problem)) return std::nullopt;
  state.colors = wholeFile(kColorFileName);
  return state;
}

bool indexesInKeyOrder(const DatabaseState& state, std::string& problem) {
  for (FileSlot slot = 0; slot < kSlots; ++slot) {
    const SlotState& s = state.slots[slot];
    for (size_t p = 1; p < s.records.size(); ++p) {
      // Only neighbouring pairs are compared, by the sort key of their first field; a record with
      // no fields is passed over.
      if (s.records[p].empty() || s.records[p - 1].empty()) continue;
      if (keyGoesBefore(makeSortKey(s.records[p][0]), makeSortKey(s.records[p - 1][0]))) {
        problem = "slot " + std::to_string(slot + 1) + ": \"" + s.records[p][0] +
                  "\" stands after \"" + s.records[p - 1][0] + "\"";
        return false;
      }
    }
  }
  return true;
}

std::string describe(const DatabaseState& state) {
  std::string out;
  for (FileSlot slot = 0; slot < kSlots; ++slot) {
    const SlotState& s = state.slots[slot];
    // The definition count comes from the file size, so it matches what readSlot was given.
    out += "slot " + std::to_string(slot + 1) + ": " +
           std::to_string(s.definition.size() / sizeof(FieldDef)) + " definition records, " +
           std::to_string(s.index.size()) + " records";
    if (!s.records.empty() && !s.records[0].empty()) out += ", first \"" + s.records[0][0] + "\"";
    out += "\n";
  }
  return out + "colours \"" + state.colors + "\"\n";
}

}  // namespace filora::test
