/*
 * Takes two kinds of lock, each owned by an open descriptor kept in the lock object. One is an
 * exclusive, non-waiting flock on a directory. The other is a waiting read or write record lock on
 * the change-lock file. Every take first releases what the object held. Releasing means closing
 * the descriptor, which the destructors also do.
 */
#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DirLock::~DirLock() {
  unlockDirectory(*this);
}

DirLockResult lockDirectory(DirLock& lock, const std::string& dir, std::string& why) {
  unlockDirectory(lock);
  // O_DIRECTORY makes a path that is not a directory fail here, reported with its errno text.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = dir + ": " + std::strerror(errno);
    return DirLockResult::kFailed;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    // The descriptor is closed in both failure cases, so the lock object holds nothing.
    if (err == EWOULDBLOCK) return DirLockResult::kInUse;
    why = dir + ": " + std::strerror(err);
    return DirLockResult::kFailed;
  }
  lock.fd = fd;
  return DirLockResult::kLocked;
}

std::string lockCurrentDirectory(DirLock& lock) {
  std::string why;
  switch (lockDirectory(lock, ".", why)) {
    case DirLockResult::kLocked:
      return {};
    case DirLockResult::kInUse:
      return kFilesInUse;
    case DirLockResult::kFailed:
      break;
  }
  return "cannot lock the data directory: " + why;
}

void unlockDirectory(DirLock& lock) {
  if (lock.fd >= 0) ::close(lock.fd);
  lock.fd = -1;
}

ChangeLock::~ChangeLock() {
  unlockChanges(*this);
}

std::string lockChanges(ChangeLock& lock, ChangeLockMode mode) {
  unlockChanges(lock);
  const bool write = mode == ChangeLockMode::kWrite;
  const int flags = (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(kChangeLockName, flags | O_CREAT, 0644);
  // On EACCES or EROFS a reader retries without O_CREAT; if the file does not exist either, it
  // returns "" and holds nothing.
  if (fd < 0 && !write && (errno == EACCES || errno == EROFS)) {
    fd = ::open(kChangeLockName, flags);
    if (fd < 0 && errno == ENOENT) return {};
  }
  if (fd < 0) return std::string(kChangeLockName) + ": " + std::strerror(errno);
  struct flock range {};
  range.l_type = write ? F_WRLCK : F_RDLCK;
  // The zero-initialized l_start and l_len cover the whole file.
  range.l_whence = SEEK_SET;  // the whole file, whatever its length
  int r;
  do {
    // Unlike the directory lock, this call waits until no conflicting holder remains.
    r = ::fcntl(fd, F_OFD_SETLKW, &range);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    return std::string(kChangeLockName) + ": " + std::strerror(err);
  }
  lock.fd = fd;
  return {};
}

void unlockChanges(ChangeLock& lock) {
  if (lock.fd >= 0) ::close(lock.fd);
  lock.fd = -1;
}

}  // namespace platform
