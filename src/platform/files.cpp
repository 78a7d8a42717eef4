#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "platform/program_exit.h"

namespace platform {
namespace {

std::optional<int64_t> freeSpaceOverride;
bool syncsSkipped = false;
std::vector<FileFault> faults;

int codeFromErrno(int err, int fallback) {
  switch (err) {
    case ENOENT:
      return kIoNotFound;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kIoWriteError;
    default:
      return fallback;
  }
}

// A failed operation on `name`: notes the file and the system's reason for
// the program's last words, and gives the result code.
int failed(const std::string& name, int err, int fallback) {
  if (err == 0) err = EIO;  // stdio that failed without saying why
  noteFailureErrno(name, err);
  return codeFromErrno(err, fallback);
}

// The reason of an injected result code, as the system would have said it.
int failedWithCode(const std::string& name, int code) {
  int err = EIO;
  if (code == kIoNotFound) err = ENOENT;
  if (code == kIoAccessDenied) err = EACCES;
  if (code == kIoWriteError) err = ENOSPC;
  noteFailureErrno(name, err);
  return code;
}

std::function<void(FileOp, const std::string&)> operationHook;

// Test control of the operations: counts, trace, crash point, failing one.
struct OpControl {
  bool tracing = false;
  std::vector<FileOpRecord> trace;
  int64_t all = 0;
  int64_t changing = 0;
  int64_t crashAt = -1;
  int64_t failAt = -1;
  int failErrno = 0;
  bool crashed = false;
} control;

// What a power cut would leave: per file (an inode, as a rename moves it)
// the contents of its last sync; per name the entry of the last directory
// sync.
struct DurabilityModel {
  bool on = false;
  int nextInode = 1;
  std::map<int, std::string> synced;
  std::map<std::string, int> current;
  std::map<std::string, int> durable;
  std::map<int, int> inodeOfFd;
} model;

bool isChanging(FileOp op) {
  return op == FileOp::Create || op == FileOp::Write || op == FileOp::Truncate ||
         op == FileOp::Sync || op == FileOp::Erase || op == FileOp::Rename;
}

int errnoFallback(FileOp op) {
  switch (op) {
    case FileOp::Read:
    case FileOp::Seek:
      return kIoReadError;
    case FileOp::Write:
    case FileOp::Sync:
    case FileOp::Truncate:
    case FileOp::Close:
      return kIoWriteError;
    default:
      return kIoAccessDenied;
  }
}

// Called before every operation: the injected failure code for it, or 0.
int injected(FileOp op, const std::string& name) {
  if (control.crashed) return kIoNotOpen;
  if (operationHook) operationHook(op, name);
  ++control.all;
  if (control.tracing) control.trace.push_back({op, name});
  if (control.all == control.failAt) return failed(name, control.failErrno, errnoFallback(op));
  for (FileFault& f : faults) {
    if (f.op != op || (!f.name.empty() && f.name != name) || f.times == 0) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.times > 0) --f.times;
    return failedWithCode(name, f.code);
  }
  return 0;
}

// Called after an operation was performed: a crash point ends the process
// right here.
void performed(FileOp op) {
  if (!isChanging(op)) return;
  ++control.changing;
  if (control.changing == control.crashAt) {
    control.crashed = true;
    // Cleanup that runs while the stack unwinds must not throw again.
    if (std::uncaught_exceptions() == 0) throw SimulatedCrash{};
  }
}

std::string contentsOfFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return {};
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

std::string contentsOfName(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes = contentsOfFd(fd);
  ::close(fd);
  return bytes;
}

// A name opened for writing: the file it names, or a new one.
int modelInodeFor(const std::string& name) {
  auto it = model.current.find(name);
  if (it != model.current.end()) return it->second;
  const int inode = model.nextInode++;
  model.synced[inode] = "";
  model.current[name] = inode;
  return inode;
}

// Opens a data file of ours: a regular file, or a symlink to one. Anything
// else (a FIFO, a device, a socket, a directory) is refused at once: the open
// never waits for a writer or a carrier, and no read can go on for ever.
// Creating never follows a dangling symlink to make a file somewhere else.
int openRegular(const std::string& name, int flags) {
  const int base = (flags & ~(O_CREAT | O_TRUNC)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(name.c_str(), base | (flags & O_TRUNC));
  for (int attempt = 0; fd < 0 && errno == ENOENT && (flags & O_CREAT) && attempt < 2; ++attempt) {
    // Not there: make it, but only as a new name in this directory.
    fd = ::open(name.c_str(), base | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) break;
    // Made by someone else meanwhile, or a symlink that leads nowhere.
    fd = ::open(name.c_str(), base | (flags & O_TRUNC));
    if (fd < 0 && errno == ENOENT) errno = EACCES;
  }
  if (fd < 0) return -failed(name, errno, kIoAccessDenied);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    noteFailure(name, "not a regular file");
    return -kIoAccessDenied;
  }
  return fd;
}

int openWith(RecordFile& f, int flags) {
  if (f.fd >= 0) {
    ::close(f.fd);
    f.fd = -1;
  }
  if (int c = injected((flags & O_CREAT) ? FileOp::Create : FileOp::Open, f.name)) return c;
  const int fd = openRegular(f.name, flags);
  if (fd < 0) return -fd;
  f.fd = fd;
  f.position = 0;
  if (model.on) model.inodeOfFd[fd] = modelInodeFor(f.name);
  return kIoOk;
}

// The same for a text file, read or written through stdio.
int openText(TextFile& f, const std::string& name, int flags, const char* mode) {
  if (f.fp) std::fclose(f.fp);
  f.fp = nullptr;
  f.name = name;
  if (int c = injected((flags & O_CREAT) ? FileOp::Create : FileOp::Open, name)) return c;
  const int fd = openRegular(name, flags);
  if (fd < 0) return -fd;
  f.fp = ::fdopen(fd, mode);
  if (!f.fp) {
    const int code = failed(name, errno, kIoAccessDenied);
    ::close(fd);
    return code;
  }
  return kIoOk;
}

// Reads as many bytes as there are at `at`, up to n; -1 on an error.
int64_t readFully(int fd, int64_t at, uint8_t* buf, int64_t n) {
  int64_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, buf + got, static_cast<size_t>(n - got), static_cast<off_t>(at + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += r;
  }
  return got;
}

}  // namespace

void bindFile(RecordFile& f, const std::string& name, int recordSize) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.name = name;
  f.recordSize = recordSize > 0 ? recordSize : 1;
  f.position = 0;
}

int openExisting(RecordFile& f) {
  return openWith(f, O_RDWR);
}
int openForReading(RecordFile& f) {
  return openWith(f, O_RDONLY);
}
int createFile(RecordFile& f) {
  const int code = openWith(f, O_RDWR | O_CREAT | O_TRUNC);
  if (code == kIoOk) performed(FileOp::Create);
  return code;
}

int seekRecord(RecordFile& f, int64_t record) {
  if (f.fd < 0) return kIoNotOpen;
  if (int c = injected(FileOp::Seek, f.name)) return c;
  // An offset that no file offset can hold is refused, as lseek would.
  if (record < 0 || record > std::numeric_limits<off_t>::max() / f.recordSize) return 131;
  f.position = record * f.recordSize;
  return kIoOk;
}

int readSomeRecords(RecordFile& f, void* buffer, int n, int& recordsRead) {
  recordsRead = 0;
  if (f.fd < 0) return kIoNotOpen;
  if (int c = injected(FileOp::Read, f.name)) return c;
  if (n <= 0) return kIoOk;
  const int64_t want = static_cast<int64_t>(n) * f.recordSize;
  int64_t got = readFully(f.fd, f.position, static_cast<uint8_t*>(buffer), want);
  if (got < 0) return failed(f.name, errno, kIoReadError);
  recordsRead = static_cast<int>(got / f.recordSize);
  // A partial record at the end is not consumed.
  f.position += static_cast<int64_t>(recordsRead) * f.recordSize;
  return kIoOk;
}

int readRecords(RecordFile& f, void* buffer, int n) {
  int got = 0;
  int code = readSomeRecords(f, buffer, n, got);
  if (code != kIoOk) return code;
  if (got == n) return kIoOk;
  noteFailure(f.name, "shorter than expected");
  return kIoReadError;
}

int writeRecords(RecordFile& f, const void* buffer, int n) {
  if (f.fd < 0) return kIoNotOpen;
  if (int c = injected(FileOp::Write, f.name)) return c;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  int64_t left = static_cast<int64_t>(n) * f.recordSize;
  while (left > 0) {
    ssize_t w = ::pwrite(f.fd, p, static_cast<size_t>(left), static_cast<off_t>(f.position));
    if (w < 0) {
      if (errno == EINTR) continue;
      return failed(f.name, errno, kIoWriteError);
    }
    if (w == 0) return failed(f.name, ENOSPC, kIoWriteError);
    p += w;
    left -= w;
    f.position += w;
  }
  performed(FileOp::Write);
  return kIoOk;
}

int fileSizeRecords(RecordFile& f, int64_t& records) {
  records = 0;
  if (f.fd < 0) return kIoNotOpen;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return failed(f.name, errno, kIoReadError);
  records = st.st_size / f.recordSize;
  return kIoOk;
}

int closeFile(RecordFile& f) {
  if (f.fd < 0) return kIoNotOpen;
  int fd = f.fd;
  f.fd = -1;
  model.inodeOfFd.erase(fd);
  int injectedCode = injected(FileOp::Close, f.name);
  if (::close(fd) != 0 && injectedCode == 0) return failed(f.name, errno, kIoWriteError);
  return injectedCode;
}

int syncFile(RecordFile& f) {
  if (f.fd < 0) return kIoNotOpen;
  if (int c = injected(FileOp::Sync, f.name)) return c;
  if (!syncsSkipped && ::fsync(f.fd) != 0) return failed(f.name, errno, kIoWriteError);
  if (model.on) {
    auto it = model.inodeOfFd.find(f.fd);
    if (it != model.inodeOfFd.end()) model.synced[it->second] = contentsOfFd(f.fd);
  }
  performed(FileOp::Sync);
  return kIoOk;
}

int truncateFile(RecordFile& f, int64_t bytes) {
  if (f.fd < 0) return kIoNotOpen;
  if (int c = injected(FileOp::Truncate, f.name)) return c;
  if (bytes < 0) return kIoWriteError;
  if (::ftruncate(f.fd, static_cast<off_t>(bytes)) != 0)
    return failed(f.name, errno, kIoWriteError);
  performed(FileOp::Truncate);
  return kIoOk;
}

int eraseFile(const std::string& name) {
  if (int c = injected(FileOp::Erase, name)) return c;
  if (::unlink(name.c_str()) != 0) return failed(name, errno, kIoAccessDenied);
  model.current.erase(name);
  performed(FileOp::Erase);
  return kIoOk;
}

int renameFile(const std::string& from, const std::string& to) {
  if (int c = injected(FileOp::Rename, from)) return c;
  if (::rename(from.c_str(), to.c_str()) != 0) return failed(from, errno, kIoAccessDenied);
  if (model.on) {
    auto it = model.current.find(from);
    const int inode = it != model.current.end() ? it->second : modelInodeFor(from);
    model.current.erase(from);
    model.current[to] = inode;
  }
  performed(FileOp::Rename);
  return kIoOk;
}

int syncDirectory() {
  if (int c = injected(FileOp::Sync, ".")) return c;
  if (syncsSkipped) return kIoOk;
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(".", errno, kIoAccessDenied);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) return failed(".", err, kIoWriteError);
  if (model.on) model.durable = model.current;
  performed(FileOp::Sync);
  return kIoOk;
}

bool fileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool nameInUse(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

int openTextForReading(TextFile& f, const std::string& name) {
  return openText(f, name, O_RDONLY, "rb");
}

int createTextFile(TextFile& f, const std::string& name) {
  const int code = openText(f, name, O_WRONLY | O_CREAT | O_TRUNC, "wb");
  if (code != kIoOk) return code;
  if (model.on) modelInodeFor(name);
  performed(FileOp::Create);
  return kIoOk;
}

bool textAtEnd(TextFile& f) {
  if (!f.fp) return true;
  int c = std::fgetc(f.fp);
  if (c == EOF) return true;
  std::ungetc(c, f.fp);
  return false;
}

int readTextLine(TextFile& f, std::string& line, LongLine longLine) {
  line.clear();
  if (!f.fp) return kIoNotOpen;
  if (int c = injected(FileOp::Read, f.name)) return c;
  for (;;) {
    int c = std::fgetc(f.fp);
    if (c == EOF) break;
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::fgetc(f.fp);
      if (next != '\n' && next != EOF) std::ungetc(next, f.fp);
      break;
    }
    if (line.size() < kTextLineMax) line.push_back(static_cast<char>(c));
    if (line.size() == kTextLineMax && longLine == LongLine::kLeaveRest) break;
  }
  if (std::ferror(f.fp)) return failed(f.name, errno, kIoReadError);
  return kIoOk;
}

int writeText(TextFile& f, const std::string& text) {
  if (!f.fp) return kIoNotOpen;
  if (int c = injected(FileOp::Write, f.name)) return c;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f.fp) != text.size())
    return failed(f.name, errno, kIoWriteError);
  performed(FileOp::Write);
  return kIoOk;
}

int closeText(TextFile& f) {
  if (!f.fp) return kIoNotOpen;
  std::FILE* fp = f.fp;
  f.fp = nullptr;
  int injectedCode = injected(FileOp::Close, f.name);
  if (std::fclose(fp) != 0 && injectedCode == 0) return failed(f.name, errno, kIoWriteError);
  return injectedCode;
}

int64_t freeDiskSpace() {
  constexpr int64_t kMax = 2147483647;
  if (freeSpaceOverride) return std::min(*freeSpaceOverride, kMax);
  struct statvfs vfs {};
  if (::statvfs(".", &vfs) != 0) return 0;
  unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return bytes > static_cast<unsigned long long>(kMax) ? kMax : static_cast<int64_t>(bytes);
}

void setFreeSpaceOverride(std::optional<int64_t> bytes) {
  freeSpaceOverride = bytes;
}
void setFileOperationHook(std::function<void(FileOp, const std::string&)> hook) {
  operationHook = std::move(hook);
}
void addFileFault(const FileFault& fault) {
  faults.push_back(fault);
}
void clearFileFaults() {
  faults.clear();
  control = OpControl{};
  model = DurabilityModel{};
}

void skipSyncs(bool skip) {
  syncsSkipped = skip;
}

void startFileOpTrace() {
  control = OpControl{};
  control.tracing = true;
}
const std::vector<FileOpRecord>& fileOpTrace() {
  return control.trace;
}
int64_t changingFileOps() {
  return control.changing;
}
void crashAfterChangingOp(int64_t n) {
  control.crashAt = n;
}
void failOperation(int64_t n, int err) {
  control.failAt = n;
  control.failErrno = err;
}

void startDurabilityModel() {
  model = DurabilityModel{};
  model.on = true;
  DIR* dir = ::opendir(".");
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!fileExists(name)) continue;
    const int inode = model.nextInode++;
    model.synced[inode] = contentsOfName(name);
    model.current[name] = inode;
  }
  ::closedir(dir);
  model.durable = model.current;
}

std::vector<DirectoryState> powerCutStates(size_t maxStates) {
  std::map<int, std::string> now;  // contents of the files still named
  for (const auto& [name, inode] : model.current) now[inode] = contentsOfName(name);
  std::vector<int> dirty;
  for (const auto& [inode, bytes] : now)
    if (model.synced[inode] != bytes) dirty.push_back(inode);
  std::vector<DirectoryState> states;
  std::set<DirectoryState> seen;
  const size_t combinations = dirty.size() < 16 ? size_t{1} << dirty.size() : size_t{1} << 16;
  for (const auto* entries : {&model.durable, &model.current}) {
    for (size_t mask = 0; mask < combinations && states.size() < maxStates; ++mask) {
      DirectoryState state;
      for (const auto& [name, inode] : *entries) {
        bool keep = false;
        for (size_t i = 0; i < dirty.size() && i < 16; ++i)
          if (dirty[i] == inode && (mask >> i & 1u)) keep = true;
        state.emplace_back(name, keep ? now[inode] : model.synced[inode]);
      }
      if (seen.insert(state).second) states.push_back(std::move(state));
    }
  }
  return states;
}

}  // namespace platform
