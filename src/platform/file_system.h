// What the file seam (files.h) asks of the system, as a small interface.
// The program uses the system itself; tests put a model of their own in
// front of it (failing operations, a crash at operation N, a power cut) and
// hand every call on to the system.
//
// Every call returns 0, a descriptor or a byte count on success, and the
// negated error number (-ENOENT, -EIO, ...) on failure.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The operations of the seam, one per call below that a model counts.
enum class FileOp { Open, Create, Seek, Read, Write, Close, Erase, Rename, Sync, Truncate, Lookup };

// How a file is opened. Every open is non-blocking and never makes the file
// the controlling terminal.
enum OpenFlags : unsigned {
  kOpenRead = 0,
  kOpenReadWrite = 1u << 0,
  kOpenWriteOnly = 1u << 1,
  // Create the file when it is missing, but only as a new name in its
  // directory: never through a symlink that leads nowhere.
  kOpenCreate = 1u << 2,
  kOpenTruncate = 1u << 3,
  kOpenNoFollow = 1u << 4,  // a symlink under the name fails (ELOOP)
};

struct FileStatus {
  bool regular = false;
  bool symlink = false;
  int64_t size = 0;
  uint64_t links = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const std::string& name, unsigned flags);
  // Positional transfers need no seek; a model may still refuse one.
  virtual int seek(int fd, const std::string& name, int64_t offset);
  virtual int64_t read(int fd, const std::string& name, void* buffer, int64_t n, int64_t at);
  virtual int64_t write(int fd, const std::string& name, const void* buffer, int64_t n, int64_t at);
  virtual int sync(int fd, const std::string& name);
  virtual int truncate(int fd, const std::string& name, int64_t bytes);
  virtual int close(int fd, const std::string& name);
  virtual int erase(const std::string& name);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int syncDirectory();
  // What is under the name (lstat; stat when followLinks).
  virtual int lookup(const std::string& name, bool followLinks, FileStatus& status);
  // Of an open descriptor; changes nothing and is not an operation a model
  // counts.
  virtual int status(int fd, FileStatus& status);
  // Free bytes of the current directory's file system.
  virtual int64_t freeSpace();
};

// The system itself.
FileSystem& systemFileSystem();
// The one the seam uses: the system, or what a test put in front of it.
FileSystem& fileSystem();
// nullptr: back to the system.
void useFileSystem(FileSystem* fs);

}  // namespace platform
