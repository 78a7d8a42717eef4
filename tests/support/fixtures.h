// Makes a database exist on disk AND in the workspace, for tests that need
// one: a definition, records, an index and comment pages, written in the
// current directory in the stored formats; and the expected bytes to compare
// files with.
//
//   fixture::Sandbox box;  // fresh dir, workspace, console; no faults
//   fixture::define(0, "People", {{"Name", 20}, {"City", 10, true}});
//   int r = fixture::addRecord(0, {"Smith", "Oslo"});
//   EXPECT_EQ(readFileBytes("file1.dat"), fixture::recordBytes(0, {"Smith", "Oslo"}));
//
// Fixtures write with plain file streams, never through the platform's file
// service, so injected faults do not touch them. Bytes are std::string.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/workspace.h"
#include "platform/headless_backend.h"
#include "support/scenario.h"

namespace filora::test::fixture {

// A clean start for a unit test: a scratch directory as the current
// directory, a fresh workspace, no injected faults or free-space figure, and a
// headless console (so message boxes and the I/O-error exit can run; script
// Enter with pressEnter()).
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  platform::HeadlessBackend& backend() { return backend_; }
  void pressEnter(int times = 1);

 private:
  ScratchDir dir_;
  platform::HeadlessBackend backend_;
};

// One field of a definition. Rows 0 place field i on row 3 + i (value beside
// its name from column 19).
struct FieldSpec {
  std::string name;
  int width = 10;
  bool search = false;
  bool exact = false;
  int labelRow = 0;
  int valueColumn = 19;
  int valueRow = 0;
};

// The title as the wizard stores it: a blank, then the title padded to 10.
std::string storedTitle(std::string_view typed);

// A fresh database in the slot: fileN.def written (title record and fields),
// fileN.dat, fileN.idx and commentN.dat emptied; fieldDefs, fieldCount,
// fileTitle and recordLength set; no records.
void define(FileSlot slot, std::string_view title, const std::vector<FieldSpec>& fields);
// The same with the title record's name exactly as given.
void defineRaw(FileSlot slot, std::string_view storedName, const std::vector<FieldSpec>& fields);

// One record as stored: per field a length byte, the text (cut to the width)
// and zero filler. Missing trailing fields are empty.
std::string recordBytes(FileSlot slot, const std::vector<std::string>& fields);
// Writes the record at record number r of fileN.dat (the file grows as
// needed); the index is not touched.
void putRecord(FileSlot slot, int recordNumber, const std::vector<std::string>& fields);
// Stores a record at the lowest free number with its comment page (empty
// unless given) and appends the number to the index, in the workspace and
// in fileN.idx. Returns the record number.
int addRecord(FileSlot slot, const std::vector<std::string>& fields, const CommentPage& page = {});
// Adds one record per row, in order; returns their numbers.
std::vector<int> addRecords(FileSlot slot, const std::vector<std::vector<std::string>>& rows);

// recordIndex and recordCount of the slot, and fileN.idx, set to entries
// (at most 1000 go to the workspace; all go to the file).
void setIndex(FileSlot slot, const std::vector<uint16_t>& entries);
// Index file bytes: 16-bit little-endian entries.
std::string indexBytes(const std::vector<uint16_t>& entries);
// The entries of fileN.idx (a trailing odd byte is ignored).
std::vector<uint16_t> readIndex(FileSlot slot);
// recordIndex[slot][1..recordCount].
std::vector<uint16_t> indexInMemory(FileSlot slot);

// A comment page with the given lines of screen 1 and screen 2.
CommentPage commentPage(const std::vector<std::string>& screen1,
                        const std::vector<std::string>& screen2 = {});
std::string pageBytes(const CommentPage& page);
// Writes page r - 1 of commentN.dat (the file grows as needed).
void putCommentPage(FileSlot slot, int recordNumber, const CommentPage& page);
// Page r - 1 of commentN.dat as bytes ("" when the file is shorter).
std::string commentPageBytes(FileSlot slot, int recordNumber);

// Runs f with Enter scripted and tells whether it ended through the I/O-error
// exit: the message box waited for Enter, then exit code 1 without a report.
testing::AssertionResult endsThroughIoErrorExit(Sandbox& box, const std::function<void()>& f);
// Tells whether f ended with a run-time error report carrying code.
testing::AssertionResult endsWithRuntimeError(const std::function<void()>& f, int code);

// Overwrites bytes of a file at an offset (the file grows as needed).
void patchBytes(const std::string& name, int64_t offset, const std::string& bytes);

}  // namespace filora::test::fixture
