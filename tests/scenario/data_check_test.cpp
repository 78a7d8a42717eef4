// filora-data check: a report of the four databases, and one line for each
// problem of a table of damaged files; the files stay as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "store/journal.h"
#include "support/data_run.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

using fixture::Sandbox;

// Three records in key order, comment pages for all of them.
void clean() {
  // Slot 0 is the one the report calls File 1. A field is stored as a length byte and then its
  // width, so a record is 9 + 11 = 20 bytes, the record length the report expects; the
  // length-above-width case patches byte 2 * 20 + 9, City's length byte in record 3.
  fixture::define(0, "People", {{"Name", 8}, {"City", 10}});
  // Added in key order, so the index lists 1, 2, 3, and only the swapped index of the key-order
  // case breaks that order.
  fixture::addRecords(0, {{"Alba", "Rome"}, {"Beck", "Oslo"}, {"Cruz", "Lima"}});
  // One empty page per record, so comment1.dat reaches record 3; the too-short case cuts it back
  // to two pages and five bytes.
  for (int r = 1; r <= 3; ++r) fixture::putCommentPage(0, r, CommentPage{});
  // file10.dat belongs to the clean set, so the dangling-symlink case has a regular file for the
  // link to take the place of.
  writeFileBytes("file10.dat", "4");
}

// The raw bytes of one definition record, sizeof(FieldDef) long, ready to be appended to
// file1.def.
std::string definitionRecord(const FieldDef& def) {
  return std::string(reinterpret_cast<const char*>(&def), sizeof def);
}

// File 3 is defined with no records, so the report covers a defined empty slot beside two
// undefined ones; its record length is 6 + 1 = 7.
TEST(DataCheck, CleanFilesGiveTheReportAndExitCode0) {
  Sandbox box;
  clean();
  fixture::define(2, "Stock", {{"Part", 6}});
  const auto before = directoryFiles();
  const DataRun r = runData({"check"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "File 1: defined, title \" People    \", 2 fields, 3 records, record length 20\n"
            "File 2: not defined\n"
            "File 3: defined, title \" Stock     \", 1 field, 0 records, record length 7\n"
            "File 4: not defined\n"
            "no problems found\n");
  EXPECT_EQ(directoryFiles(), before);
}

// Where no Filora file is there is nothing to check: that is no clean bill.
// Files start-up makes are no problem when missing, but a defined slot's
// data file is, as import refuses the slot without it.
TEST(DataCheck, NoFilesAtAllIsARefusalAndAMissingDataFileAProblem) {
  Sandbox box;
  // With no Filora file at all, check refuses on stderr with code 1, prints no report and creates
  // nothing.
  DataRun r = runData({"check"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "filora-data: no Filora files in .\n");
  EXPECT_TRUE(directoryFiles().empty());
  std::ofstream("file2.def").close();  // any Filora file: an undefined slot is no problem
  r = runData({"check"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;

  fixture::define(0, "People", {{"Name", 8}});
  for (const char* name : {"file1.idx", "comment1.dat"}) std::remove(name);
  r = runData({"check"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  std::remove("file1.dat");
  const auto before = directoryFiles();
  r = runData({"check"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("problem: file1.dat: missing, though File 1 is defined"), std::string::npos)
      << r.out;
  EXPECT_EQ(directoryFiles(), before);
  // Import into the slot whose data file is missing must fail as well, so check never passes a
  // slot that import would refuse.
  const DataRun import = runData({"import", "1"}, "Name\r\nAnn\r\n");
  EXPECT_EQ(import.code, 1) << "check and import agree";
}

TEST(DataCheck, EveryDamageOfTheTableIsReportedAndNothingChanges) {
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string problem;
  } cases[] = {
      {"cut definition record", [] { fixture::patchBytes("file1.def", 3 * 264, "xyz"); },
       "problem: file1.def: ends in a cut record of 3 bytes, which is not read"},
      {"too many definition records",
       [] {
         std::string extra;
         // file1.def holds a first record and one per field, three records of sizeof(FieldDef)
         // bytes; 22 copies of the last field record written at its end make 25, one past the 24
         // that are read.
         for (int i = 0; i < 22; ++i) extra += definitionRecord(ws().db[0].fieldDefs[2]);
         fixture::patchBytes("file1.def", 3 * 264, extra);
       },
       "problem: file1.def: 25 records; only the first 24 are read"},
      {"width above 255", [] { fixture::patchBytes("file1.def", 2 * 264 + 256, "\x2C\x01"); },
       "problem: file1.def: field 2 \"City\": width 300 is cut to 255"},
      {"exact-match flag", [] { fixture::patchBytes("file1.def", 264 + 263, "\x02"); },
       "problem: file1.def: field 1 \"Name\": exact-match flag 2 is reset to 0"},
      {"entry out of range",
       [] {
         // Both 0 and 1001 lie outside 1..1000; the expected line is the one for entry 2, entries
         // being counted from 1.
         fixture::setIndex(0, {1, 0, 2, 3, 1001});
       },
       "problem: file1.idx: entry 2, record 0: out of range 1..1000"},
      {"entry repeated",
       [] {
         // Entry 4 names record 2 a second time; the message points back to entry 2, where it
         // first appeared.
         fixture::setIndex(0, {1, 2, 3, 2});
       },
       "problem: file1.idx: entry 4, record 2: repeated (entry 2)"},
      {"not in key order",
       [] {
         // Records 1, 2 and 3 hold Alba, Beck and Cruz, so listing Cruz before Beck breaks key
         // order at entry 3.
         fixture::setIndex(0, {1, 3, 2});
       },
       "problem: file1.idx: entry 3, record 2, is out of key order"},
      {"record beyond the data file",
       [] {
         // file1.dat holds three records of 20 bytes, so record 4 starts past its end.
         fixture::setIndex(0, {1, 2, 3, 4});
       },
       "problem: file1.idx: entry 4, record 4: beyond the end of file1.dat"},
      {"cut index entry", [] { fixture::patchBytes("file1.idx", 6, "\x01"); },
       "problem: file1.idx: ends in a cut entry"},
      {"length above width", [] { fixture::patchBytes("file1.dat", 2 * 20 + 9, "\x0B"); },
       "problem: file1.dat: record 3, field 2: length 11 above the width 10"},
      {"comment file too short",
       [] { std::filesystem::resize_file("comment1.dat", 2 * sizeof(CommentPage) + 5); },
       "problem: comment1.dat: 2 pages, too short for record 3"},
      {"journal left", [] { writeFileBytes("file2.jnl", "FJRNL001"); },
       "problem: file2.jnl: left by an interrupted change (filora finishes or undoes it when it "
       "starts here)"},
      {"journal that cannot be finished",
       [] {
         // A journal in the form store::encodeJournal writes, holding one write to file1.dat;
         // check still reports that file2.jnl cannot be finished, gives the advice, and leaves it
         // in place.
         writeFileBytes("file2.jnl",
                        store::encodeJournal({{store::EditKind::Write, "file1.dat", 0, "zz"}}));
       },
       "problem: file2.jnl: cannot be finished: file2.jnl: names another file; file2.jnl is left "
       "as it is. To finish the change, free space or fix permissions and start again; to keep "
       "the files as they are now, move file2.jnl aside"},
      {"temporary file left", [] { writeFileBytes("file1.out", "xx"); },
       "problem: file1.out: left by an interrupted change (filora finishes or undoes it when it "
       "starts here)"},
      {"index of an undefined slot",
       [] { writeFileBytes("file4.idx", std::string("\x01\x00", 2)); },
       "problem: file4.idx: 2 bytes, but File 4 is not defined (filora empties it at start)"},
      {"a directory", [] { std::filesystem::create_directory("file2.def"); },
       "problem: file2.def: not a regular file"},
      {"a directory as a journal", [] { std::filesystem::create_directory("file3.jnl"); },
       "problem: file3.jnl: not a regular file"},
      {"a FIFO",
       [] {
         ::mkfifo("comment1.dat.tmp", 0600), std::filesystem::remove("comment1.dat"),
             std::filesystem::rename("comment1.dat.tmp", "comment1.dat");
       },
       "problem: comment1.dat: not a regular file"},
      {"a dangling symlink",
       [] {
         // The comma operator runs the three calls left to right: a link to a missing target takes
         // the place of file10.dat, which then is not a regular file.
         std::filesystem::create_symlink("nowhere", "file10.dat.x"),
             std::filesystem::remove("file10.dat"),
             std::filesystem::rename("file10.dat.x", "file10.dat");
       },
       "problem: file10.dat: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh sandbox and clean set for each case, so one damage never adds to the next.
    Sandbox box;
    clean();
    c.damage();
    const auto before = directoryFiles();
    const DataRun r = runData({"check"});
    EXPECT_EQ(r.code, 1);
    // Searching with a line end on both sides means the problem must be a whole line after at
    // least one other line, not part of a longer one.
    EXPECT_NE(r.out.find("\n" + c.problem + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("no problems found"), std::string::npos);
    EXPECT_EQ(directoryFiles(), before);
  }
}

}  // namespace
}  // namespace filora::test
