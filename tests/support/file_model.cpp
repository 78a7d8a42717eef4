/*
 * A test file system installed in place of the system one. Every call is passed on to the system
 * file system, but most first go through a gate that can trace them, run a hook or fail them.
 * Disk-changing calls that succeed are counted, so a simulated crash can be thrown after the n-th
 * one. An optional durability model tracks which contents and directory entries the syncs so far
 * would have made lasting, and powerCutStates uses it to list the directories a power cut could
 * leave. A single static Model is installed each time model() is called, and the free functions
 * set its faults, counters and model.
 */
#include "support/file_model.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

namespace filora::test {
namespace {

using platform::FileStatus;
using platform::FileSystem;

// What a power cut would leave: per file (an inode, as a rename moves it)
// the contents of its last sync; per name the entry of the last directory
// sync.
struct Durability {
  bool on = false;
  int nextInode = 1;
  // Contents of each inode as of its last sync; a file first seen after the model started begins
  // as empty.
  std::map<int, std::string> synced;
  // Name to inode now; durable is the copy of this map taken at the last directory sync.
  std::map<std::string, int> current;
  std::map<std::string, int> durable;
  // The inode each open descriptor refers to, which sync needs in order to record contents.
  std::map<int, int> inodeOfFd;
};

struct Control {
  bool tracing = false;
  std::vector<FileOpRecord> trace;
  // all counts every gated call and changing counts successful disk-changing ones; both are
  // incremented before the comparison, so failAt 1 fails the first call, and -1 never matches.
  int64_t all = 0;
  int64_t changing = 0;
  int64_t crashAt = -1;
  int64_t failAt = -1;
  int failErrno = 0;
  // Once set, every gated call fails with -EBADF.
  bool crashed = false;
};

// Any code not listed here becomes EIO.
int errnoOf(int code) {
  switch (code) {
    case platform::kIoNotFound:
      return ENOENT;
    case platform::kIoAccessDenied:
      return EACCES;
    case platform::kIoWriteError:
      return ENOSPC;
    default:
      return EIO;
  }
}

class Model : public FileSystem {
 public:
  std::optional<int64_t> freeSpaceOverride;
  bool syncsSkipped = false;
  std::vector<FileFault> faults;
  std::function<void(FileOp, const std::string&)> hook;
  Control control;
  Durability model;

  FileSystem& os() { return platform::systemFileSystem(); }

  // Before every operation: the negated error number to fail it with, or 0.
  int before(FileOp op, const std::string& name) {
    // After a crash, calls are neither counted nor traced nor hooked.
    if (control.crashed) return -EBADF;
    if (hook) hook(op, name);
    ++control.all;
    if (control.tracing) control.trace.push_back({op, name});
    // failAt is checked before the fault list, so that call does not use up any fault's skip or
    // times.
    if (control.all == control.failAt) return -control.failErrno;
    for (FileFault& f : faults) {
      // An empty fault name matches every name; times 0 means used up, and a negative count never
      // runs out.
      if (f.op != op || (!f.name.empty() && f.name != name) || f.times == 0) continue;
      // skip lets the first matches through: skip 2 with times 1 fails only the third matching
      // call.
      if (f.skip > 0) {
        --f.skip;
        continue;
      }
      if (f.times > 0) --f.times;
      return -errnoOf(f.code);
    }
    return 0;
  }

  // After an operation reached the disk: a crash point ends the process
  // right here.
  void performed(FileOp op) {
    // Opens without create, reads, seeks, lookups and closes never move the crash counter.
    if (!changesDisk(op)) return;
    ++control.changing;
    if (control.changing == control.crashAt) {
      control.crashed = true;
      // Cleanup that runs while the stack unwinds must not throw again.
      if (std::uncaught_exceptions() == 0) throw SimulatedCrash{};
    }
  }

  std::string contentsOfFd(int fd, const std::string& name) {
    FileStatus st;
    if (os().status(fd, st) != 0 || st.size <= 0) return {};
    std::string bytes(static_cast<size_t>(st.size), '\0');
    // Reads go straight to the system file system, so the model's own bookkeeping is never traced,
    // faulted or counted.
    const int64_t got = os().read(fd, name, bytes.data(), st.size, 0);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
  }

  std::string contentsOfName(const std::string& name) {
    const int fd = os().open(name, platform::kOpenRead);
    if (fd < 0) return {};
    std::string bytes = contentsOfFd(fd, name);
    os().close(fd, name);
    return bytes;
  }

  // A name opened: the file it names, or a new one.
  int inodeFor(const std::string& name) {
    auto it = model.current.find(name);
    if (it != model.current.end()) return it->second;
    // A new name gets a fresh inode with empty synced contents, so in any power-cut state it holds
    // no bytes until a sync.
    const int inode = model.nextInode++;
    model.synced[inode] = "";
    model.current[name] = inode;
    return inode;
  }

  int open(const std::string& name, unsigned flags) override {
    const FileOp op = (flags & platform::kOpenCreate) ? FileOp::Create : FileOp::Open;
    if (int rc = before(op, name)) return rc;
    const int fd = os().open(name, flags);
    if (fd < 0) return fd;
    if (model.on) model.inodeOfFd[fd] = inodeFor(name);
    // Only a creating open counts as a change, so a crash can land right after a file appears.
    if (op == FileOp::Create) {
      try {
        performed(op);
      } catch (const SimulatedCrash&) {
        os().close(fd, name);  // what the end of the process does
        throw;
      }
    }
    return fd;
  }
  int seek(int fd, const std::string& name, int64_t offset) override {
    if (int rc = before(FileOp::Seek, name)) return rc;
    return os().seek(fd, name, offset);
  }
  int64_t read(int fd, const std::string& name, void* buffer, int64_t n, int64_t at) override {
    if (int rc = before(FileOp::Read, name)) return rc;
    return os().read(fd, name, buffer, n, at);
  }
  int64_t write(int fd, const std::string& name, const void* buffer, int64_t n,
                int64_t at) override {
    if (int rc = before(FileOp::Write, name)) return rc;
    const int64_t done = os().write(fd, name, buffer, n, at);
    if (done >= 0) performed(FileOp::Write);
    return done;
  }
  int sync(int fd, const std::string& name) override {
    if (int rc = before(FileOp::Sync, name)) return rc;
    // With syncs skipped the disk sync is not done, but the model still records the contents and
    // the call still counts as a change.
    if (!syncsSkipped)
      if (int rc = os().sync(fd, name)) return rc;
    if (model.on) {
      auto it = model.inodeOfFd.find(fd);
      if (it != model.inodeOfFd.end()) model.synced[it->second] = contentsOfFd(fd, name);
    }
    performed(FileOp::Sync);
    return 0;
  }
  int truncate(int fd, const std::string& name, int64_t bytes) override {
    if (int rc = before(FileOp::Truncate, name)) return rc;
    if (int rc = os().truncate(fd, name, bytes)) return rc;
    performed(FileOp::Truncate);
    return 0;
  }
  int close(int fd, const std::string& name) override {
    // The mapping is dropped first because the descriptor is closed even when a failure is
    // injected; an injected error wins over the real result.
    model.inodeOfFd.erase(fd);
    const int injected = before(FileOp::Close, name);
    const int rc = os().close(fd, name);  // the descriptor goes whatever the result
    return injected ? injected : rc;
  }
  int erase(const std::string& name) override {
    if (int rc = before(FileOp::Erase, name)) return rc;
    if (int rc = os().erase(name)) return rc;
    // Only current loses the name; durable keeps it until the next directory sync, so power-cut
    // states still show the file with its synced bytes.
    model.current.erase(name);
    performed(FileOp::Erase);
    return 0;
  }
  int rename(const std::string& from, const std::string& to) override {
    if (int rc = before(FileOp::Rename, from)) return rc;
    if (int rc = os().rename(from, to)) return rc;
    if (model.on) {
      // A rename moves the inode to the new name, so its synced contents follow it.
      const int inode = inodeFor(from);
      model.current.erase(from);
      model.current[to] = inode;
    }
    performed(FileOp::Rename);
    return 0;
  }
  int syncDirectory() override {
    // Directory syncs show in the trace as Sync on the name ".". When skipped, they neither update
    // durable nor count as a change.
    if (int rc = before(FileOp::Sync, ".")) return rc;
    if (syncsSkipped) return 0;
    if (int rc = os().syncDirectory()) return rc;
    if (model.on) model.durable = model.current;
    performed(FileOp::Sync);
    return 0;
  }
  int lookup(const std::string& name, bool followLinks, FileStatus& status) override {
    if (int rc = before(FileOp::Lookup, name)) return rc;
    return os().lookup(name, followLinks, status);
  }
  // status and freeSpace skip the gate, so they are never traced, failed or counted.
  int status(int fd, FileStatus& status) override { return os().status(fd, status); }
  int64_t freeSpace() override { return freeSpaceOverride ? *freeSpaceOverride : os().freeSpace(); }
};

Model& model() {
  static Model m;
  platform::useFileSystem(&m);
  return m;
}

}  // namespace

bool changesDisk(FileOp op) {
  return op == FileOp::Create || op == FileOp::Write || op == FileOp::Truncate ||
         op == FileOp::Sync || op == FileOp::Erase || op == FileOp::Rename;
}

void setFreeSpaceOverride(std::optional<int64_t> bytes) {
  model().freeSpaceOverride = bytes;
}
void setFileOperationHook(std::function<void(FileOp, const std::string&)> hook) {
  model().hook = std::move(hook);
}
void addFileFault(const FileFault& fault) {
  model().faults.push_back(fault);
}
void clearFileFaults() {
  Model& m = model();
  m.faults.clear();
  // Resets the counters, trace, crash and fail points and the durability model as well; the hook,
  // free-space override and skipped syncs stay as set.
  m.control = Control{};
  m.model = Durability{};
}
void skipSyncs(bool skip) {
  model().syncsSkipped = skip;
}
void startFileOpTrace() {
  // Starting a trace also clears the counters and the crash and fail points.
  model().control = Control{};
  model().control.tracing = true;
}
const std::vector<FileOpRecord>& fileOpTrace() {
  return model().control.trace;
}
int64_t changingFileOps() {
  return model().control.changing;
}
void crashAfterChangingOp(int64_t n) {
  model().control.crashAt = n;
}
void failOperation(int64_t n, int err) {
  model().control.failAt = n;
  model().control.failErrno = err;
}

void startDurabilityModel() {
  // Treats the directory as it stands as fully durable: each regular file is synced as is and
  // every name is a durable entry.
  Model& m = model();
  m.model = Durability{};
  m.model.on = true;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    const int inode = m.model.nextInode++;
    m.model.synced[inode] = m.contentsOfName(name);
    m.model.current[name] = inode;
  }
  m.model.durable = m.model.current;
}

// For each set of entries, from the last directory sync and from now, every file changed since its
// last sync takes either its synced bytes or its current bytes. Two changed files give 4 masks per
// set, so at most 8 states before duplicates are removed.
std::vector<DirectoryState> powerCutStates(size_t maxStates) {
  Model& m = model();
  Durability& d = m.model;
  std::map<int, std::string> now;  // contents of the files still named
  // Inodes named only in durable are missing here, so they are never counted as changed and keep
  // their synced bytes.
  for (const auto& [name, inode] : d.current) now[inode] = m.contentsOfName(name);
  std::vector<int> dirty;
  for (const auto& [inode, bytes] : now)
    if (d.synced[inode] != bytes) dirty.push_back(inode);
  std::vector<DirectoryState> states;
  std::set<DirectoryState> seen;
  // Only the first 16 changed files are varied; any later ones always keep their synced bytes.
  const size_t combinations = dirty.size() < 16 ? size_t{1} << dirty.size() : size_t{1} << 16;
  for (const auto* entries : {&d.durable, &d.current}) {
    for (size_t mask = 0; mask < combinations && states.size() < maxStates; ++mask) {
      DirectoryState state;
      for (const auto& [name, inode] : *entries) {
        bool keep = false;
        for (size_t i = 0; i < dirty.size() && i < 16; ++i)
          if (dirty[i] == inode && (mask >> i & 1u)) keep = true;
        state.emplace_back(name, keep ? now[inode] : d.synced[inode]);
      }
      // Duplicates are dropped, as when durable equals current and the second pass repeats the
      // first; maxStates caps the list.
      if (seen.insert(state).second) states.push_back(std::move(state));
    }
  }
  return states;
}

}  // namespace filora::test
