// A journal of any content, found by recovery beside a good database: it is
// decoded, checked and replayed into the scratch directory. The checksum is
// made right first, so that the fuzzer gets past it. Nothing but the slot's
// own files may change; a journal that breaks a rule changes nothing at all;
// and replaying a journal again (its erasure lost) changes nothing more.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/slot_files.h"
#include "platform/dir_lock.h"
#include "store/commit.h"
#include "store/journal.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every file of the directory by its bytes, symlinks and all by their kind.
Files snapshot() {
  Files files;
  for (const fs::directory_entry& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name == platform::kChangeLockName) continue;  // empty, and never written
    if (!e.is_regular_file() || e.is_symlink()) {
      files[name] = "not a file";
      continue;
    }
    std::ifstream in(name, std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void clearDirectory() {
  for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
}

// The checksum the trailer ('C', count, sum) must carry.
std::string withRightChecksum(std::string bytes) {
  if (bytes.size() < 9 || bytes[bytes.size() - 9] != 'C') return bytes;
  const uint32_t sum =
      filora::store::journalChecksum(std::string_view(bytes).substr(0, bytes.size() - 9));
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<char>(sum >> (8 * i) & 0xFF);
  return bytes;
}

bool slotFile(const std::string& name) {
  const auto own = filora::slotFileNames(0);
  return std::find(own.begin(), own.end(), name) != own.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora;
  fuzz::writeGoodDatabase();  // the scratch directory becomes the current one
  clearDirectory();
  fuzz::writeGoodDatabase();
  fuzz::writeFile("outside.txt", "not ours");

  const std::string journal = withRightChecksum(std::string(fuzz::bytesOf(data, size)));
  std::vector<store::Edit> edits;
  const bool committed = store::decodeJournal(journal, edits);
  const bool sound = committed && store::brokenRule("file1.jnl", edits).empty();
  const std::vector<std::string> temporaries = store::temporaryNames();
  // The replacement files a change would have left for its renames.
  if (committed)
    for (const store::Edit& e : edits)
      if (e.kind == store::EditKind::Rename &&
          std::find(temporaries.begin(), temporaries.end(), e.bytes) != temporaries.end())
        fuzz::writeFile(e.bytes, "new " + e.target);
  fuzz::writeFile("file1.jnl", journal);

  const Files before = snapshot();
  const store::RecoveryResult first = store::recoverInterruptedChanges();
  const Files once = snapshot();
  if (committed && !sound) {
    check(!first.ok);
    check(once == before);
    return 0;
  }
  check(first.ok);
  for (const auto& [name, bytes] : once)
    check(slotFile(name) || (before.count(name) && before.at(name) == bytes));
  for (const auto& [name, bytes] : before) {
    const bool changeFile = name == "file1.jnl" || std::find(temporaries.begin(), temporaries.end(),
                                                             name) != temporaries.end();
    check(slotFile(name) || changeFile || (once.count(name) && once.at(name) == bytes));
  }
  if (!committed) {
    for (const auto& [name, bytes] : before)
      if (slotFile(name)) check(once.count(name) && once.at(name) == bytes);
    return 0;
  }
  // The journal's erasure lost: the same journal over what it made.
  fuzz::writeFile("file1.jnl", journal);
  check(store::recoverInterruptedChanges().ok);
  check(snapshot() == once);
  return 0;
}
