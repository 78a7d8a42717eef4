/*
 * Passes each file operation to the matching POSIX call and turns any failure into a negated
 * errno. systemFlags and fill translate between the seam's open flags and status record and the
 * system's own. open adds a create step that never makes a file at the end of a dangling symlink.
 * useFileSystem sets a pointer that fileSystem reads on every call, so a test model stays in force
 * until it is reset with nullptr.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Not owned: an installed model must outlive its use, and nullptr selects the static system
// instance.
FileSystem* current = nullptr;

int systemFlags(unsigned flags) {
  int f = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Read-write wins when both access bits are set; with neither bit the file opens read-only.
  if (flags & kOpenReadWrite)
    f |= O_RDWR;
  else if (flags & kOpenWriteOnly)
    f |= O_WRONLY;
  else
    f |= O_RDONLY;
  if (flags & kOpenTruncate) f |= O_TRUNC;
  if (flags & kOpenNoFollow) f |= O_NOFOLLOW;
  return f;
}

void fill(const struct stat& st, FileStatus& out) {
  out.regular = S_ISREG(st.st_mode);
  out.symlink = S_ISLNK(st.st_mode);
  out.size = st.st_size;
  out.links = st.st_nlink;
  out.device = st.st_dev;
  out.inode = st.st_ino;
}

}  // namespace

int FileSystem::open(const std::string& name, unsigned flags) {
  const int base = systemFlags(flags);
  int fd = ::open(name.c_str(), base);
  // Only a missing name with kOpenCreate reaches the create step. O_CREAT with O_EXCL fails with
  // EEXIST whenever anything, a symlink included, is under the name, so no file appears at a
  // dangling link's target. O_TRUNC is dropped there because a new file is already empty, and the
  // 0644 mode is further narrowed by the umask.
  for (int attempt = 0; fd < 0 && errno == ENOENT && (flags & kOpenCreate) && attempt < 2;
       ++attempt) {
    // Not there: make it, but only as a new name in this directory.
    fd = ::open(name.c_str(), (base & ~O_TRUNC) | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) break;
    // Made by someone else meanwhile, or a symlink that leads nowhere.
    fd = ::open(name.c_str(), base);
    // A reopen that still finds nothing, as with a symlink leading nowhere, is reported as access
    // denied, not as not found.
    if (fd < 0 && errno == ENOENT) errno = EACCES;
  }
  return fd >= 0 ? fd : -errno;
}

// Does nothing: read and write carry their offset in each call.
int FileSystem::seek(int, const std::string&, int64_t) {
  return 0;
}

int64_t FileSystem::read(int fd, const std::string&, void* buffer, int64_t n, int64_t at) {
  auto* p = static_cast<unsigned char*>(buffer);
  int64_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, p + got, static_cast<size_t>(n - got), static_cast<off_t>(at + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    // End of file: the count so far is returned, which may be short of n.
    if (r == 0) break;
    got += r;
  }
  return got;
}

int64_t FileSystem::write(int fd, const std::string&, const void* buffer, int64_t n, int64_t at) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  int64_t done = 0;
  while (done < n) {
    const ssize_t w =
        ::pwrite(fd, p + done, static_cast<size_t>(n - done), static_cast<off_t>(at + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    // A write that accepts no bytes would loop for ever, so it is reported as a full disk.
    if (w == 0) return -ENOSPC;
    done += w;
  }
  return done;
}

int FileSystem::sync(int fd, const std::string&) {
  return ::fsync(fd) == 0 ? 0 : -errno;
}

int FileSystem::truncate(int fd, const std::string&, int64_t bytes) {
  return ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : -errno;
}

int FileSystem::close(int fd, const std::string&) {
  return ::close(fd) == 0 ? 0 : -errno;
}

int FileSystem::erase(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : -errno;
}

int FileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

int FileSystem::syncDirectory() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int rc = ::fsync(fd);
  // errno is saved before close, which may overwrite it.
  const int err = errno;
  ::close(fd);
  return rc == 0 ? 0 : -err;
}

int FileSystem::lookup(const std::string& name, bool followLinks, FileStatus& status) {
  struct stat st {};
  const int rc = followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  if (rc != 0) return -errno;
  fill(st, status);
  return 0;
}

int FileSystem::status(int fd, FileStatus& status) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -errno;
  fill(st, status);
  return 0;
}

int64_t FileSystem::freeSpace() {
  struct statvfs vfs {};
  // A failed query reports no free space at all.
  if (::statvfs(".", &vfs) != 0) return 0;
  const unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  constexpr unsigned long long kMax = 0x7FFFFFFFFFFFFFFFull;
  // The unsigned product is clamped so it fits the signed 64-bit result.
  return static_cast<int64_t>(bytes > kMax ? kMax : bytes);
}

FileSystem& systemFileSystem() {
  static FileSystem system;
  return system;
}

FileSystem& fileSystem() {
  return current ? *current : systemFileSystem();
}

void useFileSystem(FileSystem* fs) {
  current = fs;
}

}  // namespace platform
