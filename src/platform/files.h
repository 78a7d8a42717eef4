// Files of the current directory with a result code per operation:
// 0 success, 2 file not found, any other value a failure (DOS numbering:
// 5 access denied, 100 read error, 101 write error / disk full, 103 not open).
// Only regular files, or symlinks to them, are opened: a FIFO, a device, a
// socket or a directory under one of our names fails at once (access denied),
// so no open blocks and no read runs on for ever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

constexpr int kIoOk = 0;
constexpr int kIoNotFound = 2;
constexpr int kIoAccessDenied = 5;
constexpr int kIoReadError = 100;
constexpr int kIoWriteError = 101;
constexpr int kIoNotOpen = 103;

// A file of fixed-size records, bound to a name; opened and closed per use.
// Reads and writes go to `position` (a byte offset that seekRecord sets and
// each transfer moves on), each in one positioned system call, so a seek
// costs none.
struct RecordFile {
  std::string name;
  int recordSize = 1;
  int fd = -1;
  int64_t position = 0;
};

void bindFile(RecordFile& f, const std::string& name, int recordSize);
int openExisting(RecordFile& f);  // read and write, no truncation
int openForReading(RecordFile& f);
int createFile(RecordFile& f);  // create or truncate
int seekRecord(RecordFile& f, int64_t record);
// Reads n whole records; fewer than n is a failure (kIoReadError).
int readRecords(RecordFile& f, void* buffer, int n);
// Reads up to n whole records and reports how many were read.
int readSomeRecords(RecordFile& f, void* buffer, int n, int& recordsRead);
int writeRecords(RecordFile& f, const void* buffer, int n);
int fileSizeRecords(RecordFile& f, int64_t& records);
int closeFile(RecordFile& f);
// Makes what was written to the open file durable (fsync).
int syncFile(RecordFile& f);
// Cuts or extends the open file to `bytes` bytes.
int truncateFile(RecordFile& f, int64_t bytes);
int eraseFile(const std::string& name);
int renameFile(const std::string& from, const std::string& to);
bool fileExists(const std::string& name);
// True when anything at all is there under the name: a regular file, a
// directory, a FIFO, a device, a socket, a symlink (one that leads nowhere
// too). Nothing is opened.
bool nameInUse(const std::string& name);
// Makes the current directory's entries durable: files created, renamed or
// erased since the last call survive a power cut only after it.
int syncDirectory();

// Text files, line by line.
struct TextFile {
  std::string name;
  std::FILE* fp = nullptr;
};

int openTextForReading(TextFile& f, const std::string& name);
int createTextFile(TextFile& f, const std::string& name);
bool textAtEnd(TextFile& f);
// Reads one line of up to 255 characters. The rest of a longer line is
// skipped (memory stays bounded whatever its length), or left unread for a
// reader that needs only the start of the file.
constexpr size_t kTextLineMax = 255;
enum class LongLine { kSkipRest, kLeaveRest };
int readTextLine(TextFile& f, std::string& line, LongLine longLine = LongLine::kSkipRest);
int writeText(TextFile& f, const std::string& text);
int closeText(TextFile& f);

// Free bytes of the current directory's file system, at most 2^31 - 1.
int64_t freeDiskSpace();

// Test control: a forced free-space figure, and injected failures.
enum class FileOp { Open, Create, Seek, Read, Write, Close, Erase, Rename, Sync, Truncate };
struct FileFault {
  FileOp op;
  std::string name;  // empty: any file
  int code = kIoWriteError;
  int skip = 0;    // matching operations let through before the failure
  int times = -1;  // failures to inject; -1: every later matching operation
};
void setFreeSpaceOverride(std::optional<int64_t> bytes);
// Called before every operation of this seam; an empty function removes it.
void setFileOperationHook(std::function<void(FileOp, const std::string&)> hook);
void addFileFault(const FileFault& fault);
// Also ends the tracing, the crash point, the failing operation and the
// durability model below.
void clearFileFaults();

// Test control: every operation of this seam is counted and can be traced.
// Operations that change what a power cut could leave on disk (create,
// write, truncate, sync, erase, rename) are also counted by themselves.
struct FileOpRecord {
  FileOp op;
  std::string name;
};
void startFileOpTrace();
const std::vector<FileOpRecord>& fileOpTrace();
int64_t changingFileOps();

// A simulated end of the process: thrown right after the n-th changing
// operation (counted from startFileOpTrace), so that it is the last one that
// reaches the disk. From then on every operation fails without touching
// anything, as nothing runs in a dead process.
struct SimulatedCrash {};
void crashAfterChangingOp(int64_t n);
// Operation n (counted over all operations from startFileOpTrace) fails
// with the result code the error number err gives, without being performed.
void failOperation(int64_t n, int err);

// For benchmarks: syncs succeed without reaching the disk, to show what
// they cost.
void skipSyncs(bool skip);

// A model of what survives a power cut: a file's contents as of its last
// sync, the directory's entries as of the last directory sync. It starts
// with everything in the current directory durable. Files created but
// never synced come back empty.
void startDurabilityModel();
// Directory contents (file name to bytes) that a power cut now could leave:
// the first drops every unsynced change; the others keep the unsynced
// directory entries and/or the unsynced contents of some files, in every
// combination up to maxStates states.
using DirectoryState = std::vector<std::pair<std::string, std::string>>;
std::vector<DirectoryState> powerCutStates(size_t maxStates);

}  // namespace platform
