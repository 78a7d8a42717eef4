/*
 * Turns csv or tsv text into new records of a slot in two passes. First the whole table is read,
 * and every row is checked and converted to code page 437 before anything is stored, so a refusal
 * leaves the slot as it was. checkHeader settles whether the comment columns are present, and
 * takeRows holds each row to that through takeField and takeComments. importRecords then saves the
 * collected records into one ChangeSet, sorts the index into it and commits once. Problems come
 * back as a Refusal, printed with the input's name and place.
 */
#include "data/import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/change_files.h"
#include "data/data_files.h"
#include "data/text_codec.h"
#include "model/workspace.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "store/commit.h"
#include "store/key_order.h"
#include "store/record_store.h"

namespace filora::data {
namespace {

// checkHeader compares the columns after the last field with these names by position.
constexpr const char* kCommentColumns[] = {"comments 1", "comments 2"};

// A record ready to be stored: field texts and comment page, in code page 437.
struct NewRecord {
  // Indexed by field number from 1; element 0 stays unused, so fields[f] lines up with
  // db.fieldValues[f].
  std::vector<std::string> fields;
  CommentPage page;
};

// A problem with the input, at a line and a column of it where it has one
// (0: none).
struct Refusal {
  // At 0 the place is left out: refuse prints a line only above 0, and a column only above 0
  // together with a line.
  int line = 0;
  int column = 0;
  std::string reason;
};

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Blanks at both ends go, as on the entry form.
std::string trimmed(const std::string& text) {
  // Only the space character counts as a blank; tabs stay. An empty or all-blank text gives an
  // empty result.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// withComments is set from the size alone, before any name is checked: exactly the field count, or
// two more.
bool checkHeader(FileSlot slot, const TableRow& header, bool& withComments, Refusal& refusal) {
  const Database& db = ws().db[slot];
  const size_t fields = static_cast<size_t>(db.fieldCount);
  withComments = header.size() == fields + 2;
  if (header.size() != fields && !withComments) {
    // The first column too many is a place in the input; a missing one is not.
    const int extra = header.size() > fields + 2 ? static_cast<int>(fields) + 3 : 0;
    // With 4 fields, 4 or 6 columns pass; a header of 8 points at column 7, one of 3 at no column.
    refusal = {header.front().line, extra,
               "the header has " + countOf(header.size(), "column") + "; " + slotName(slot) +
                   " has " + countOf(fields, "field") + ", and \"comments 1\" and " +
                   "\"comments 2\" may follow them"};
    return false;
  }
  const std::vector<std::string> names = columnNames(slot);
  for (size_t c = 0; c < header.size(); ++c) {
    // A field column may carry the name columnNames gives it or the field's own name converted
    // from code page 437; comment columns must match exactly.
    if (c < fields ? header[c].text == names[c] ||
                         header[c].text == cp437ToUtf8(db.fieldDefs[c + 1].name())
                   : header[c].text == kCommentColumns[c - fields])
      continue;
    const std::string expected = c < fields ? names[c] : kCommentColumns[c - fields];
    refusal = {header[c].line, header[c].column,
               "the header must name " +
                   (c < fields ? "field " + std::to_string(c + 1) + " " + quoted(expected)
                               : quoted(expected)) +
                   " here"};
    return false;
  }
  return true;
}

// Trimming comes after conversion and before the width check, so blanks around a value never count
// against the width, and a field 1 of only blanks counts as empty.
bool takeField(FileSlot slot, int field, const TableCell& cell, std::string& stored,
               Refusal& refusal) {
  const FieldDef& def = ws().db[slot].fieldDefs[field];
  const TextConversion text = utf8ToCp437(cell.text);
  if (text.problem != TextProblem::kNone) {
    refusal = {cell.line, cell.column, describeProblem(text)};
    return false;
  }
  stored = trimmed(text.bytes);
  if (stored.size() > def.width) {
    refusal = {cell.line, cell.column,
               std::to_string(stored.size()) + " characters, more than the width " +
                   std::to_string(def.width) + " of " + quoted(cp437ToUtf8(def.name()))};
    return false;
  }
  if (field == 1 && stored.empty()) {
    refusal = {cell.line, cell.column, "field 1 is empty"};
    return false;
  }
  return true;
}

// One comment screen: lines joined with LF, at most 21 of at most 80
// characters, stored as given.
bool takeComments(const TableCell& cell, int screen, CommentPage& page, Refusal& refusal) {
  // An empty cell gives no lines and writes nothing to the page; otherwise each LF starts a line,
  // so "a\nb\n" gives three lines, the last empty.
  std::vector<std::string> lines;
  size_t from = 0;
  while (!cell.text.empty()) {
    const size_t end = cell.text.find('\n', from);
    lines.push_back(cell.text.substr(from, end == std::string::npos ? end : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (lines.size() > static_cast<size_t>(kCommentLines)) {
    refusal = {
        cell.line, cell.column,
        countOf(lines.size(), "comment line") + ", more than " + std::to_string(kCommentLines)};
    return false;
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    const TextConversion text = utf8ToCp437(lines[l]);
    if (text.problem != TextProblem::kNone) {
      refusal = {cell.line, cell.column,
                 "comment line " + std::to_string(l + 1) + ": " + describeProblem(text)};
      return false;
    }
    // Each stored line is a length byte followed by the text, which leaves kCommentLineBytes - 1
    // bytes for it.
    if (text.bytes.size() > kCommentLineBytes - 1u) {
      refusal = {cell.line, cell.column,
                 "comment line " + std::to_string(l + 1) + " has " +
                     std::to_string(text.bytes.size()) + " characters, more than " +
                     std::to_string(kCommentLineBytes - 1)};
      return false;
    }
    auto& line = page.lines[static_cast<size_t>(screen * kCommentLines) + l];
    line[0] = static_cast<uint8_t>(text.bytes.size());
    std::copy(text.bytes.begin(), text.bytes.end(), line.begin() + 1);
  }
  return true;
}

// Rows are held to the header's column count, not the field count, so each row must carry the
// comment columns exactly when the header does. The first faulty cell stops the work.
bool takeRows(FileSlot slot, const std::vector<TableRow>& rows, bool withComments,
              std::vector<NewRecord>& records, Refusal& refusal) {
  const int fields = ws().db[slot].fieldCount;
  const size_t columns = rows.front().size();
  for (size_t r = 1; r < rows.size(); ++r) {
    const TableRow& row = rows[r];
    if (row.size() != columns) {
      // The first column too many is a place in the input; a missing one is not.
      refusal = {
          row.front().line, row.size() > columns ? static_cast<int>(columns) + 1 : 0,
          countOf(row.size(), "column") + " where the header has " + std::to_string(columns)};
      return false;
    }
    NewRecord record;
    record.fields.resize(static_cast<size_t>(fields) + 1);
    for (int f = 1; f <= fields; ++f)
      if (!takeField(slot, f, row[static_cast<size_t>(f - 1)], record.fields[f], refusal))
        return false;
    if (withComments)
      for (int screen = 0; screen < 2; ++screen)
        if (!takeComments(row[static_cast<size_t>(fields + screen)], screen, record.page, refusal))
          return false;
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace

int importRecords(FileSlot slot, TableFormat format, std::string_view input,
                  const std::string& inputName, std::FILE* err) {
  Workspace& w = ws();
  Database& db = w.db[slot];
  const auto say = [&](const std::string& message) {
    std::fprintf(err, "filora-data: %s\n", message.c_str());
    return platform::kExitFailure;
  };
  const auto refuse = [&](const Refusal& r) {
    std::string place = inputName + ":";
    if (r.line > 0) place += std::to_string(r.line) + ":";
    if (r.line > 0 && r.column > 0) place += std::to_string(r.column) + ":";
    return say(place + " " + r.reason);
  };
  if (db.fieldCount == 0) return say(slotName(slot) + " is not defined");
  // Start-up makes the data file of a defined slot; records are added to it.
  // A symlink to the data file elsewhere serves, as it does for filora.
  if (!regularFileThere(dataFileName(slot), true))
    return say(dataFileName(slot) + " is missing: start filora here once to make it");

  // A byte order mark, as spreadsheets write before UTF-8, is no text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());
  const int count = std::clamp<int>(db.recordCount, 0, kMaxRecords);
  std::vector<TableRow> rows;
  TableError error;
  TableLimits limits;
  // Room for the header and only the slot's free records: with 3 free, 4 rows are read and a fifth
  // is refused as too many.
  limits.rows = 1 + static_cast<size_t>(kMaxRecords - count);
  limits.columns = static_cast<size_t>(db.fieldCount) + 2;
  if (!readTable(input, format, limits, rows, error)) {
    // Only a row limit, or too many columns on the header line, gets a reason in the slot's terms;
    // other faults keep the reader's reason.
    if (error.tooManyRows)
      error.reason = "more than the " + std::to_string(kMaxRecords) +
                     " records a database can hold (" + slotName(slot) + " has " +
                     std::to_string(count) + ")";
    else if (error.line == 1 && error.tooManyColumns)
      error.reason = "the header has more columns than " + slotName(slot) + " has fields, " +
                     "with \"comments 1\" and \"comments 2\"";
    return refuse({error.line, error.column, error.reason});
  }
  // Empty input, or input that was only a byte order mark, has no rows at all.
  if (rows.empty()) return refuse({0, 0, "the header is missing"});

  Refusal refusal;
  bool withComments = false;
  std::vector<NewRecord> records;
  if (!checkHeader(slot, rows.front(), withComments, refusal) ||
      !takeRows(slot, rows, withComments, records, refusal))
    return refuse(refusal);
  if (records.empty()) {
    std::fprintf(err, "imported %s\n", countOf(0, "record").c_str());
    return platform::kExitSuccess;
  }

  // Every record as Add stores it (the lowest free number, its comment page
  // with it), then the index in key order: one change for all of them.
  store::ChangeSet changes(store::journalFileName(slot));
  // Storing starts only after every row has passed, so each refusal above returns with the
  // workspace and files untouched.
  for (NewRecord& record : records) {
    for (int f = 1; f <= db.fieldCount; ++f) db.fieldValues[f] = record.fields[f];
    w.commentBuffer = record.page;
    int pos = db.recordCount;
    saveRecord(slot, 0, pos, changes);
  }
  uint8_t recordsChanged = 0;
  sortIndexByKey(slot, recordsChanged, changes);
  const store::CommitResult result = store::commitChanges(changes);
  // The message names the cause from failureNote when there is one, else the result's file, and
  // whether the journal file exists decides which outcome it reports.
  if (!result.ok()) {
    const std::string why = platform::failureNote();
    const bool journalled = platform::fileExists(changes.journal);
    return say("cannot write " + (why.empty() ? result.file : why) + ": " +
               (journalled ? "the import is recorded in " + changes.journal +
                                 " and is finished when filora next starts here"
                           : std::string("nothing was imported")));
  }
  std::fprintf(err, "imported %s\n", countOf(records.size(), "record").c_str());
  return platform::kExitSuccess;
}

}  // namespace filora::data
