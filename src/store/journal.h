// The journal of a change: its edits, how they are stored in "fileN.jnl",
// and the rules every change obeys. commitChanges checks the rules before
// it writes anything; recovery checks them again before it applies a
// journal it finds, as it trusts nothing on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/slot_files.h"

namespace filora::store {

// "file1.jnl".."file4.jnl": the journal of a slot's files.
std::string journalFileName(FileSlot slot);
// The journal of the colour settings file.
inline constexpr const char* kColorJournalName = "file10.jnl";
// The temporary name a whole-file replacement of `target` is written under.
std::string temporaryNameFor(const std::string& target);
// Every journal name, and every temporary name a change can leave.
std::vector<std::string> journalNames();
std::vector<std::string> temporaryNames();

// A journal holds at most a definition, an index, a few names and the new
// records with their comment pages: up to 1000 of them when records are
// imported in one change. Anything larger is not one of ours.
inline constexpr int64_t kMaxJournalBytes = 16 << 20;

// One change to one file; a change's edits are applied in order.
enum class EditKind : uint8_t { Write = 'W', Truncate = 'T', Rename = 'R' };
struct Edit {
  EditKind kind;
  std::string target;
  int64_t offset = 0;  // Write: where; Truncate: the new length
  std::string bytes;   // Write: the bytes; Rename: the temporary name
};

// The checksum a journal carries over the bytes before its commit mark.
uint32_t journalChecksum(std::string_view bytes);
// The journal's bytes: the edits, a commit mark, their count and checksum.
std::string encodeJournal(const std::vector<Edit>& edits);
// The edits of a journal that carries its commit mark; false for one that
// was cut short or is not whole.
bool decodeJournal(std::string_view bytes, std::vector<Edit>& edits);

// The rules of a change kept under `journal`, or "" when it keeps them all:
//  - it names its own database's files only (or the colour file), and each
//    replacement comes from that file's own temporary name;
//  - every write and length stays within the largest file the formats allow
//    for that file;
//  - its journal stays within kMaxJournalBytes;
//  - no file is both written in place and replaced: replaying such a change
//    after its rename would write into the new file.
std::string brokenRule(const std::string& journal, const std::vector<Edit>& edits);

// The largest a file of ours can be: 1000 records of the longest record,
// 1000 comment pages, 24 field definitions, 1000 index entries, the colour
// file's line. 0 for a name that is not ours.
int64_t largestFileBytes(const std::string& name);

}  // namespace filora::store
