// Files of the current directory with a result code per operation:
// 0 success, 2 file not found, any other value a failure (DOS numbering:
// 5 access denied, 100 read error, 101 write error / disk full, 103 not open).
#pragma once

#include <cstdint>
#include <cstdio>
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
struct RecordFile {
  std::string name;
  int recordSize = 1;
  int fd = -1;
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
int eraseFile(const std::string& name);
int renameFile(const std::string& from, const std::string& to);
bool fileExists(const std::string& name);

// Text files, line by line.
struct TextFile {
  std::string name;
  std::FILE* fp = nullptr;
};

int openTextForReading(TextFile& f, const std::string& name);
int createTextFile(TextFile& f, const std::string& name);
bool textAtEnd(TextFile& f);
// Reads one line of up to 255 characters; the rest of a longer line is skipped.
int readTextLine(TextFile& f, std::string& line);
int writeText(TextFile& f, const std::string& text);
int closeText(TextFile& f);

// Free bytes of the current directory's file system, at most 2^31 - 1.
int64_t freeDiskSpace();

// Test control: a forced free-space figure, and injected failures.
enum class FileOp { Open, Create, Seek, Read, Write, Close, Erase, Rename };
struct FileFault {
  FileOp op;
  std::string name;  // empty: any file
  int code = kIoWriteError;
  int skip = 0;    // matching operations let through before the failure
  int times = -1;  // failures to inject; -1: every later matching operation
};
void setFreeSpaceOverride(std::optional<int64_t> bytes);
void addFileFault(const FileFault& fault);
void clearFileFaults();

}  // namespace platform
