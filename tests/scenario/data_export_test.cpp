// filora-data export: the records of a slot in index order, as csv, tsv and
// JSON lines, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "screen/message.h"
#include "support/data_run.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

using fixture::Sandbox;

// Quotes, commas, blanks at the ends, code page 437 letters (130 is é, 171
// is ½), a number key; stored out of key order so that the index decides.
void people() {
  fixture::define(0, "People", {{"Name", 12}, {"City, Town", 12}, {"Note", 10}});
  fixture::putRecord(0, 1, {"Smith", "Oslo", "a \"b\""});
  fixture::putRecord(0, 2, {"10", "Rome, IT", " lead"});
  fixture::putRecord(0, 3, {"Caf\x82", "\xAB cup", "end "});
  fixture::putRecord(0, 4, {"2", "", ""});
  fixture::setIndex(0, {4, 2, 3, 1});
}

TEST(DataExport, CsvIsTheHandWrittenFileByteForByte) {
  Sandbox box;
  people();
  const DataRun r = runData({"export", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Name,\"City, Town\",Note\r\n"
            "2,,\r\n"
            "10,\"Rome, IT\",\" lead\"\r\n"
            "Caf\xC3\xA9,\xC2\xBD cup,\"end \"\r\n"
            "Smith,Oslo,\"a \"\"b\"\"\"\r\n");
}

TEST(DataExport, AnEmptySlotGivesTheHeaderOnlyAndAnUndefinedOneIsRefused) {
  Sandbox box;
  fixture::define(1, "Empty", {{"Part", 8}, {"Count", 4}});
  const std::string undefined = "filora-data: File 3 is not defined\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  } cases[] = {
      {{"export", "2"}, 0, "Part,Count\r\n", ""},
      {{"export", "2", "--format", "tsv"}, 0, "Part\tCount\n", ""},
      {{"export", "2", "--comments"}, 0, "Part,Count,comments 1,comments 2\r\n", ""},
      {{"export", "2", "--format", "jsonl"}, 0, "", ""},
      {{"export", "3"}, 1, "", undefined},
      {{"export", "3", "--format=jsonl", "--comments"}, 1, "", undefined},
  };
  for (const auto& c : cases) {
    const DataRun r = runData(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

TEST(DataExport, TsvEscapesAndCommentsJoinedWithLineEnds) {
  Sandbox box;
  fixture::define(0, "Notes", {{"Key", 6}, {"Text", 10}});
  fixture::addRecord(0, {"a\\b", "x,y \"z\""},
                     fixture::commentPage({"first", "", "third", "", ""}, {"", "two"}));
  const DataRun tsv = runData({"export", "1", "--format", "tsv", "--comments"});
  EXPECT_EQ(tsv.code, 0) << tsv.err;
  EXPECT_EQ(tsv.out,
            "Key\tText\tcomments 1\tcomments 2\n"
            "a\\\\b\tx,y \"z\"\tfirst\\n\\nthird\t\\ntwo\n");
  const DataRun csv = runData({"export", "1", "--comments"});
  EXPECT_EQ(csv.out,
            "Key,Text,comments 1,comments 2\r\n"
            "a\\b,\"x,y \"\"z\"\"\",\"first\n\nthird\",\"\ntwo\"\r\n");
}

TEST(DataExport, JsonLinesCarryTheRecordNumberAndAll42CommentLines) {
  Sandbox box;
  fixture::define(0, "Notes", {{"Key", 6}, {"Text", 10}});
  fixture::putRecord(0, 1, {"old", ""});
  fixture::putRecord(0, 2, {"b", "q\"\\"});
  fixture::putCommentPage(0, 2, fixture::commentPage({"hi"}, {"", "\xE1"}));  // 225 is ß
  fixture::setIndex(0, {2});
  const DataRun plain = runData({"export", "1", "--format", "jsonl"});
  EXPECT_EQ(plain.out, "{\"record\": 2, \"fields\": [\"b\", \"q\\\"\\\\\"]}\n");
  const DataRun with = runData({"export", "1", "--format", "jsonl", "--comments"});
  std::string screen1 = "[\"hi\"", screen2 = "[\"\", \"\xC3\x9F\"";
  for (int i = 1; i < 21; ++i) screen1 += ", \"\"";
  for (int i = 2; i < 21; ++i) screen2 += ", \"\"";
  EXPECT_EQ(with.out, "{\"record\": 2, \"fields\": [\"b\", \"q\\\"\\\\\"], \"comments\": [" +
                          screen1 + "], " + screen2 + "]]}\n");
}

// Whatever the bytes, the output is valid UTF-8 and the rows stay whole:
// control bytes come out as the pictures the screen shows, and a length
// byte above the width is cut to the width.
TEST(DataExport, StoredBytesComeOutAsTheScreenShowsThem) {
  Sandbox box;
  fixture::define(0, "Raw", {{"Key", 4}, {"Text", 6}});
  fixture::putRecord(0, 1, {"k", std::string("\x01\n\r\"\xFF", 5)});
  fixture::setIndex(0, {1});
  fixture::patchBytes("file1.dat", 0, "\xC8");  // Key's length byte 200, width 4
  const DataRun r = runData({"export", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Key: "k" and three zero filler bytes, shown blank; Text: a smiling face,
  // the pictures of LF and CR, a quote and a no-break space.
  EXPECT_EQ(r.out,
            "Key,Text\r\n"
            "\"k   \",\"\xE2\x98\xBA\xE2\x97\x99\xE2\x99\xAA\"\"\xC2\xA0\"\r\n");
}

TEST(DataExport, AnIndexEntryBeyondTheDataFileFailsWithNothingOnTheOutput) {
  Sandbox box;
  fixture::define(0, "People", {{"Name", 8}});
  fixture::addRecord(0, {"Ann"});
  fixture::setIndex(0, {1, 7});
  const auto before = directoryFiles();
  const DataRun r = runData({"export", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("filora-data: file1.dat: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << "no error numbers: " << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(directoryFiles(), before);
}

// The program without a screen ends a store failure itself only while it
// runs; afterwards the I/O-error exit shows filora's message box again.
TEST(DataExport, AfterARunAStoreFailureEndsThroughFilorasMessageBox) {
  Sandbox box;
  fixture::define(0, "People", {{"Name", 8}});
  fixture::setIndex(0, {5});
  ASSERT_EQ(runData({"export", "1"}).code, 1);
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { ioErrorExit(); }));
}

}  // namespace
}  // namespace filora::test
