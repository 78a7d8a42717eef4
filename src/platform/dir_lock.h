// One program per data directory. Whoever writes the data files holds an
// advisory lock on the directory itself for as long as it runs. The lock
// belongs to an open descriptor of the directory, so the kernel drops it when
// the process ends in any way: a killed program never leaves it behind, and
// no lock file is needed.
//
//   platform::DirLock lock;
//   std::string why;
//   switch (platform::lockDirectory(lock, ".", why)) {
//     case platform::DirLockResult::kLocked: ...run...; break;
//     case platform::DirLockResult::kInUse:  ...say kFilesInUse, write nothing, fail...
//     case platform::DirLockResult::kFailed: ...say why, fail...
//   }
#pragma once

#include <string>

namespace platform {

enum class DirLockResult {
  kLocked,  // ours until unlockDirectory() or the end of the process
  kInUse,   // another process holds it
  kFailed,  // the directory cannot be opened or locked (see `why`)
};

struct DirLock {
  int fd = -1;
  DirLock() = default;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  ~DirLock();
};

// What a program says when another one holds the lock.
inline constexpr const char* kFilesInUse = "the files here are in use by another Filora";

// What a program says when the lock of the current directory cannot be its
// own, or "" once it holds it: kFilesInUse, or why it cannot be taken.
std::string lockCurrentDirectory(DirLock& lock);

// Takes the lock on `dir` without waiting. Opens nothing inside the directory
// and writes nothing.
DirLockResult lockDirectory(DirLock& lock, const std::string& dir, std::string& why);
void unlockDirectory(DirLock& lock);

// The change lock lets readers work beside the one writer. A commit holds it
// for writing from the first byte of its journal to the journal's removal; a
// reader (an export, a check) holds it for reading while it reads, and so
// sees the files as some change left them, never half way. It is an
// open-file-description lock on the empty file "filora.lck", so it belongs
// to the holder's descriptor, works between the threads and descriptors of
// one process as between processes, and goes when the process ends.
inline constexpr const char* kChangeLockName = "filora.lck";
enum class ChangeLockMode { kRead, kWrite };
struct ChangeLock {
  int fd = -1;
  ChangeLock() = default;
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  ~ChangeLock();
};
// Waits until the lock is ours. "" once it is, or why it cannot be taken. A
// reader in a directory it cannot write, where no lock file was ever made,
// holds nothing and gets "": no program can have changed anything there.
std::string lockChanges(ChangeLock& lock, ChangeLockMode mode);
void unlockChanges(ChangeLock& lock);

}  // namespace platform
