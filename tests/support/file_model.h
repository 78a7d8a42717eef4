// A model of the file system that tests put in front of the real one
// (platform/file_system.h): it counts and traces the seam's operations,
// fails the ones a test names, ends the "process" at a chosen operation, and
// knows what a power cut would leave on disk. With nothing asked of it, it
// hands every call on unchanged. Any function below puts it in place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"

namespace filora::test {

using platform::FileOp;

// A forced free-space figure, and injected failures.
struct FileFault {
  FileOp op;
  std::string name;  // empty: any file
  int code = platform::kIoWriteError;
  int skip = 0;    // matching operations let through before the failure
  int times = -1;  // failures to inject; -1: every later matching operation
};
void setFreeSpaceOverride(std::optional<int64_t> bytes);
// Called before every operation; an empty function removes it.
void setFileOperationHook(std::function<void(FileOp, const std::string&)> hook);
void addFileFault(const FileFault& fault);
// Also ends the tracing, the crash point, the failing operation and the
// durability model below.
void clearFileFaults();

// Every operation is counted and can be traced. Operations that change what
// a power cut could leave on disk (create, write, truncate, sync, erase,
// rename) are also counted by themselves.
struct FileOpRecord {
  FileOp op;
  std::string name;
};
void startFileOpTrace();
const std::vector<FileOpRecord>& fileOpTrace();
int64_t changingFileOps();
bool changesDisk(FileOp op);

// A simulated end of the process: thrown right after the n-th changing
// operation (counted from startFileOpTrace), so that it is the last one that
// reaches the disk. From then on every operation fails without touching
// anything, as nothing runs in a dead process.
struct SimulatedCrash {};
void crashAfterChangingOp(int64_t n);
// Operation n (counted over all operations from startFileOpTrace) fails
// with the system error number err, without being performed.
void failOperation(int64_t n, int err);

// Syncs succeed without reaching the disk.
void skipSyncs(bool skip);

// What survives a power cut: a file's contents as of its last sync, the
// directory's entries as of the last directory sync. It starts with
// everything in the current directory durable. Files created but never
// synced come back empty.
void startDurabilityModel();
// Directory contents (file name to bytes) that a power cut now could leave:
// the first drops every unsynced change; the others keep the unsynced
// directory entries and/or the unsynced contents of some files, in every
// combination up to maxStates states.
using DirectoryState = std::vector<std::pair<std::string, std::string>>;
std::vector<DirectoryState> powerCutStates(size_t maxStates);

}  // namespace filora::test
