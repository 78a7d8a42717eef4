#include "store/commit.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "platform/files.h"

namespace filora::store {
namespace {

using platform::kIoNotFound;
using platform::kIoOk;
using platform::RecordFile;

constexpr std::string_view kMagic = "FJRNL001";
constexpr char kCommitMark = 'C';
// A journal holds at most a definition, an index, a few names and the new
// records with their comment pages: up to 1000 of them when records are
// imported in one change. Anything much larger is not one of ours.
constexpr int64_t kMaxJournalBytes = 16 << 20;

uint32_t checksum(std::string_view bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void putNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Reads little-endian numbers and texts from a journal, never past its end.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool take(size_t n, std::string_view& out) {
    if (bytes.size() - at < n) return false;
    out = bytes.substr(at, n);
    at += n;
    return true;
  }
  bool number(int n, uint64_t& value) {
    std::string_view raw;
    if (!take(static_cast<size_t>(n), raw)) return false;
    value = 0;
    for (int i = n - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(raw[i]);
    return true;
  }
};

std::string encodeJournal(const std::vector<ChangeSet::Edit>& edits) {
  std::string out(kMagic);
  for (const ChangeSet::Edit& e : edits) {
    out.push_back(static_cast<char>(e.kind));
    putNumber(out, e.target.size(), 1);
    out += e.target;
    putNumber(out, static_cast<uint64_t>(e.offset), 8);
    putNumber(out, e.bytes.size(), 4);
    out += e.bytes;
  }
  const uint32_t sum = checksum(out);
  out.push_back(kCommitMark);
  putNumber(out, edits.size(), 4);
  putNumber(out, sum, 4);
  return out;
}

// The edits of a journal that carries its commit mark; false for a journal
// that was cut short or is not whole.
bool decodeJournal(std::string_view bytes, std::vector<ChangeSet::Edit>& edits) {
  Reader r{bytes};
  std::string_view magic;
  if (!r.take(kMagic.size(), magic) || magic != kMagic) return false;
  edits.clear();
  for (;;) {
    std::string_view kind;
    if (!r.take(1, kind)) return false;
    if (kind[0] == kCommitMark) {
      const size_t body = r.at - 1;
      uint64_t count = 0, sum = 0;
      if (!r.number(4, count) || !r.number(4, sum) || r.at != bytes.size()) return false;
      return count == edits.size() && sum == checksum(bytes.substr(0, body));
    }
    const auto k = static_cast<ChangeSet::Kind>(kind[0]);
    if (k != ChangeSet::Kind::Write && k != ChangeSet::Kind::Truncate &&
        k != ChangeSet::Kind::Rename)
      return false;
    uint64_t nameLength = 0, offset = 0, byteCount = 0;
    std::string_view target, data;
    if (!r.number(1, nameLength) || !r.take(nameLength, target) || !r.number(8, offset) ||
        !r.number(4, byteCount) || !r.take(byteCount, data))
      return false;
    edits.push_back({k, std::string(target), static_cast<int64_t>(offset), std::string(data)});
  }
}

// The files a journal may name: its own database's, or the colour file.
std::vector<std::string> filesOf(const std::string& journal) {
  for (FileSlot s = 0; s < 4; ++s)
    if (journal == journalFileName(s)) {
      const std::array<std::string, 4> names = slotFileNames(s);
      return {names.begin(), names.end()};
    }
  if (journal == kColorJournalName) return {kColorFileName};
  return {};
}

bool namesAreOwn(const std::string& journal, const std::vector<ChangeSet::Edit>& edits) {
  const std::vector<std::string> own = filesOf(journal);
  for (const ChangeSet::Edit& e : edits) {
    if (std::find(own.begin(), own.end(), e.target) == own.end()) return false;
    if (e.kind == ChangeSet::Kind::Rename && e.bytes != temporaryNameFor(e.target)) return false;
    if (e.offset < 0) return false;
  }
  return true;
}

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

// Opens a file for writing, creating it when it is missing.
int openForChange(RecordFile& file, const std::string& name) {
  platform::bindFile(file, name, 1);
  int code = platform::openExisting(file);
  if (code == kIoNotFound) code = platform::createFile(file);
  return code;
}

int syncNamed(const std::string& name) {
  RecordFile file;
  platform::bindFile(file, name, 1);
  int code = platform::openExisting(file);
  if (code == kIoOk) code = platform::syncFile(file);
  const int closed = platform::closeFile(file);
  return code != kIoOk ? code : closed;
}

// Applies the edits, then syncs the changed files and, after renames, the
// directory. Applying them again changes nothing more: a rename whose
// temporary file is gone was done already.
Failure applyEdits(const std::vector<ChangeSet::Edit>& edits) {
  Failure f;
  std::map<std::string, RecordFile> open;
  auto fileFor = [&](const std::string& name) -> RecordFile* {
    auto it = open.find(name);
    if (it != open.end()) return &it->second;
    RecordFile& file = open[name];
    return ok(f, openForChange(file, name), name) ? &file : nullptr;
  };
  auto closeAll = [&] {
    for (auto& [name, file] : open)
      if (file.fd >= 0) ok(f, platform::closeFile(file), name);
    open.clear();
  };
  bool renamed = false;
  for (const ChangeSet::Edit& e : edits) {
    if (e.kind == ChangeSet::Kind::Rename) {
      if (open.count(e.target)) {  // written first, then replaced: keep the order
        RecordFile& file = open[e.target];
        if (!ok(f, platform::syncFile(file), e.target) ||
            !ok(f, platform::closeFile(file), e.target))
          break;
        open.erase(e.target);
      }
      if (!platform::fileExists(e.bytes)) continue;
      if (!ok(f, platform::renameFile(e.bytes, e.target), e.target)) break;
      renamed = true;
      continue;
    }
    RecordFile* file = fileFor(e.target);
    if (!file) break;
    if (e.kind == ChangeSet::Kind::Truncate) {
      if (!ok(f, platform::truncateFile(*file, e.offset), e.target, true)) break;
    } else if (!ok(f, platform::seekRecord(*file, e.offset), e.target) ||
               !ok(f,
                   platform::writeRecords(*file, e.bytes.data(), static_cast<int>(e.bytes.size())),
                   e.target, true)) {
      break;
    }
  }
  if (f.code == kIoOk)
    for (auto& [name, file] : open)
      if (!ok(f, platform::syncFile(file), name)) break;
  closeAll();
  if (f.code == kIoOk && renamed) ok(f, platform::syncDirectory(), ".");
  return f;
}

// Erases the journal after its edits are applied and durable. After renames
// the erasure is made durable too, so that an old journal never comes back
// to rename a later temporary file; one without renames may come back, as
// applying it again to the same files changes nothing.
Failure finishJournal(const std::string& journal, const std::vector<ChangeSet::Edit>& edits) {
  Failure f;
  if (!ok(f, platform::eraseFile(journal), journal)) return f;
  const bool renames = std::any_of(edits.begin(), edits.end(), [](const ChangeSet::Edit& e) {
    return e.kind == ChangeSet::Kind::Rename;
  });
  if (renames) ok(f, platform::syncDirectory(), ".");
  return f;
}

CommitResult resultOf(const Failure& f) {
  return {f.code, f.file, f.writing};
}

void eraseIfPresent(const std::string& name) {
  if (platform::fileExists(name)) platform::eraseFile(name);
}

// Writes a file of its own under the temporary name and renames it over the
// target: the whole change is the rename.
CommitResult replaceAtomically(const std::string& target, const std::string& temporary,
                               const std::string* bytes) {
  Failure f;
  RecordFile file;
  platform::bindFile(file, temporary, 1);
  if (bytes) {
    if (ok(f, platform::createFile(file), temporary) &&
        ok(f, platform::writeRecords(file, bytes->data(), static_cast<int>(bytes->size())),
           temporary, true) &&
        ok(f, platform::syncFile(file), temporary))
      ok(f, platform::closeFile(file), temporary);
  } else {
    ok(f, syncNamed(temporary), temporary);
  }
  if (f.code == kIoOk && ok(f, platform::renameFile(temporary, target), target))
    ok(f, platform::syncDirectory(), ".");
  if (file.fd >= 0) platform::closeFile(file);
  return resultOf(f);
}

// The single replacement a change set consists of, if that is all it does.
bool singleReplacement(const ChangeSet& c, const std::string*& bytes) {
  const auto& e = c.edits;
  if (e.size() == 1 && e[0].kind == ChangeSet::Kind::Rename) {
    bytes = nullptr;
    return true;
  }
  if (e.size() == 2 && e[0].kind == ChangeSet::Kind::Write && e[0].offset == 0 &&
      e[1].kind == ChangeSet::Kind::Truncate && e[1].target == e[0].target &&
      e[1].offset == static_cast<int64_t>(e[0].bytes.size())) {
    bytes = &e[0].bytes;
    return true;
  }
  return false;
}

// Reads a whole journal of bounded size.
int readJournal(const std::string& name, std::string& bytes) {
  RecordFile file;
  platform::bindFile(file, name, 1);
  int code = platform::openForReading(file);
  if (code != kIoOk) return code;
  int64_t size = 0;
  code = platform::fileSizeRecords(file, size);
  if (code == kIoOk && size > kMaxJournalBytes) code = platform::kIoReadError;
  if (code == kIoOk) {
    bytes.assign(static_cast<size_t>(size), '\0');
    code = platform::readRecords(file, bytes.data(), static_cast<int>(size));
  }
  const int closed = platform::closeFile(file);
  return code != kIoOk ? code : closed;
}

std::vector<std::string> journalNames() {
  std::vector<std::string> names;
  for (FileSlot s = 0; s < 4; ++s) names.push_back(journalFileName(s));
  names.push_back(kColorJournalName);
  return names;
}

// The temporary names of every file a change can replace.
std::vector<std::string> temporaryNames() {
  std::vector<std::string> names;
  for (FileSlot s = 0; s < 4; ++s)
    for (const std::string& target : slotFileNames(s)) names.push_back(temporaryNameFor(target));
  names.push_back(temporaryNameFor(kColorFileName));
  return names;
}

}  // namespace

std::string journalFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".jnl";
}

std::string temporaryNameFor(const std::string& target) {
  for (FileSlot s = 0; s < 4; ++s)
    if (target == dataFileName(s)) return "file" + std::to_string(s + 1) + ".out";
  return target + ".new";
}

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
  const std::string* bytes = nullptr;
  if (singleReplacement(changes, bytes)) {
    const ChangeSet::Edit& e = changes.edits[0];
    const std::string temporary = bytes ? temporaryNameFor(e.target) : e.bytes;
    CommitResult r = replaceAtomically(e.target, temporary, bytes);
    // Renamed or not, the change has taken place or never will.
    if (!r.ok()) eraseIfPresent(temporary);
    changes.committed = true;
    return r;
  }

  // Up to the commit point a failure leaves the files as they were.
  Failure f;
  for (const ChangeSet::Edit& e : changes.edits)
    if (e.kind == ChangeSet::Kind::Rename && !ok(f, syncNamed(e.bytes), e.bytes)) break;
  if (f.code == kIoOk) {
    const std::string journal = encodeJournal(changes.edits);
    RecordFile file;
    platform::bindFile(file, changes.journal, 1);
    if (ok(f, platform::createFile(file), changes.journal) &&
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
  f = applyEdits(changes.edits);
  if (f.code == kIoOk) f = finishJournal(changes.journal, changes.edits);
  return resultOf(f);
}

RecoveryResult recoverInterruptedChanges() {
  for (const std::string& journal : journalNames()) {
    if (!platform::fileExists(journal)) continue;
    std::string bytes;
    std::vector<ChangeSet::Edit> edits;
    if (readJournal(journal, bytes) != kIoOk)
      return {false, "Cannot read " + journal + ": files left as they are"};
    if (!decodeJournal(bytes, edits)) {
      // Never committed: the files were not touched.
      if (platform::eraseFile(journal) != kIoOk)
        return {false, "Cannot remove " + journal + ": files left as they are"};
      continue;
    }
    if (!namesAreOwn(journal, edits))
      return {false, journal + " names other files: files left as they are"};
    if (applyEdits(edits).code != kIoOk || finishJournal(journal, edits).code != kIoOk)
      return {false, "Cannot finish the change in " + journal};
  }
  // Whatever temporary file is still there belongs to a change that never
  // reached its commit point.
  for (const std::string& name : temporaryNames()) eraseIfPresent(name);
  return {};
}

std::vector<std::string> changeFileNames() {
  std::vector<std::string> names = journalNames();
  const std::vector<std::string> temporaries = temporaryNames();
  names.insert(names.end(), temporaries.begin(), temporaries.end());
  return names;
}

}  // namespace filora::store
