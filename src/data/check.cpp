/*
 * Builds check's report without writing anything. checkFiles reports names that are not regular
 * files and leftover change files, then loads the workspace with loadDatabases. For each slot it
 * adds a summary line and the problems found by checkDefinition and checkRecords, which compare
 * the loaded workspace with the file sizes and raw records in SlotFiles. checkRecords reads each
 * indexed record from the data file to test its length bytes, then checks the comment file's size
 * and the key order.
 */
#include "data/check.h"

#include <algorithm>
#include <array>

#include "data/change_files.h"
#include "data/text_codec.h"
#include "platform/files.h"
#include "store/commit.h"
#include "store/key_order.h"
#include "store/record_store.h"

namespace filora::data {
namespace {

using platform::kIoOk;

// The bytes are CP437 and are converted to UTF-8 for the report.
std::string quoted(const std::string& bytes) {
  return "\"" + cp437ToUtf8(bytes) + "\"";
}

std::string slotLine(FileSlot slot) {
  const Database& db = ws().db[slot];
  if (db.fieldCount == 0) return slotName(slot) + ": not defined";
  return slotName(slot) + ": defined, title " + quoted(db.fileTitle) + ", " +
         countOf(static_cast<size_t>(db.fieldCount), "field") + ", " +
         countOf(static_cast<size_t>(std::max<int>(db.recordCount, 0)), "record") +
         ", record length " + std::to_string(db.recordLength);
}

// What a definition holds that start-up cuts, passes over or resets.
void checkDefinition(FileSlot slot, const SlotFiles& files, std::vector<std::string>& problems) {
  const std::string name = definitionFileName(slot);
  // Only whole records are counted; the remainder of the division is the cut record reported next.
  const int64_t records = files.definitionBytes / static_cast<int64_t>(sizeof(FieldDef));
  if (files.definitionBytes % static_cast<int64_t>(sizeof(FieldDef)) != 0)
    problems.push_back(name + ": ends in a cut record of " +
                       countOf(files.definitionBytes % sizeof(FieldDef), "byte") +
                       ", which is not read");
  if (records > kDefinitionRecords)
    problems.push_back(name + ": " + std::to_string(records) + " records; only the first " +
                       std::to_string(kDefinitionRecords) + " are read");
  // Fields are numbered from 1, as in fieldDefs, so entry 0 is not checked as a field.
  for (size_t i = 1; i < files.definitionRecords.size(); ++i) {
    const FieldDef& def = files.definitionRecords[i];
    const std::string field = name + ": field " + std::to_string(i) + " " + quoted(def.name());
    if (def.width > 255)
      problems.push_back(field + ": width " + std::to_string(def.width) + " is cut to 255");
    if (def.exactMatch > 1)
      problems.push_back(field + ": exact-match flag " + std::to_string(def.exactMatch) +
                         " is reset to 0");
  }
}

// Index entries, the records they name, their length bytes, their comment
// pages and the key order.
void checkRecords(FileSlot slot, const SlotFiles& files, std::vector<std::string>& problems) {
  Database& db = ws().db[slot];
  const std::string index = indexFileName(slot);
  const std::string data = dataFileName(slot);
  if (db.fieldCount == 0) {
    // An undefined slot gets only a size check of its index and data files.
    for (const auto& [name, bytes] :
         {std::pair{index, files.indexBytes}, std::pair{data, files.dataBytes}})
      if (bytes > 0)
        problems.push_back(name + ": " + countOf(static_cast<size_t>(bytes), "byte") + ", but " +
                           slotName(slot) + " is not defined (filora empties it at start)");
    return;
  }
  // import adds records only to a data file that start-up has made.
  if (!platform::nameInUse(data))
    problems.push_back(data + ": missing, though " + slotName(slot) +
                       " is defined (filora makes it when it starts here)");
  if (files.indexBytes % 2 != 0) problems.push_back(index + ": ends in a cut entry");
  if (files.indexBytes / 2 > kMaxRecords)
    problems.push_back(index + ": " + std::to_string(files.indexBytes / 2) +
                       " entries; only the first " + std::to_string(kMaxRecords) + " are read");

  // firstAt[r] is the first index entry naming record r, or 0 before any does. Its kMaxRecords + 1
  // entries let records 1..kMaxRecords index it directly.
  std::array<int, kMaxRecords + 1> firstAt{};
  bool allReadable = true;
  int highest = 0;
  ClosingFile dataFile(data, 1);
  // Opened once for all entries. If opening fails, every in-range entry is reported as beyond the
  // end. ClosingFile closes the file on any way out.
  const int opened = platform::openForReading(dataFile.file);
  for (int p = 1; p <= db.recordCount; ++p) {
    const int r = db.recordIndex[p];
    const std::string entry =
        index + ": entry " + std::to_string(p) + ", record " + std::to_string(r);
    if (r < 1 || r > kMaxRecords) {
      problems.push_back(entry + ": out of range 1.." + std::to_string(kMaxRecords));
      allReadable = false;
      continue;
    }
    if (firstAt[r] != 0) {
      // A repeat is reported but leaves allReadable set, because its record was already read.
      problems.push_back(entry + ": repeated (entry " + std::to_string(firstAt[r]) + ")");
      continue;
    }
    firstAt[r] = p;
    // Record r ends at byte r * recordLength. With recordLength 100 and 250 data bytes, record 2
    // (ending at 200) is read and record 3 (ending at 300) is beyond the end.
    if (static_cast<int64_t>(r) * db.recordLength > files.dataBytes || opened != kIoOk) {
      problems.push_back(entry + ": beyond the end of " + data);
      allReadable = false;
      continue;
    }
    highest = std::max(highest, r);
    std::string bytes(db.recordLength, '\0');
    if (platform::seekRecord(dataFile.file, recordOffset(slot, r)) != kIoOk ||
        platform::readRecords(dataFile.file, bytes.data(), db.recordLength) != kIoOk) {
      problems.push_back(entry + ": cannot be read from " + data);
      allReadable = false;
      continue;
    }
    // Each field takes one length byte followed by width bytes. With widths 10 and 5, the second
    // field's length byte is at offset 11.
    size_t at = 0;
    for (int i = 1; i <= db.fieldCount; ++i) {
      const int width = db.fieldDefs[i].width;
      const int length = static_cast<uint8_t>(bytes[at]);
      if (length > width)
        problems.push_back(data + ": record " + std::to_string(r) + ", field " + std::to_string(i) +
                           ": length " + std::to_string(length) + " above the width " +
                           std::to_string(width));
      at += static_cast<size_t>(width) + 1;
    }
  }
  const int64_t pages = files.commentBytes / static_cast<int64_t>(sizeof(CommentPage));
  // Every record read needs a comment page, so the comment file must hold at least `highest`
  // pages.
  if (highest > pages)
    problems.push_back(commentFileName(slot) + ": " + countOf(static_cast<size_t>(pages), "page") +
                       ", too short for record " + std::to_string(highest));
  // Key order is compared only when every entry named a readable record and there are at least two
  // of them.
  if (!allReadable || db.recordCount < 2) return;  // no keys to read, or not all of them
  const std::vector<SortKey> keys = buildKeyList(slot);
  // keys counts from 0 while recordIndex counts from 1, so keys[p] belongs to index entry p + 1.
  for (size_t p = 1; p < keys.size(); ++p)
    if (keyGoesBefore(keys[p], keys[p - 1]))
      problems.push_back(index + ": entry " + std::to_string(p + 1) + ", record " +
                         std::to_string(db.recordIndex[p + 1]) + ", is out of key order");
}

// Every name check looks at: the slots' files, the colour file and the
// files of a change.
std::vector<std::string> checkedNames() {
  std::vector<std::string> names;
  for (FileSlot s = 0; s < kSlots; ++s)
    for (const std::string& name : slotFileNames(s)) names.push_back(name);
  names.emplace_back(kColorFileName);
  const std::vector<std::string> changeFiles = store::changeFileNames();
  names.insert(names.end(), changeFiles.begin(), changeFiles.end());
  return names;
}

}  // namespace

// Any kind of file under one of the names counts, not only a regular file.
bool anyDatabaseFile() {
  for (const std::string& name : checkedNames())
    if (platform::nameInUse(name)) return true;
  return false;
}

CheckReport checkFiles() {
  CheckReport report;
  std::vector<std::string>& problems = report.problems;
  const std::vector<std::string> names = checkedNames();
  const std::vector<std::string> changeFiles = store::changeFileNames();
  bool allRegular = true;
  for (const std::string& name : names)
    if (platform::nameInUse(name) && !platform::fileExists(name)) {
      problems.push_back(name + ": not a regular file");
      allRegular = false;
    }
  for (const std::string& name : leftoverChangeFiles()) problems.push_back(leftoverProblem(name));

  const LoadResult loaded = loadDatabases();
  // A load failure is reported only when every name was a regular file. The reason, when there is
  // one, already names the file.
  if (!loaded.unreadable.empty() && allRegular)
    problems.push_back((loaded.reason.empty() ? loaded.unreadable : loaded.reason) +
                       " (it cannot be read)");
  for (FileSlot s = 0; s < kSlots; ++s) {
    report.slotLines.push_back(slotLine(s));
    checkDefinition(s, loaded.slots[s], problems);
    checkRecords(s, loaded.slots[s], problems);
  }
  return report;
}

// The slot lines come first, one per line, and then one "problem:" line each.
std::string reportText(const CheckReport& report) {
  std::string text;
  for (const std::string& line : report.slotLines) text += line + "\n";
  for (const std::string& problem : report.problems) text += "problem: " + problem + "\n";
  if (report.problems.empty()) text += "no problems found\n";
  return text;
}

}  // namespace filora::data
