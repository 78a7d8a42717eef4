/*
 * Builds test databases straight on disk with plain file streams and mirrors them into the
 * workspace from ws(), so a test starts from known bytes and can compare files with recordBytes,
 * indexBytes and pageBytes. A slot must be defined first: recordBytes, putRecord and addRecord
 * throw through requireDefined until defineRaw has set fieldCount. addRecord ties the rest
 * together: it picks a free number from the in-memory index, writes the record and comment page at
 * offsets derived from that number, then rewrites both the workspace index and fileN.idx through
 * setIndex. Sandbox resets shared state on entry and exit, and the two assertion helpers classify
 * how a call ended.
 */
#include "support/fixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/program_exit.h"
#include "support/file_model.h"

namespace filora::test::fixture {
namespace {

// Copies the raw bytes of a struct into a string, so the in-memory layout of FieldDef or
// CommentPage is exactly what lands in the file.
std::string bytesOf(const void* data, size_t size) {
  return {static_cast<const char*>(data), size};
}

// A slot counts as defined only once its fieldCount is positive, which defineRaw sets.
void requireDefined(FileSlot slot) {
  if (slot < 0 || slot >= kSlots || ws().db[slot].fieldCount <= 0)
    throw std::logic_error("fixture: define the slot first");
}

// Rows left at 0 default: the label row becomes 3 + number, and number counts from 1, so the
// second field goes on row 5; the value row then follows the label row.
FieldDef makeFieldDef(const FieldSpec& field, int number) {
  FieldDef def;
  def.setName(field.name);
  def.width = static_cast<uint16_t>(field.width);
  def.labelColumn = 1;
  def.labelRow = static_cast<uint8_t>(field.labelRow ? field.labelRow : 3 + number);
  def.valueColumn = static_cast<uint8_t>(field.valueColumn);
  def.valueRow = static_cast<uint8_t>(field.valueRow ? field.valueRow : def.labelRow);
  def.searchField = field.search ? 1 : 0;
  def.exactMatch = field.exact ? 1 : 0;
  return def;
}

}  // namespace

// Clears faults, any forced free-space figure, the printer file and its failure flag before
// attaching the headless backend, so nothing from an earlier test carries over; the console is
// reset last, with the backend already attached.
Sandbox::Sandbox() {
  resetWorkspace();
  filora::test::clearFileFaults();
  filora::test::setFreeSpaceOverride(std::nullopt);
  platform::closePrinter();  // the next write opens LPT1 in this directory
  platform::setPrinterFailure(false);
  platform::attachBackend(&backend_);
  platform::resetConsole();
}

// Undoes the constructor, detaching backend_ before the final workspace reset because backend_ is
// destroyed together with the Sandbox.
Sandbox::~Sandbox() {
  filora::test::clearFileFaults();
  filora::test::setFreeSpaceOverride(std::nullopt);
  platform::setPrinterFailure(false);
  platform::closePrinter();
  platform::attachBackend(nullptr);
  resetWorkspace();
}

// Each push queues one Enter key (code 13, second value 0), which the backend hands out later.
void Sandbox::pressEnter(int times) {
  for (int i = 0; i < times; ++i) backend_.pushKey({13, 0});
}

// A blank goes in front and the result is padded to 11, so "People" becomes " People    "; a title
// of 10 or more characters is kept whole, never cut.
std::string storedTitle(std::string_view typed) {
  std::string title = " " + std::string(typed);
  if (title.size() < 11) title.resize(11, ' ');
  return title;
}

void define(FileSlot slot, std::string_view title, const std::vector<FieldSpec>& fields) {
  defineRaw(slot, storedTitle(title), fields);
}

// fieldDefs[0] holds the title record and the fields go at 1..n. Clearing fieldDefs and
// recordIndex first leaves nothing from an earlier definition of the slot. recordLength is
// computed only after the fields and fieldCount are in place.
void defineRaw(FileSlot slot, std::string_view storedName, const std::vector<FieldSpec>& fields) {
  if (slot < 0 || slot >= kSlots || fields.empty() || fields.size() > kMaxFields)
    throw std::logic_error("fixture: a definition needs a slot 0..3 and 1..23 fields");
  Workspace& w = ws();
  w.db[slot].fieldDefs = {};
  w.db[slot].fieldDefs[0].setName(std::string(storedName));
  for (size_t i = 0; i < fields.size(); ++i)
    w.db[slot].fieldDefs[i + 1] = makeFieldDef(fields[i], static_cast<int>(i + 1));
  w.db[slot].fieldCount = static_cast<int16_t>(fields.size());
  w.db[slot].fileTitle = std::string(storedName);
  w.db[slot].recordLength = computeRecordLength(slot);
  w.db[slot].recordCount = 0;
  w.db[slot].recordIndex = {};

  // The loop runs to fields.size() inclusive, so the file gets n + 1 FieldDef records back to
  // back: the title record, then every field.
  std::string def;
  for (size_t i = 0; i <= fields.size(); ++i)
    def += bytesOf(&w.db[slot].fieldDefs[i], sizeof(FieldDef));
  writeFileBytes(definitionFileName(slot), def);
  // Data, index and comment files are emptied to match recordCount 0.
  writeFileBytes(dataFileName(slot), "");
  writeFileBytes(indexFileName(slot), "");
  writeFileBytes(commentFileName(slot), "");
}

// Each field takes width + 1 bytes: a length byte, then the text cut to width, then zero filler.
// Width 10 with "Oslo" gives byte 4, the four letters and six zeros. Given fields past fieldCount
// are ignored.
std::string recordBytes(FileSlot slot, const std::vector<std::string>& fields) {
  requireDefined(slot);
  std::string out;
  for (int i = 1; i <= ws().db[slot].fieldCount; ++i) {
    const size_t width = ws().db[slot].fieldDefs[i].width;
    std::string text = i <= static_cast<int>(fields.size()) ? fields[i - 1] : "";
    text.resize(std::min(text.size(), width));
    std::string field(width + 1, '\0');
    field[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), field.begin() + 1);
    out += field;
  }
  return out;
}

// An in|out fstream does not create a file, so a file that cannot be opened for reading is created
// empty first. Seeking past the end lets the write grow the file. Any failed stream step throws.
void patchBytes(const std::string& name, int64_t offset, const std::string& bytes) {
  if (!std::ifstream(name).good()) writeFileBytes(name, "");
  std::fstream f(name, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("fixture: cannot write " + name);
}

// Record r starts at (r - 1) * recordLength, so with recordLength 21 record 3 starts at byte 42;
// widening to int64_t first keeps the product out of int range.
void putRecord(FileSlot slot, int recordNumber, const std::vector<std::string>& fields) {
  requireDefined(slot);
  patchBytes(dataFileName(slot), int64_t{recordNumber - 1} * ws().db[slot].recordLength,
             recordBytes(slot, fields));
}

// Counts up from 1 to the first number missing from the in-memory index, so entries {1, 2, 4} give
// record 3. The record and its page are written before the index is rewritten.
int addRecord(FileSlot slot, const std::vector<std::string>& fields, const CommentPage& page) {
  requireDefined(slot);
  std::vector<uint16_t> entries = indexInMemory(slot);
  int r = 1;
  while (std::find(entries.begin(), entries.end(), r) != entries.end()) ++r;
  putRecord(slot, r, fields);
  putCommentPage(slot, r, page);
  entries.push_back(static_cast<uint16_t>(r));
  setIndex(slot, entries);
  return r;
}

// An exception from one row stops the loop; rows already added stay written.
std::vector<int> addRecords(FileSlot slot, const std::vector<std::vector<std::string>>& rows) {
  std::vector<int> numbers;
  for (const auto& row : rows) numbers.push_back(addRecord(slot, row));
  return numbers;
}

// recordIndex[0] is left unused and the entries go to 1..kept. Only the first kMaxRecords reach
// the workspace, but the file gets every entry, so a test can write an index longer than the
// workspace holds.
void setIndex(FileSlot slot, const std::vector<uint16_t>& entries) {
  Workspace& w = ws();
  const size_t kept = std::min<size_t>(entries.size(), kMaxRecords);
  w.db[slot].recordIndex = {};
  std::copy_n(entries.begin(), kept, w.db[slot].recordIndex.begin() + 1);
  w.db[slot].recordCount = static_cast<int16_t>(kept);
  writeFileBytes(indexFileName(slot), indexBytes(entries));
}

// Low byte first, so entry 0x0102 is written as bytes 02 01.
std::string indexBytes(const std::vector<uint16_t>& entries) {
  std::string out;
  for (uint16_t e : entries) {
    out.push_back(static_cast<char>(e & 0xFF));
    out.push_back(static_cast<char>(e >> 8));
  }
  return out;
}

// The bound i + 1 < size drops a trailing odd byte instead of reading past the end.
std::vector<uint16_t> readIndex(FileSlot slot) {
  const std::string bytes = readFileBytes(indexFileName(slot));
  std::vector<uint16_t> entries;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    entries.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                            static_cast<uint8_t>(bytes[i + 1]) << 8));
  return entries;
}

// recordCount is clamped to 0..kMaxRecords, so a negative or oversized count still yields a valid
// slice starting at recordIndex[1].
std::vector<uint16_t> indexInMemory(FileSlot slot) {
  const int count = std::clamp<int>(ws().db[slot].recordCount, 0, kMaxRecords);
  const auto& index = ws().db[slot].recordIndex;
  return {index.begin() + 1, index.begin() + 1 + count};
}

// Each line gets a length byte, then at most kCommentLineBytes - 1 text bytes. Lines past
// kCommentLines on a screen are dropped. Screen 2 starts at line kCommentLines.
CommentPage commentPage(const std::vector<std::string>& screen1,
                        const std::vector<std::string>& screen2) {
  CommentPage page;
  auto fill = [&page](const std::vector<std::string>& lines, int first) {
    for (size_t l = 0; l < lines.size() && l < kCommentLines; ++l) {
      auto& line = page.lines[first + l];
      const size_t n = std::min<size_t>(lines[l].size(), kCommentLineBytes - 1);
      line[0] = static_cast<uint8_t>(n);
      std::memcpy(&line[1], lines[l].data(), n);
    }
  };
  fill(screen1, 0);
  fill(screen2, kCommentLines);
  return page;
}

std::string pageBytes(const CommentPage& page) {
  return bytesOf(&page, sizeof page);
}

// Page r starts at byte (r - 1) * sizeof(CommentPage) of the comment file.
void putCommentPage(FileSlot slot, int recordNumber, const CommentPage& page) {
  patchBytes(commentFileName(slot), int64_t{recordNumber - 1} * sizeof(CommentPage),
             pageBytes(page));
}

// Record numbers below 1 and pages that run past the end of the file, including a partial last
// page, give "".
std::string commentPageBytes(FileSlot slot, int recordNumber) {
  const std::string all = readFileBytes(commentFileName(slot));
  const size_t at = static_cast<size_t>(recordNumber - 1) * sizeof(CommentPage);
  if (recordNumber < 1 || at + sizeof(CommentPage) > all.size()) return "";
  return all.substr(at, sizeof(CommentPage));
}

// Scripts one Enter and requires f to throw ProgramExit with kExitFailure and an empty report.
// keysLeft must be back to its count from before pressEnter, so exactly that Enter was read.
// ScriptEnded means more keys were asked for, and a normal return also fails.
testing::AssertionResult endsThroughIoErrorExit(Sandbox& box, const std::function<void()>& f) {
  const size_t keysBefore = box.backend().keysLeft();
  box.pressEnter();
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    if (e.code != platform::kExitFailure || !e.report.empty())
      return testing::AssertionFailure()
             << "ended with code " << e.code << " and report \"" << e.report << "\"";
    if (box.backend().keysLeft() != keysBefore)
      return testing::AssertionFailure() << "ended without waiting for Enter";
    return testing::AssertionSuccess();
  } catch (const platform::ScriptEnded&) {
    return testing::AssertionFailure() << "asked for more keys than one Enter";
  }
  return testing::AssertionFailure() << "returned normally";
}

// Requires a ProgramExit with the given code and a non-empty report. No keys are scripted, so any
// key read ends in ScriptEnded and fails.
testing::AssertionResult endsWithRuntimeError(const std::function<void()>& f, int code) {
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    if (e.code != code || e.report.empty())
      return testing::AssertionFailure()
             << "ended with code " << e.code << " and report \"" << e.report << "\"";
    return testing::AssertionSuccess();
  } catch (const platform::ScriptEnded&) {
    return testing::AssertionFailure() << "asked for a key";
  }
  return testing::AssertionFailure() << "returned normally";
}

}  // namespace filora::test::fixture
