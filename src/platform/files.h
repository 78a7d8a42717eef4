// Files of the current directory with a result code per operation:
// 0 success, 2 file not found, any other value a failure (DOS numbering:
// 5 access denied, 100 read error, 101 write error / disk full, 103 not open).
// Only regular files, or symlinks to them, are opened: a FIFO, a device, a
// socket or a directory under one of our names fails at once (access denied),
// so no open blocks and no read runs on for ever. The system is reached
// through file_system.h, where tests put their own model in front of it.
#pragma once

#include <cstdint>
#include <string>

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
// Opens a file that must be a regular file of its own: not a symlink, and
// with no second name (hard link) elsewhere. Anything else fails with
// kIoAccessDenied and touches nothing. For reading and syncing.
int openChecked(RecordFile& f);
// Creates or empties a temporary file of ours, as createFile does, but only
// as a regular file of its own: a symlink or a second name under the name is
// refused (kIoAccessDenied) and whatever it leads to stays untouched.
int createTemporary(RecordFile& f);
// True when `name` now names the very file that `f` has open.
bool namesOpenFile(RecordFile& f, const std::string& name);

// Is anything under the name? Present (a file of any kind, a symlink),
// absent, or unknown because the look-up itself failed (`reason` says why).
// `regular`, when given, tells whether it is a regular file (a symlink is
// not, unless followLinks looks through it to the file it leads to; a
// symlink that leads nowhere is then absent).
enum class Presence { kPresent, kAbsent, kUnknown };
Presence probeName(const std::string& name, std::string& reason, bool* regular = nullptr,
                   bool followLinks = false);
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
  int fd = -1;
  int64_t position = 0;  // of the next byte read or written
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

}  // namespace platform
