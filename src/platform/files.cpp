/*
 * Maps record-file and text-file operations onto the current FileSystem and turns failures into
 * DOS-style result codes, noting the file name and system reason for each one. RecordFile and
 * TextFile carry a name, a descriptor and a byte position. Every read and write hands that
 * position to a positional transfer, then moves it by what was transferred. Opens check the opened
 * descriptor rather than the name, so the check and the use concern the same file. A file must be
 * opened before any transfer; otherwise kIoNotOpen comes back.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/file_system.h"
#include "platform/program_exit.h"

namespace platform {
namespace {

// Errors not listed give the caller's fallback, so one errno can become a read or a write error
// depending on the operation.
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
    case ELOOP:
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
  // A failure without a reason is noted as an I/O error, so a note never carries zero.
  if (err == 0) err = EIO;
  noteFailureErrno(name, err);
  return codeFromErrno(err, fallback);
}

int notRegular(const std::string& name, const char* what) {
  noteFailure(name, what);
  return kIoAccessDenied;
}

// Opens a data file of ours: a regular file, or a symlink to one. Anything
// else (a FIFO, a device, a socket, a directory) is refused at once: the open
// never waits for a writer or a carrier, and no read can go on for ever.
// Creating never follows a dangling symlink to make a file somewhere else.
// Gives the descriptor, or the negated result code.
int openRegular(const std::string& name, unsigned flags) {
  FileSystem& fs = fileSystem();
  const int fd = fs.open(name, flags);
  // Failure gives the negated result code, which callers tell apart from a descriptor by its sign.
  if (fd < 0) return -failed(name, -fd, kIoAccessDenied);
  FileStatus st;
  // fstat on the descriptor checks the very file that was opened; the non-blocking open has
  // already returned, even for a FIFO.
  if (fs.status(fd, st) != 0 || !st.regular) {
    fs.close(fd, name);
    return -notRegular(name, "not a regular file");
  }
  return fd;
}

int openWith(RecordFile& f, unsigned flags) {
  // A descriptor left from an earlier use is closed first; if the new open fails, f.fd stays -1.
  if (f.fd >= 0) {
    fileSystem().close(f.fd, f.name);
    f.fd = -1;
  }
  const int fd = openRegular(f.name, flags);
  if (fd < 0) return -fd;
  f.fd = fd;
  f.position = 0;
  return kIoOk;
}

}  // namespace

void bindFile(RecordFile& f, const std::string& name, int recordSize) {
  if (f.fd >= 0) fileSystem().close(f.fd, f.name);
  f.fd = -1;
  f.name = name;
  // A size of zero or less becomes 1, so seekRecord, readSomeRecords and fileSizeRecords never
  // divide by zero.
  f.recordSize = recordSize > 0 ? recordSize : 1;
  f.position = 0;
}

int openExisting(RecordFile& f) {
  return openWith(f, kOpenReadWrite);
}
int openForReading(RecordFile& f) {
  return openWith(f, kOpenRead);
}
int createFile(RecordFile& f) {
  return openWith(f, kOpenReadWrite | kOpenCreate | kOpenTruncate);
}

namespace {

// Opens a file that must be a regular file of its own (see openChecked), with
// `flags` beside no-follow. Nothing is truncated here: a second name would
// make that reach a file elsewhere.
int openOwnFile(RecordFile& f, unsigned flags) {
  if (f.fd >= 0) {
    fileSystem().close(f.fd, f.name);
    f.fd = -1;
  }
  FileSystem& fs = fileSystem();
  const int fd = fs.open(f.name, flags | kOpenNoFollow);
  if (fd < 0) {
    // ELOOP here comes from the no-follow flag and means a symlink is under the name.
    if (-fd == ELOOP) return notRegular(f.name, "a symbolic link, not a file of its own");
    return failed(f.name, -fd, kIoAccessDenied);
  }
  FileStatus st;
  const int rc = fs.status(fd, st);
  // A regular file with more than one link has another name that reaches it, so it is refused too.
  if (rc != 0 || !st.regular || st.links != 1) {
    fs.close(fd, f.name);
    if (rc != 0) return failed(f.name, -rc, kIoAccessDenied);
    return notRegular(f.name,
                      st.regular ? "has a second name (a hard link)" : "not a regular file");
  }
  f.fd = fd;
  f.position = 0;
  return kIoOk;
}

}  // namespace

int openChecked(RecordFile& f) {
  return openOwnFile(f, kOpenRead);
}

int createTemporary(RecordFile& f) {
  if (const int code = openOwnFile(f, kOpenReadWrite | kOpenCreate)) return code;
  // Emptying goes through the already checked descriptor, so it can only cut that file; on failure
  // the descriptor is closed and f.fd left -1.
  const int code = truncateFile(f, 0);
  if (code != kIoOk) {
    fileSystem().close(f.fd, f.name);
    f.fd = -1;
  }
  return code;
}

bool namesOpenFile(RecordFile& f, const std::string& name) {
  if (f.fd < 0) return false;
  FileSystem& fs = fileSystem();
  FileStatus open, named;
  // The name is looked up without following links, so a symlink to the open file gives its own
  // inode and a false answer.
  return fs.status(f.fd, open) == 0 && fs.lookup(name, false, named) == 0 &&
         open.device == named.device && open.inode == named.inode;
}

int seekRecord(RecordFile& f, int64_t record) {
  if (f.fd < 0) return kIoNotOpen;
  // An offset that no file offset can hold is refused, as lseek would.
  if (record < 0 || record > std::numeric_limits<int64_t>::max() / f.recordSize) return 131;
  if (const int rc = fileSystem().seek(f.fd, f.name, record * f.recordSize))
    return failed(f.name, -rc, kIoReadError);
  f.position = record * f.recordSize;
  return kIoOk;
}

int readSomeRecords(RecordFile& f, void* buffer, int n, int& recordsRead) {
  recordsRead = 0;
  if (f.fd < 0) return kIoNotOpen;
  const int64_t want = n > 0 ? static_cast<int64_t>(n) * f.recordSize : 0;
  const int64_t got = fileSystem().read(f.fd, f.name, buffer, want, f.position);
  if (got < 0) return failed(f.name, static_cast<int>(-got), kIoReadError);
  // Example: 100-byte records and 250 bytes read give 2 records; the position moves 200 bytes, so
  // the last 50 are read again next time.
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
  const int64_t bytes = n > 0 ? static_cast<int64_t>(n) * f.recordSize : 0;
  const int64_t done = fileSystem().write(f.fd, f.name, buffer, bytes, f.position);
  if (done < 0) return failed(f.name, static_cast<int>(-done), kIoWriteError);
  f.position += done;
  return kIoOk;
}

int fileSizeRecords(RecordFile& f, int64_t& records) {
  records = 0;
  if (f.fd < 0) return kIoNotOpen;
  FileStatus st;
  if (const int rc = fileSystem().status(f.fd, st)) return failed(f.name, -rc, kIoReadError);
  // A trailing partial record is not counted: 250 bytes of 100-byte records are 2.
  records = st.size / f.recordSize;
  return kIoOk;
}

int closeFile(RecordFile& f) {
  if (f.fd < 0) return kIoNotOpen;
  const int fd = f.fd;
  // The descriptor is given up before closing, so a failed close still leaves f closed, and a
  // second closeFile returns kIoNotOpen.
  f.fd = -1;
  if (const int rc = fileSystem().close(fd, f.name)) return failed(f.name, -rc, kIoWriteError);
  return kIoOk;
}

int syncFile(RecordFile& f) {
  if (f.fd < 0) return kIoNotOpen;
  if (const int rc = fileSystem().sync(f.fd, f.name)) return failed(f.name, -rc, kIoWriteError);
  return kIoOk;
}

int truncateFile(RecordFile& f, int64_t bytes) {
  if (f.fd < 0) return kIoNotOpen;
  if (bytes < 0) return kIoWriteError;
  if (const int rc = fileSystem().truncate(f.fd, f.name, bytes))
    return failed(f.name, -rc, kIoWriteError);
  return kIoOk;
}

int eraseFile(const std::string& name) {
  if (const int rc = fileSystem().erase(name)) return failed(name, -rc, kIoAccessDenied);
  return kIoOk;
}

int renameFile(const std::string& from, const std::string& to) {
  if (const int rc = fileSystem().rename(from, to)) return failed(from, -rc, kIoAccessDenied);
  return kIoOk;
}

int syncDirectory() {
  if (const int rc = fileSystem().syncDirectory()) return failed(".", -rc, kIoWriteError);
  return kIoOk;
}

bool fileExists(const std::string& name) {
  FileStatus st;
  // Links are followed, so a symlink to a regular file counts and a dangling one does not.
  return fileSystem().lookup(name, true, st) == 0 && st.regular;
}

bool nameInUse(const std::string& name) {
  FileStatus st;
  return fileSystem().lookup(name, false, st) == 0;
}

Presence probeName(const std::string& name, std::string& reason, bool* regular, bool followLinks) {
  FileStatus st;
  const int rc = fileSystem().lookup(name, followLinks, st);
  // *regular is written on every path, false when the look-up failed.
  if (regular) *regular = rc == 0 && st.regular;
  if (rc == 0) return Presence::kPresent;
  // Only ENOENT means absent; any other failure is unknown, with reason copied from the note just
  // made.
  if (rc == -ENOENT) return Presence::kAbsent;
  noteFailureErrno(name, -rc);
  reason = failureNote();
  return Presence::kUnknown;
}

int openTextForReading(TextFile& f, const std::string& name) {
  if (f.fd >= 0) closeText(f);
  // f starts afresh with the new name and position 0, even when the open below fails.
  f = TextFile{name};
  const int fd = openRegular(name, kOpenRead);
  if (fd < 0) return -fd;
  f.fd = fd;
  return kIoOk;
}

int createTextFile(TextFile& f, const std::string& name) {
  if (f.fd >= 0) closeText(f);
  f = TextFile{name};
  const int fd = openRegular(name, kOpenWriteOnly | kOpenCreate | kOpenTruncate);
  if (fd < 0) return -fd;
  f.fd = fd;
  return kIoOk;
}

bool textAtEnd(TextFile& f) {
  if (f.fd < 0) return true;
  FileStatus st;
  return fileSystem().status(f.fd, st) != 0 || f.position >= st.size;
}

// One read a line while the line fits the block, which every line of ours
// does; a longer one takes more.
int readTextLine(TextFile& f, std::string& line, LongLine longLine) {
  line.clear();
  if (f.fd < 0) return kIoNotOpen;
  char block[512];
  for (;;) {
    const int64_t got = fileSystem().read(f.fd, f.name, block, sizeof block, f.position);
    if (got < 0) return failed(f.name, static_cast<int>(-got), kIoReadError);
    // End of file: whatever was gathered since the last break is returned as the line, with kIoOk.
    if (got == 0) return kIoOk;
    for (int64_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (c == '\n' || c == '\r') {
        f.position += i + 1;
        if (c == '\r') {
          char next = 0;
          // A CR ending the block needs one more byte read to see a following LF, so CR LF counts
          // as one break; "ab\r\n" moves the position 4 bytes.
          const bool haveNext = i + 1 < got
                                    ? (next = block[i + 1], true)
                                    : fileSystem().read(f.fd, f.name, &next, 1, f.position) == 1;
          if (haveNext && next == '\n') ++f.position;
        }
        return kIoOk;
      }
      // Past 255 characters the rest is scanned but not kept, so memory stays bounded.
      if (line.size() < kTextLineMax) line.push_back(c);
      if (line.size() == kTextLineMax && longLine == LongLine::kLeaveRest) {
        // kLeaveRest stops just after the 255th character, leaving the rest unread.
        f.position += i + 1;
        return kIoOk;
      }
    }
    f.position += got;
  }
}

int writeText(TextFile& f, const std::string& text) {
  if (f.fd < 0) return kIoNotOpen;
  const int64_t done =
      fileSystem().write(f.fd, f.name, text.data(), static_cast<int64_t>(text.size()), f.position);
  if (done < 0) return failed(f.name, static_cast<int>(-done), kIoWriteError);
  f.position += done;
  return kIoOk;
}

int closeText(TextFile& f) {
  if (f.fd < 0) return kIoNotOpen;
  const int fd = f.fd;
  f.fd = -1;
  if (const int rc = fileSystem().close(fd, f.name)) return failed(f.name, -rc, kIoWriteError);
  return kIoOk;
}

int64_t freeDiskSpace() {
  constexpr int64_t kMax = 2147483647;
  // The system's freeSpace gives 0 when the query fails; the cap keeps the result within a 32-bit
  // signed count.
  return std::min(fileSystem().freeSpace(), kMax);
}

}  // namespace platform
