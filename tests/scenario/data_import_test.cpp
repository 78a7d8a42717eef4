// filora-data import: rows added as Add stores records, in one change;
// every refusal leaves the files byte for byte as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "data/table_text.h"
#include "platform/dir_lock.h"
#include "support/data_run.h"
#include "support/database_state.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

using fixture::Sandbox;

// The third field's label "same" marks a continuation of the field before it; export names such
// columns like "Street (2)", as the continuation test shows.
const std::vector<fixture::FieldSpec> kPeopleFields = {{"Name", 12}, {"City", 10}, {"same", 10}};

// A failed read is recorded with the reader's problem text and an empty optional is returned, so
// callers assert before dereferencing.
std::optional<DatabaseState> state() {
  std::string problem;
  auto s = readDatabaseState(problem);
  EXPECT_TRUE(s) << problem;
  return s;
}

TEST(DataImport, ExportThenImportIntoAnEmptySlotGivesTheSameRecordsAndIndex) {
  Sandbox box;
  fixture::define(0, "People", kPeopleFields);
  fixture::define(1, "Copy", kPeopleFields);
  // Numbered in key order, so that the copy's numbers are the same; stored
  // as the entry form stores them, without blanks at the ends.
  const std::vector<std::vector<std::string>> rows = {
      {"-$1F", "Hex", ""},          {"7", "Oslo", "north"},        {"007", "Bond", ""},
      {"Anna, Jr", "Rome", "x\"y"}, {"b\x82\xAB", "\xE1", "z  y"}, {"zed", "", ""}};
  // Every second row gets text on both comment screens and the others an empty page, so both kinds
  // go through the round trip.
  for (size_t i = 0; i < rows.size(); ++i)
    fixture::addRecord(
        0, rows[i],
        i % 2 ? fixture::commentPage({"line one", "", "line, \"3\""}, {"", "p2"}) : CommentPage{});
  for (const char* format : {"csv", "tsv"}) {
    SCOPED_TRACE(format);
    // Defining slot 1 again before each format starts the copy empty, so the tsv pass imports six
    // records again rather than adding six more.
    fixture::define(1, "Copy", kPeopleFields);
    const DataRun out = runData({"export", "1", "--comments", "--format", format});
    ASSERT_EQ(out.code, 0) << out.err;
    // The input name "-" makes import read the text given as standard input, the csv or tsv that
    // export just wrote.
    const DataRun in = runData({"import", "2", "-", "--format", format}, out.out);
    ASSERT_EQ(in.code, 0) << in.err;
    // The count goes to stderr and stdout stays empty.
    EXPECT_EQ(in.err, "imported 6 records\n");
    EXPECT_EQ(in.out, "");
    const auto s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->slots[1].records, s->slots[0].records);
    EXPECT_EQ(s->slots[1].comments, s->slots[0].comments);
    EXPECT_EQ(s->slots[1].index, s->slots[0].index);
    // Because the rows were numbered in key order, the copy's index matches entry for entry and so
    // byte for byte.
    EXPECT_EQ(readFileBytes("file2.idx"), readFileBytes("file1.idx"));
  }
}

// A reader that keys each row by its header (as csv.DictReader does) keeps
// every value of a layout with two continuation fields; the copy imported
// from the export, or from a header of the stored labels, holds the same
// records.
TEST(DataImport, ContinuationColumnsHaveNamesOfTheirOwnAndComeBackIn) {
  Sandbox box;
  const std::vector<fixture::FieldSpec> fields = {{"Name", 8},  {"Street", 10}, {"same", 10},
                                                  {"same", 10}, {"City", 6},    {"same", 6}};
  fixture::define(0, "People", fields);
  fixture::addRecords(0, {{"Ann", "1 High St", "Flat 2", "Rear", "Oslo", "N"},
                          {"Bob", "Main Rd", "", "Unit 9", "Rome", ""}});
  const DataRun out = runData({"export", "1"});
  ASSERT_EQ(out.code, 0) << out.err;
  std::vector<data::TableRow> rows;
  data::TableError error;
  // The export is parsed with the program's own table reader rather than by import, to see the
  // columns as another tool would.
  ASSERT_TRUE(data::readTable(out.out, data::TableFormat::kCsv, {}, rows, error)) << error.reason;
  // The header row and one row per record.
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> header = {"Name",       "Street", "Street (2)",
                                           "Street (3)", "City",   "City (2)"};
  std::vector<std::map<std::string, std::string>> keyed;
  // Row 0 is the header; each later row becomes a map from header text to value, where a repeated
  // name would keep only one of its columns.
  for (size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> byName;
    for (size_t c = 0; c < rows[r].size(); ++c) byName[rows[0][c].text] = rows[r][c].text;
    keyed.push_back(byName);
  }
  for (size_t c = 0; c < header.size(); ++c) EXPECT_EQ(rows[0][c].text, header[c]);
  EXPECT_EQ(keyed[0].size(), header.size()) << "a column lost to a repeated name";
  EXPECT_EQ(keyed[0]["Street (2)"], "Flat 2");
  EXPECT_EQ(keyed[0]["Street (3)"], "Rear");
  EXPECT_EQ(keyed[1]["Street (3)"], "Unit 9");
  EXPECT_EQ(keyed[0]["City (2)"], "N");

  // The second input keeps the export's data rows (find("\r\n") + 2 skips its header line) under a
  // header of the stored labels with "same" repeated; import must accept it as well as the
  // export's own names.
  const std::string storedLabels = "Name,Street,same,same,City,same\r\n";
  for (const std::string& input :
       {out.out, storedLabels + out.out.substr(out.out.find("\r\n") + 2)}) {
    // Redefining slot 1 on each pass starts the copy empty, so both inputs are compared with slot
    // 0 alone.
    fixture::define(1, "Copy", fields);
    const DataRun in = runData({"import", "2"}, input);
    ASSERT_EQ(in.code, 0) << in.err;
    const auto s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->slots[1].records, s->slots[0].records);
    EXPECT_EQ(s->slots[1].index, s->slots[0].index);
  }
}

TEST(DataImport, RecordsTakeTheLowestFreeNumbersAndTheIndexIsResorted) {
  Sandbox box;
  fixture::define(0, "People", {{"Name", 12}, {"City", 10}});
  fixture::putRecord(0, 1, {"Moss", "Lima"});
  fixture::putRecord(0, 2, {"Gone", "Kyiv"});  // deleted: free, its old page stays
  fixture::putRecord(0, 3, {"Alba", "Quito"});
  fixture::putCommentPage(0, 2, fixture::commentPage({"old comment"}));
  // Only records 3 and 1 are listed, Alba before Moss in key order; numbers 2 and 4 are the free
  // ones the import takes.
  fixture::setIndex(0, {3, 1});
  // The bytes Zoe must have once stored, to compare with the slot she takes in file1.dat.
  const std::string zoe = fixture::recordBytes(0, {"Zoe", "Oslo"});
  // With the byte order mark a spreadsheet may write first.
  const DataRun r =
      runData({"import", "1"}, "\xEF\xBB\xBFName,City\r\n  Zoe  ,Oslo\nBeck,\" Rome \"\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "imported 2 records\n");
  // Zoe takes number 2, Beck number 4; blanks at both ends are gone.
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{3, 4, 1, 2}));
  // Each record is zoe.size() bytes, so number 2 begins at that offset; the bytes stored there
  // must be exactly Zoe's, trimmed.
  EXPECT_EQ(readFileBytes("file1.dat").substr(zoe.size(), zoe.size()), zoe);
  const auto s = state();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->slots[0].records,
            (std::vector<std::vector<std::string>>{
                {"Alba", "Quito"}, {"Beck", "Rome"}, {"Moss", "Lima"}, {"Zoe", "Oslo"}}));
  // A new record's page is empty, over the deleted record's old one.
  EXPECT_EQ(fixture::commentPageBytes(0, 2), fixture::pageBytes(CommentPage{}));
  EXPECT_EQ(fixture::commentPageBytes(0, 4), fixture::pageBytes(CommentPage{}));
}

// A data file kept elsewhere behind a symlink serves import as it serves
// filora: the records go into the file it leads to.
TEST(DataImport, ADataFileBehindASymlinkTakesTheRecords) {
  Sandbox box;
  fixture::define(0, "People", {{"Name", 12}, {"City", 10}});
  std::filesystem::rename("file1.dat", "kept.dat");
  std::filesystem::create_symlink("kept.dat", "file1.dat");
  // A header and one row with LF line ends; afterwards file1.dat must still be a link, not
  // replaced by a regular file.
  const DataRun r = runData({"import", "1"}, "Name,City\nZoe,Oslo\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink("file1.dat"));
  // kept.dat must hold exactly Zoe's record, the only row imported.
  EXPECT_EQ(readFileBytes("kept.dat"), fixture::recordBytes(0, {"Zoe", "Oslo"}));
}

// The slot of the refusals: two records, and a record limit that the
// table reaches with the index alone.
void refusalFixture() {
  // City has width 4, so "Lisbon" with 6 characters is refused.
  fixture::define(0, "People", {{"Name", 6}, {"City", 4}});
  // Slot 1, File 2, is never defined, which the undefined-slot case relies on; File 3 is the full
  // one.
  fixture::define(2, "Full", {{"Name", 6}});
  fixture::define(3, "New", {{"Code", 6}});
  // File 4 is defined but its data file removed, for the no-data-file refusal.
  std::remove("file4.dat");
  fixture::addRecords(0, {{"Ann", "Oslo"}, {"Bob", "Rome"}});
  std::vector<uint16_t> many;
  for (uint16_t r = 1; r <= 999; ++r) many.push_back(r);
  fixture::putRecord(2, 999, {"last"});
  fixture::setIndex(2, many);
  writeFileBytes("file10.dat", "4");
}

TEST(DataImport, EveryRefusalNamesInputLineAndColumnWhereItHasThemAndChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {"too few columns",
       {"import", "1"},
       "Name,City\r\nCyd,Lima\r\nDee\r\n",
       "-:3: 1 column where the header has 2\n"},
      {"too many columns",
       {"import", "1"},
       "Name,City\r\nCyd,Lima,x\r\n",
       "-:2:3: 3 columns where the header has 2\n"},
      {"value too long",
       {"import", "1"},
       "Name,City\r\nCyd,Lisbon\r\n",
       "-:2:2: 6 characters, more than the width 4 of \"City\"\n"},
      {"no code page 437 form",
       {"import", "1"},
       "Name,City\r\n\xE2\x82\xAC"
       "5,x\r\n",
       "-:2:1: character U+20AC has no code page 437 form\n"},
      {"control character",
       {"import", "1"},
       "Name,City\r\nC\tyd,x\r\n",
       "-:2:1: control character U+0009\n"},
      {"quoted line end",
       {"import", "1"},
       "Name,City\r\nCyd,\"a\nb\"\r\n",
       "-:2:2: control character U+000A\n"},
      {"invalid UTF-8", {"import", "1"}, "Name,City\r\nCyd,\xC3\r\n", "-:2:2: not valid UTF-8\n"},
      {"overlong UTF-8",
       {"import", "1"},
       "Name,City\r\nCyd,\xC0\xAF\r\n",
       "-:2:2: not valid UTF-8\n"},
      {"empty field 1",
       {"import", "1"},
       "Name,City\r\nCyd,x\r\n   ,Lima\r\n",
       "-:3:1: field 1 is empty\n"},
      {"more than 1000 records",
       {"import", "3"},
       "Name\nX\nY\n",
       "-:3:1: more than the 1000 records a database can hold (File 3 has 999)\n"},
      {"undefined slot", {"import", "2"}, "Name\r\nX\r\n", "File 2 is not defined\n"},
      {"no data file",
       {"import", "4"},
       "Code\r\nX\r\n",
       "file4.dat is missing: start filora here once to make it\n"},
      {"header names another field",
       {"import", "1"},
       "Name,Town\r\nCyd,x\r\n",
       "-:1:2: the header must name field 2 \"City\" here\n"},
      {"header without its fields",
       {"import", "1"},
       "Name\r\nCyd\r\n",
       "-:1: the header has 1 column; File 1 has 2 fields, and \"comments 1\" and "
       "\"comments 2\" may follow them\n"},
      {"comment columns swapped",
       {"import", "1"},
       "Name,City,comments 2,comments 1\r\n",
       "-:1:3: the header must name \"comments 1\" here\n"},
      {"too many comment lines",
       {"import", "1"},
       "Name,City,comments 1,comments 2\r\nCyd,x,\"" + std::string(21, '\n') + "\",\r\n",
       "-:2:3: 22 comment lines, more than 21\n"},
      {"no header", {"import", "1"}, "", "-: the header is missing\n"},
      {"unclosed quote",
       {"import", "1"},
       "Name,City\r\nCyd,\"Lima\r\n",
       "-:2:2: a quoted value is not closed\n"},
      {"text after a closing quote",
       {"import", "1"},
       "Name,City\r\nCyd,\"Li\"ma\r\n",
       "-:2:2: text after the closing quote\n"},
      {"tsv value too long",
       {"import", "1", "--format", "tsv"},
       "Name\tCity\nCyd\tab\\tcd\n",
       "-:2:2: control character U+0009\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    refusalFixture();
    // Taken after the fixture is written, so any byte a refusal changes shows in the comparison.
    const auto before = directoryFiles();
    const DataRun r = runData(c.args, c.input);
    // Each message gives the input name "-", then the line and, where one applies, the column,
    // after the program's prefix.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "filora-data: " + c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(directoryFiles(), before);
  }
}

TEST(DataImport, RefusesBesideARunningFiloraAndAnInterruptedChange) {
  Sandbox box;
  refusalFixture();
  const std::string rows = "Name,City\r\nCyd,Lima\r\n";
  {
    platform::DirLock held;  // what a running filora holds
    std::string why;
    // The lock must be taken here first, or the refusal below would test nothing.
    ASSERT_EQ(platform::lockDirectory(held, ".", why), platform::DirLockResult::kLocked) << why;
    const auto before = directoryFiles();
    const DataRun r = runData({"import", "1"}, rows);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "filora-data: the files here are in use by another Filora\n");
    // Readers are let in: they read the files as its last change left them.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "1"}, std::vector<std::string>{"check"}}) {
      // export and check still run and print their output while the lock is held, with nothing on
      // stderr.
      const DataRun read = runData(args);
      EXPECT_EQ(read.err, "") << args[0];
      EXPECT_NE(read.out, "") << args[0];
    }
    auto after = directoryFiles();
    after.erase(platform::kChangeLockName);  // the empty file readers lock
    EXPECT_EQ(after, before);
  }
  // A journal, a temporary .out file, a .new comment file and a journal of file10: each alone must
  // block both import and export.
  for (const char* leftover : {"file1.jnl", "file3.out", "comment1.dat.new", "file10.jnl"}) {
    SCOPED_TRACE(leftover);
    writeFileBytes(leftover, "partial");
    const auto before = directoryFiles();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "1"}, std::vector<std::string>{"export", "1"}}) {
      const DataRun r = runData(args, rows);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, std::string("filora-data: a change to the files was cut short (") +
                           leftover + "): start filora here once to finish or undo it\n");
      // The refusal leaves the leftover and every other file as they were.
      EXPECT_EQ(directoryFiles(), before);
    }
    // Removed before the next one, so each leftover is tested on its own.
    std::remove(leftover);
  }
  // With the lock released at the end of the block and no leftover, the same import now succeeds.
  const DataRun r = runData({"import", "1"}, rows);
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST(DataImport, CommentColumnsFillTheNewRecordsPages) {
  Sandbox box;
  fixture::define(0, "Notes", {{"Key", 6}});
  const std::string line80(80, 'w');
  // The first screen keeps its empty line and the blanks at both ends of its third line, unlike
  // trimmed field values; ½ arrives in UTF-8 and is stored as code page 437 byte 0xAB.
  const DataRun r = runData({"import", "1"},
                            "Key,comments 1,comments 2\r\n"
                            "k,\"one\n\n \xC2\xBD three \",\"\n" +
                                line80 + "\"\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The second screen starts with an empty line, and its 80-character line is kept whole.
  EXPECT_EQ(fixture::commentPageBytes(0, 1),
            fixture::pageBytes(fixture::commentPage({"one", "", " \xAB three "}, {"", line80})));
}

}  // namespace
}  // namespace filora::test
