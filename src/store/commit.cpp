#include "store/commit.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/dir_lock.h"
#include "platform/files.h"
#include "platform/program_exit.h"

namespace filora::store {
namespace {

using platform::kIoNotFound;
using platform::kIoOk;
using platform::Presence;
using platform::RecordFile;

struct Failure {
  int code = kIoOk;
  std::string file;
  bool writing = false;
};

// Runs one operation of the seam and remembers the first failure.
bool ok(Failure& f, int code, const std::string& file, bool writing = false) {
  if (code == kIoOk) return true;
  if (f.code == kIoOk) f = {code, file, writing};
  return false;
}

// A failure of our own making (a rule broken, a name that cannot be told),
// with its reason noted as the system's reasons are.
bool refuse(Failure& f, const std::string& file, const std::string& reason) {
  platform::noteFailure(file, reason);
  return ok(f, platform::kIoAccessDenied, file);
}

// Is something under the name? Unknown is a failure.
bool present(Failure& f, const std::string& name, bool& there) {
  std::string reason;
  const Presence p = platform::probeName(name, reason);
  there = p == Presence::kPresent;
  return p != Presence::kUnknown || ok(f, platform::kIoReadError, name);
}

// Is a regular file (not a symlink) under the name? A name whose presence
// cannot be told is a failure.
bool regularFile(Failure& f, const std::string& name) {
  std::string reason;
  bool regular = false;
  const Presence p = platform::probeName(name, reason, &regular);
  if (p == Presence::kUnknown) ok(f, platform::kIoReadError, name);
  return p == Presence::kPresent && regular;
}

// The files a change works on, opened and checked before any of them is
// changed: the replacement files as regular files of their own, the files
// written in place as regular files (created only when they are missing).
struct Prepared {
  std::map<std::string, RecordFile> temporaries;  // by temporary name; absent: renamed already
  std::map<std::string, RecordFile> targets;      // files written in place that exist
  ~Prepared() {
    for (auto* files : {&temporaries, &targets})
      for (auto& [name, file] : *files)
        if (file.fd >= 0) platform::closeFile(file);
  }
};

bool prepare(const std::vector<Edit>& edits, Prepared& p, Failure& f) {
  for (const Edit& e : edits) {
    const std::string& name = e.kind == EditKind::Rename ? e.bytes : e.target;
    auto& files = e.kind == EditKind::Rename ? p.temporaries : p.targets;
    if (files.count(name)) continue;
    bool there = false;
    if (!present(f, name, there)) return false;
    if (!there) continue;
    RecordFile& file = files[name];
    platform::bindFile(file, name, 1);
    const int code =
        e.kind == EditKind::Rename ? platform::openChecked(file) : platform::openExisting(file);
    if (!ok(f, code, name)) return false;
  }
  return true;
}

// Applies prepared edits, then syncs the changed files and, after renames
// or files made, the directory. Applying them again changes nothing more: a
// rename whose temporary file is gone was done already, and no file is both
// written in place and replaced.
Failure applyEdits(const std::vector<Edit>& edits, Prepared& p) {
  Failure f;
  bool directoryChanged = false;
  auto fileFor = [&](const std::string& name) -> RecordFile* {
    RecordFile& file = p.targets[name];
    if (file.fd >= 0) return &file;
    platform::bindFile(file, name, 1);
    if (!ok(f, platform::createFile(file), name)) return nullptr;
    directoryChanged = true;
    return &file;
  };
  for (const Edit& e : edits) {
    if (e.kind == EditKind::Rename) {
      auto it = p.temporaries.find(e.bytes);
      if (it == p.temporaries.end() || it->second.fd < 0) continue;
      RecordFile& temporary = it->second;
      // The rename goes by name: it must move the very file that was checked.
      if (!ok(f, platform::renameFile(e.bytes, e.target), e.target)) break;
      directoryChanged = true;
      if (!platform::namesOpenFile(temporary, e.target) &&
          refuse(f, e.target, "changed while it was being installed"))
        break;
      if (!ok(f, platform::closeFile(temporary), e.bytes)) break;
      continue;
    }
    RecordFile* file = fileFor(e.target);
    if (!file) break;
    if (e.kind == EditKind::Truncate) {
      if (!ok(f, platform::truncateFile(*file, e.offset), e.target, true)) break;
    } else if (!ok(f, platform::seekRecord(*file, e.offset), e.target) ||
               !ok(f,
                   platform::writeRecords(*file, e.bytes.data(), static_cast<int>(e.bytes.size())),
                   e.target, true)) {
      break;
    }
  }
  if (f.code == kIoOk)
    for (auto& [name, file] : p.targets)
      if (file.fd >= 0 && !ok(f, platform::syncFile(file), name)) break;
  for (auto& [name, file] : p.targets)
    if (file.fd >= 0) ok(f, platform::closeFile(file), name);
  if (f.code == kIoOk && directoryChanged) ok(f, platform::syncDirectory(), ".");
  return f;
}

// Erases the journal after its edits are applied and durable, and makes the
// erasure durable too: an old journal must never come back after the
// command has ended.
Failure finishJournal(const std::string& journal) {
  Failure f;
  if (ok(f, platform::eraseFile(journal), journal)) ok(f, platform::syncDirectory(), ".");
  return f;
}

CommitResult resultOf(const Failure& f) {
  return {f.code, f.file, f.writing};
}

void eraseIfPresent(const std::string& name) {
  std::string reason;
  if (platform::probeName(name, reason) == Presence::kPresent) platform::eraseFile(name);
}

// Syncs a replacement file, checked to be a regular file of its own.
int syncChecked(const std::string& name) {
  RecordFile file;
  platform::bindFile(file, name, 1);
  int code = platform::openChecked(file);
  if (code == kIoOk) code = platform::syncFile(file);
  const int closed = platform::closeFile(file);
  return code != kIoOk ? code : closed;
}

// Writes a file of its own under the temporary name (or takes the one the
// caller wrote, checked to be a regular file of its own) and renames it over
// the target: the whole change is the rename.
CommitResult replaceAtomically(const std::string& target, const std::string& temporary,
                               const std::string* bytes) {
  Failure f;
  RecordFile file;
  platform::bindFile(file, temporary, 1);
  if (bytes) {
    if (ok(f, platform::createTemporary(file), temporary) &&
        ok(f, platform::writeRecords(file, bytes->data(), static_cast<int>(bytes->size())),
           temporary, true) &&
        ok(f, platform::syncFile(file), temporary))
      ok(f, platform::closeFile(file), temporary);
  } else if (ok(f, platform::openChecked(file), temporary)) {
    ok(f, platform::syncFile(file), temporary);
  }
  if (f.code == kIoOk && ok(f, platform::renameFile(temporary, target), target)) {
    // The rename goes by name: it must have moved the very file checked.
    if (file.fd >= 0 && !platform::namesOpenFile(file, target))
      refuse(f, target, "changed while it was being installed");
    else
      ok(f, platform::syncDirectory(), ".");
  }
  if (file.fd >= 0) platform::closeFile(file);
  return resultOf(f);
}

// The single replacement a change set consists of, if that is all it does.
bool singleReplacement(const ChangeSet& c, const std::string*& bytes) {
  const auto& e = c.edits;
  if (e.size() == 1 && e[0].kind == EditKind::Rename) {
    bytes = nullptr;
    return true;
  }
  if (e.size() == 2 && e[0].kind == EditKind::Write && e[0].offset == 0 &&
      e[1].kind == EditKind::Truncate && e[1].target == e[0].target &&
      e[1].offset == static_cast<int64_t>(e[0].bytes.size())) {
    bytes = &e[0].bytes;
    return true;
  }
  return false;
}

// Reads a whole journal, a regular file of its own of bounded size.
bool readJournal(const std::string& name, std::string& bytes, Failure& f) {
  RecordFile file;
  platform::bindFile(file, name, 1);
  if (!ok(f, platform::openChecked(file), name)) return false;
  int64_t size = 0;
  bool read = ok(f, platform::fileSizeRecords(file, size), name);
  if (read && size > kMaxJournalBytes) read = refuse(f, name, "larger than 16 MiB");
  if (read) {
    bytes.assign(static_cast<size_t>(size), '\0');
    read = ok(f, platform::readRecords(file, bytes.data(), static_cast<int>(size)), name);
  }
  return ok(f, platform::closeFile(file), name) && read;
}

RecoveryResult stopped(const std::string& journal, const Failure& f) {
  std::string note = platform::failureNote();
  if (note.empty()) note = f.file + ": cannot be used";
  return {false, journal, note};
}

// Finishes or undoes one journal that is there; nothing is changed unless
// every check passed.
RecoveryResult recoverJournal(const std::string& journal) {
  platform::clearFailureNote();
  Failure f;
  std::string bytes;
  if (!readJournal(journal, bytes, f)) return stopped(journal, f);
  std::vector<Edit> edits;
  if (!decodeJournal(bytes, edits)) {
    // Never committed: the files were not touched.
    if (!ok(f, platform::eraseFile(journal), journal)) return stopped(journal, f);
    return {};
  }
  const std::string rule = brokenRule(journal, edits);
  if (!rule.empty()) {
    refuse(f, journal, rule);
    return stopped(journal, f);
  }
  Prepared p;
  if (!prepare(edits, p, f)) return stopped(journal, f);
  f = applyEdits(edits, p);
  if (f.code == kIoOk) f = finishJournal(journal);
  if (f.code != kIoOk) return stopped(journal, f);
  return {};
}

}  // namespace

ChangeSet::ChangeSet(std::string journalName) : journal(std::move(journalName)) {}

ChangeSet::~ChangeSet() {
  if (committed) return;
  for (const Edit& e : edits)
    if (e.kind == Kind::Rename) eraseIfPresent(e.bytes);
}

void ChangeSet::replaceWithFile(const std::string& target, const std::string& temporary) {
  edits.push_back({Kind::Rename, target, 0, temporary});
}

void ChangeSet::replaceWithBytes(const std::string& target, std::string bytes) {
  const auto size = static_cast<int64_t>(bytes.size());
  edits.push_back({Kind::Write, target, 0, std::move(bytes)});
  edits.push_back({Kind::Truncate, target, size, {}});
}

void ChangeSet::writeAt(const std::string& target, int64_t offset, std::string bytes) {
  edits.push_back({Kind::Write, target, offset, std::move(bytes)});
}

std::string ChangeSet::readableName(const std::string& target) const {
  std::string name = target;
  for (const Edit& e : edits)
    if (e.kind == Kind::Rename && e.target == target) name = e.bytes;
  return name;
}

bool ChangeSet::stagedBytes(const std::string& target, int64_t offset, int64_t n,
                            std::string& out) const {
  if (n <= 0) return false;
  out.assign(static_cast<size_t>(n), '\0');
  std::vector<bool> covered(static_cast<size_t>(n), false);
  for (const Edit& e : edits) {
    if (e.kind != Kind::Write || e.target != target) continue;
    const int64_t from = std::max(offset, e.offset);
    const int64_t to = std::min(offset + n, e.offset + static_cast<int64_t>(e.bytes.size()));
    for (int64_t i = from; i < to; ++i) {
      out[static_cast<size_t>(i - offset)] = e.bytes[static_cast<size_t>(i - e.offset)];
      covered[static_cast<size_t>(i - offset)] = true;
    }
  }
  return std::all_of(covered.begin(), covered.end(), [](bool b) { return b; });
}

CommitResult commitChanges(ChangeSet& changes) {
  if (changes.committed || changes.empty()) return {};
  // A change that breaks a rule would be refused by every later start:
  // refuse it now, before anything is written.
  const std::string rule = brokenRule(changes.journal, changes.edits);
  if (!rule.empty()) {
    platform::noteFailure(changes.journal, rule);
    return {platform::kIoAccessDenied, changes.journal, false};
  }
  const std::string* bytes = nullptr;
  if (singleReplacement(changes, bytes)) {
    const Edit& e = changes.edits[0];
    const std::string temporary = bytes ? temporaryNameFor(e.target) : e.bytes;
    CommitResult r = replaceAtomically(e.target, temporary, bytes);
    // Renamed or not, the change has taken place or never will.
    if (!r.ok()) eraseIfPresent(temporary);
    changes.committed = true;
    return r;
  }

  // Readers wait while the journal is there; a commit waits for readers.
  platform::ChangeLock lock;
  const std::string why = platform::lockChanges(lock, platform::ChangeLockMode::kWrite);
  if (!why.empty()) {
    platform::noteFailure(platform::kChangeLockName, why);
    return {platform::kIoAccessDenied, platform::kChangeLockName, false};
  }

  // Up to the commit point a failure leaves the files as they were.
  Failure f;
  for (const Edit& e : changes.edits)
    if (e.kind == EditKind::Rename && !ok(f, syncChecked(e.bytes), e.bytes)) break;
  if (f.code == kIoOk) {
    const std::string journal = encodeJournal(changes.edits);
    RecordFile file;
    platform::bindFile(file, changes.journal, 1);
    if (ok(f, platform::createTemporary(file), changes.journal) &&
        ok(f, platform::writeRecords(file, journal.data(), static_cast<int>(journal.size())),
           changes.journal, true) &&
        ok(f, platform::syncFile(file), changes.journal) &&
        ok(f, platform::closeFile(file), changes.journal))
      ok(f, platform::syncDirectory(), ".");
    if (file.fd >= 0) platform::closeFile(file);
  }
  if (f.code != kIoOk) {
    eraseIfPresent(changes.journal);
    return resultOf(f);  // the destructor erases the replacement files
  }

  // Committed: from here on a failure is finished by the next start-up.
  changes.committed = true;
  Prepared p;
  if (prepare(changes.edits, p, f)) f = applyEdits(changes.edits, p);
  if (f.code == kIoOk) f = finishJournal(changes.journal);
  return resultOf(f);
}

RecoveryResult recoverInterruptedChanges() {
  platform::ChangeLock lock;
  for (const std::string& journal : journalNames()) {
    // Only a regular file can be a journal of ours; anything else under
    // the name (a symlink, a FIFO, a directory) is passed over untouched.
    Failure f;
    if (!regularFile(f, journal)) {
      if (f.code != kIoOk) return stopped(journal, f);
      continue;
    }
    // Readers wait until the journal is finished or undone.
    if (lock.fd < 0) platform::lockChanges(lock, platform::ChangeLockMode::kWrite);
    RecoveryResult r = recoverJournal(journal);
    if (!r.ok) return r;
  }
  // Whatever temporary file is still there belongs to a change that never
  // reached its commit point. A name whose presence cannot be told stops the
  // start, as a later change must not write through what may be there.
  for (const std::string& name : temporaryNames()) {
    Failure f;
    if (regularFile(f, name) && !ok(f, platform::eraseFile(name), name)) return stopped(name, f);
    if (f.code != kIoOk) return stopped(name, f);
  }
  return {};
}

RecoveryResult checkInterruptedChange(const std::string& journal) {
  platform::clearFailureNote();
  Failure f;
  std::string bytes;
  if (!readJournal(journal, bytes, f)) return stopped(journal, f);
  std::vector<Edit> edits;
  if (!decodeJournal(bytes, edits)) return {};
  const std::string rule = brokenRule(journal, edits);
  if (!rule.empty()) {
    refuse(f, journal, rule);
    return stopped(journal, f);
  }
  for (const Edit& e : edits) {
    if (e.kind != EditKind::Rename) continue;
    bool there = false;
    if (!present(f, e.bytes, there)) return stopped(journal, f);
    RecordFile temporary;
    platform::bindFile(temporary, e.bytes, 1);
    if (there && !ok(f, platform::openChecked(temporary), e.bytes)) return stopped(journal, f);
    if (temporary.fd >= 0) platform::closeFile(temporary);
  }
  return {};
}

std::string RecoveryResult::message() const {
  return "Cannot finish " + journal;
}

std::string RecoveryResult::advice() const {
  return reason + "; " + journal + " is left as it is. To finish the change, free space or " +
         "fix permissions and start again; to keep the files as they are now, move " + journal +
         " aside";
}

std::vector<std::string> changeFileNames() {
  std::vector<std::string> names = journalNames();
  const std::vector<std::string> temporaries = temporaryNames();
  names.insert(names.end(), temporaries.begin(), temporaries.end());
  return names;
}

}  // namespace filora::store
