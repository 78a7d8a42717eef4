/*
 * Names the journal and temporary files, turns a change's edits into journal bytes and back, and
 * checks a change against the rules. encodeJournal writes a magic text, then each edit as kind,
 * 1-byte name length, name, 8-byte offset, 4-byte count and bytes, then the commit mark, the edit
 * count and a checksum. decodeJournal reads that layout back and accepts only a journal that runs
 * whole to its trailer. brokenRule counts sizes with kEditOverhead and kTrailerBytes to match that
 * layout, so a layout change must touch all three. Numbers are little-endian throughout.
 */
#include "store/journal.h"

#include <algorithm>
#include <array>
#include <set>

namespace filora::store {
namespace {

constexpr std::string_view kMagic = "FJRNL001";
// This differs from every EditKind value, so decodeJournal tells the trailer from the next edit by
// its first byte alone.
constexpr char kCommitMark = 'C';
// A stored edit: kind, name length, name, offset, byte count, bytes.
constexpr int64_t kEditOverhead = 1 + 1 + 8 + 4;
// The commit mark, the count and the checksum.
constexpr int64_t kTrailerBytes = 1 + 4 + 4;

// Appends the low `bytes` bytes of value, least significant first: 0x0102 with 2 bytes gives 0x02
// then 0x01.
void putNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Reads little-endian numbers and texts from a journal, never past its end.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool take(size_t n, std::string_view& out) {
    // at never passes the end, so this subtraction cannot wrap, and written this way it also
    // avoids overflowing at+n.
    if (bytes.size() - at < n) return false;
    out = bytes.substr(at, n);
    at += n;
    return true;
  }
  bool number(int n, uint64_t& value) {
    std::string_view raw;
    if (!take(static_cast<size_t>(n), raw)) return false;
    value = 0;
    // Walks from the last byte down, so the first byte read ends lowest: bytes 02 01 give 0x0102.
    for (int i = n - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(raw[i]);
    return true;
  }
};

// The files a journal may name: its own database's, or the colour file.
std::vector<std::string> filesOf(const std::string& journal) {
  // An unknown journal name gets no files, so brokenRule refuses every edit that journal lists.
  for (FileSlot s = 0; s < kSlots; ++s)
    if (journal == journalFileName(s)) {
      const std::array<std::string, 4> names = slotFileNames(s);
      return {names.begin(), names.end()};
    }
  if (journal == kColorJournalName) return {kColorFileName};
  return {};
}

}  // namespace

uint32_t journalChecksum(std::string_view bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

std::string journalFileName(FileSlot slot) {
  // Slots count from 0 and names from 1: slot 0 gives file1.jnl.
  return "file" + std::to_string(slot + 1) + ".jnl";
}

std::string temporaryNameFor(const std::string& target) {
  for (FileSlot s = 0; s < kSlots; ++s)
    if (target == dataFileName(s)) return "file" + std::to_string(s + 1) + ".out";
  return target + ".new";
}

std::vector<std::string> journalNames() {
  std::vector<std::string> names;
  for (FileSlot s = 0; s < kSlots; ++s) names.push_back(journalFileName(s));
  names.push_back(kColorJournalName);
  return names;
}

std::vector<std::string> temporaryNames() {
  std::vector<std::string> names;
  for (FileSlot s = 0; s < kSlots; ++s)
    for (const std::string& target : slotFileNames(s)) names.push_back(temporaryNameFor(target));
  names.push_back(temporaryNameFor(kColorFileName));
  return names;
}

std::string encodeJournal(const std::vector<Edit>& edits) {
  std::string out(kMagic);
  for (const Edit& e : edits) {
    out.push_back(static_cast<char>(e.kind));
    putNumber(out, e.target.size(), 1);
    out += e.target;
    putNumber(out, static_cast<uint64_t>(e.offset), 8);
    putNumber(out, e.bytes.size(), 4);
    out += e.bytes;
  }
  // The checksum covers the magic and every edit but not the trailer; decodeJournal checks the
  // same span.
  const uint32_t sum = journalChecksum(out);
  out.push_back(kCommitMark);
  putNumber(out, edits.size(), 4);
  putNumber(out, sum, 4);
  return out;
}

bool decodeJournal(std::string_view bytes, std::vector<Edit>& edits) {
  Reader r{bytes};
  std::string_view magic;
  // On a false return edits may hold those read so far; only a true return makes them usable.
  edits.clear();
  if (!r.take(kMagic.size(), magic) || magic != kMagic) return false;
  for (;;) {
    std::string_view kind;
    if (!r.take(1, kind)) return false;
    // A journal cut short fails in some take before it reaches a mark, so only one written to its
    // end gets here.
    if (kind[0] == kCommitMark) {
      // body is the position of the mark itself, the span the checksum was taken over.
      const size_t body = r.at - 1;
      uint64_t count = 0, sum = 0;
      // Exactly the count and checksum must follow the mark; any byte after them makes the journal
      // invalid.
      if (!r.number(4, count) || !r.number(4, sum) || r.at != bytes.size()) return false;
      return count == edits.size() && sum == journalChecksum(bytes.substr(0, body));
    }
    const auto k = static_cast<EditKind>(kind[0]);
    // Any other kind byte means the journal is not one this code wrote.
    if (k != EditKind::Write && k != EditKind::Truncate && k != EditKind::Rename) return false;
    uint64_t nameLength = 0, offset = 0, byteCount = 0;
    std::string_view target, data;
    if (!r.number(1, nameLength) || !r.take(nameLength, target) || !r.number(8, offset) ||
        !r.number(4, byteCount) || !r.take(byteCount, data))
      return false;
    edits.push_back({k, std::string(target), static_cast<int64_t>(offset), std::string(data)});
  }
}

int64_t largestFileBytes(const std::string& name) {
  for (FileSlot s = 0; s < kSlots; ++s) {
    if (name == definitionFileName(s)) return int64_t{kDefinitionRecords} * sizeof(FieldDef);
    if (name == dataFileName(s)) return int64_t{kMaxRecords} * kMaxFields * 256;
    if (name == indexFileName(s)) return int64_t{kMaxRecords} * 2;
    if (name == commentFileName(s)) return int64_t{kMaxRecords} * sizeof(CommentPage);
  }
  if (name == kColorFileName) return 257;  // a line of 255 characters and its end
  return 0;
}

std::string brokenRule(const std::string& journal, const std::vector<Edit>& edits) {
  const std::vector<std::string> own = filesOf(journal);
  std::set<std::string> writtenInPlace, replaced;
  // Sizes are counted as encodeJournal lays them out, so an oversized change is refused before it
  // is encoded: one Write naming a 9-character file with 10 bytes adds 14+9+10 = 33 to the
  // starting 17.
  int64_t journalBytes = static_cast<int64_t>(kMagic.size()) + kTrailerBytes;
  for (const Edit& e : edits) {
    // The first broken rule in edit order is the one reported.
    if (std::find(own.begin(), own.end(), e.target) == own.end())
      return "names " + (e.target.empty() ? std::string("no file") : "another file");
    journalBytes += kEditOverhead + static_cast<int64_t>(e.target.size() + e.bytes.size());
    if (journalBytes > kMaxJournalBytes) return "larger than 16 MiB";
    const int64_t largest = largestFileBytes(e.target);
    const auto size = static_cast<int64_t>(e.bytes.size());
    switch (e.kind) {
      case EditKind::Rename:
        if (e.bytes != temporaryNameFor(e.target) || e.offset != 0)
          return "replaces " + e.target + " from another name";
        replaced.insert(e.target);
        break;
      case EditKind::Truncate:
        // A new length of exactly the largest size is allowed.
        if (!e.bytes.empty() || e.offset < 0 || e.offset > largest)
          return "makes " + e.target + " larger than its format allows";
        writtenInPlace.insert(e.target);
        break;
      case EditKind::Write:
        // The size test is written as a subtraction so it cannot overflow; offset is already known
        // to lie within 0..largest.
        if (e.offset < 0 || e.offset > largest || size > largest - e.offset)
          return "writes beyond what the format of " + e.target + " allows";
        writtenInPlace.insert(e.target);
        break;
    }
    // This is checked after each edit, so the conflict is found whichever of the two comes first.
    if (writtenInPlace.count(e.target) && replaced.count(e.target))
      return "both writes and replaces " + e.target;
  }
  return {};
}

}  // namespace filora::store
