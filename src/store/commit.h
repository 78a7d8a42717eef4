// All-or-nothing changes to the files of a database.
//
// Every command that changes files collects its changes in a ChangeSet and
// hands it to commitChanges. After that, whatever happens (the process is
// killed, a file operation fails, the power goes), the files hold either
// everything before the change or everything after it:
//
//   1. Replacement files are written completely by the caller under a
//      temporary name; commitChanges syncs them.
//   2. The journal "fileN.jnl" is written: the new bytes of every in-place
//      write, the whole new contents of small files, the names of the
//      replacement files, and a closing commit mark with a checksum. It is
//      synced, and so is the directory: this is the commit point.
//   3. The changes are applied to the files, which are then synced (and the
//      directory, after renames).
//   4. The journal is erased.
//
// recoverInterruptedChanges, run at start-up before anything is loaded,
// applies a journal that carries its commit mark (replaying is harmless when
// part of it was applied already) and erases one that does not, together
// with any temporary file left behind; the files then hold the old state.
// It trusts nothing it finds: a journal that breaks a rule of journal.h, a
// temporary that is no regular file of its own (a symlink, a hard link, a
// FIFO), or a name whose presence cannot be told stops it before anything is
// changed, with the journal left in place.
//
// A reader beside a running program (filora-data export and check) holds
// the change lock for reading while it reads; a commit holds it for writing
// from the journal's first byte to its removal, so a reader never sees half
// a change.
//
// A change set with a single whole-file replacement and nothing else needs
// no journal: the new file is written aside, synced and renamed over the old
// one, which is one atomic step.
//
// Usage, by an interactive command or a tool without a screen:
//
//   store::ChangeSet changes(store::journalFileName(slot));
//   changes.writeAt(dataFileName(slot), offset, recordBytes);
//   changes.replaceWithBytes(indexFileName(slot), indexBytes);
//   store::CommitResult r = store::commitChanges(changes);
//   if (!r.ok()) ... r.code is the seam's result code, r.file the file it met
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/slot_files.h"
#include "store/journal.h"

namespace filora::store {

struct ChangeSet {
  explicit ChangeSet(std::string journalName);
  // A change set that is dropped without being committed erases the
  // temporary files it was given: nothing of it reaches the files.
  ~ChangeSet();
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;

  // `temporary`, written and closed by the caller, replaces `target`.
  void replaceWithFile(const std::string& target, const std::string& temporary);
  // The whole new contents of `target` (created when missing).
  void replaceWithBytes(const std::string& target, std::string bytes);
  // New bytes at `offset` of `target`; the file grows as needed and the
  // rest of it stays as it is.
  void writeAt(const std::string& target, int64_t offset, std::string bytes);
  bool empty() const { return edits.empty(); }

  // For reading what the change will make of a file before it is committed.
  // The name to read `target` from: a staged replacement file, or itself.
  std::string readableName(const std::string& target) const;
  // True when the staged bytes cover all of bytes offset..offset+n-1 of
  // `target`; `out` then holds them.
  bool stagedBytes(const std::string& target, int64_t offset, int64_t n, std::string& out) const;

  using Kind = EditKind;
  using Edit = store::Edit;
  std::string journal;
  std::vector<Edit> edits;
  bool committed = false;
};

struct CommitResult {
  int code = 0;          // the seam's result code; 0 success
  std::string file;      // the file whose operation failed
  bool writing = false;  // the failed operation wrote bytes to it
  bool ok() const { return code == 0; }
};

// Makes the change set durable and applies it. A change set that breaks a
// rule of journal.h is refused before anything is written. On failure before
// the commit point nothing has changed (temporaries and journal are erased);
// on failure after it the journal stays and the next start-up finishes the
// change.
CommitResult commitChanges(ChangeSet& changes);

// Every journal and temporary file name a change can leave behind; those
// that are there are what recoverInterruptedChanges finishes or undoes.
std::vector<std::string> changeFileNames();

struct RecoveryResult {
  bool ok = true;
  std::string journal;  // the journal that could not be finished or undone
  std::string reason;   // why: the file and the system's reason, or the rule it breaks
  // A line for a small message box: "Cannot finish file1.jnl".
  std::string message() const;
  // What the user can do, for stderr once the screen is given back.
  std::string advice() const;
};
// Finishes committed changes and undoes the others, for the four slots and
// the colour settings, in the current directory. Silent unless something
// cannot be recovered; then nothing more is changed, the journal stays, and
// the result says which and why.
RecoveryResult recoverInterruptedChanges();

// What recovery would say of a journal that is there, without changing
// anything: ok when it would be finished (or undone, if it was never
// committed), otherwise why it cannot be. For a report beside the files.
RecoveryResult checkInterruptedChange(const std::string& journal);

}  // namespace filora::store
