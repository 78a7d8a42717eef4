/*
 * Checks how sort keys are made and ordered. parseWholeNumber decides whether a text is a 32-bit
 * whole number, and makeSortKey folds and cuts a text into a SortKey. sortIndexByKey orders a
 * stored list's index by its first field and writes the result both to memory and to the index
 * file. Numbers sort first by value, then texts by folded bytes compared unsigned on at most 50
 * characters, then empty fields through a sentinel key; equal keys keep their earlier order.
 * buildFieldKeys and sortEntriesByKey apply the same keys to any field and entry list; list 0
 * lives in file1.dat and file1.idx, list 1 in file2.idx.
 */
#include "store/key_order.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/record_store.h"
#include "support/fixtures.h"

namespace filora {
namespace {

namespace fixture = test::fixture;
using test::readFileBytes;

// ---- The whole-number test ----

struct WholeNumberCase {
  std::string text;
  bool isNumber;
  int32_t value;
};

class KeyOrderWholeNumber : public testing::TestWithParam<WholeNumberCase> {};

TEST_P(KeyOrderWholeNumber, DecidesNumberAndValue) {
  const WholeNumberCase& c = GetParam();
  // Preset to a non-zero value, so the "0" cases prove that the parser writes the result.
  int32_t value = 12345;
  EXPECT_EQ(parseWholeNumber(c.text, value), c.isNumber) << '"' << c.text << '"';
  if (c.isNumber) {
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// Hex digits are read as 32 raw bits, so "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1, and negating
// INT32_MIN leaves it unchanged. Leading zeros never count against the range in either base, while
// "$100000000" needs 33 bits and fails.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyOrderWholeNumber,
    testing::Values(
        // Decimal, with signs and leading zeros.
        WholeNumberCase{"0", true, 0}, WholeNumberCase{"42", true, 42},
        WholeNumberCase{"+7", true, 7}, WholeNumberCase{"-5", true, -5},
        WholeNumberCase{"-0", true, 0}, WholeNumberCase{"007", true, 7},
        // 32-bit range limits.
        WholeNumberCase{"2147483647", true, INT32_MAX},
        WholeNumberCase{"-2147483648", true, INT32_MIN}, WholeNumberCase{"2147483648", false, 0},
        WholeNumberCase{"-2147483649", false, 0},
        WholeNumberCase{"00000000002147483647", true, INT32_MAX},
        WholeNumberCase{"99999999999999999999999", false, 0},
        // Hexadecimal: all 32 bits, read as signed, negated after a minus.
        WholeNumberCase{"$10", true, 16}, WholeNumberCase{"$ff", true, 255},
        WholeNumberCase{"$FF", true, 255}, WholeNumberCase{"-$1F", true, -31},
        WholeNumberCase{"+$10", true, 16}, WholeNumberCase{"$FFFFFFFF", true, -1},
        WholeNumberCase{"-$FFFFFFFF", true, 1}, WholeNumberCase{"$7FFFFFFF", true, INT32_MAX},
        WholeNumberCase{"$80000000", true, INT32_MIN},
        WholeNumberCase{"-$80000000", true, INT32_MIN}, WholeNumberCase{"$00000000F", true, 15},
        WholeNumberCase{"$100000000", false, 0},
        // Blanks: leading ones only, and only character 32.
        WholeNumberCase{"  12", true, 12}, WholeNumberCase{" -$1f", true, -31},
        WholeNumberCase{"12 ", false, 0}, WholeNumberCase{"\t12", false, 0},
        WholeNumberCase{"- 5", false, 0}, WholeNumberCase{"$ 1", false, 0},
        // Nothing where digits must be.
        WholeNumberCase{"", false, 0}, WholeNumberCase{"   ", false, 0},
        WholeNumberCase{"+", false, 0}, WholeNumberCase{"-", false, 0},
        WholeNumberCase{"$", false, 0}, WholeNumberCase{"-$", false, 0},
        // Anything else.
        WholeNumberCase{"3.5", false, 0}, WholeNumberCase{"1e3", false, 0},
        WholeNumberCase{"12a", false, 0}, WholeNumberCase{"$1g", false, 0},
        WholeNumberCase{"+-5", false, 0}, WholeNumberCase{"$-5", false, 0},
        WholeNumberCase{"$$5", false, 0}, WholeNumberCase{"0x10", false, 0}));

// ---- Keys ----

TEST(KeyOrderSortKey, FoldsCutsAndMarksEmptyText) {
  // Upper-case letters, the brackets and the underscore each move up by 32, so 'S' becomes 's',
  // '[' becomes '{' and '_' becomes 0x7F.
  EXPECT_EQ(makeSortKey("Smith [Jr]_").text, "smith {jr}\x7F");
  // A text longer than 50 characters keeps only 50.
  EXPECT_EQ(makeSortKey(std::string(60, 'A')).text, std::string(50, 'a'));
  const SortKey empty = makeSortKey("");
  // An empty text becomes the fixed sentinel text and does not count as a number.
  EXPECT_EQ(empty.text, "~~~~~~~~~~~~~~~~~~~~~~~!!~!a3");
  EXPECT_FALSE(empty.isNumber);
  const SortKey hex = makeSortKey("-$1F");
  EXPECT_TRUE(hex.isNumber);
  EXPECT_EQ(hex.value, -31);
}

// ---- The order, through sortIndexByKey on a stored database ----

// Record k + 1 holds keys[k] as its first field; `expected` lists, in index
// order, which keys (by their place in `keys`) must come out.
struct OrderCase {
  std::string name;
  std::vector<std::string> keys;
  std::vector<int> expected;
};

class KeyOrderSortIndex : public testing::TestWithParam<OrderCase> {
 protected:
  fixture::Sandbox box;
};

TEST_P(KeyOrderSortIndex, OrdersIndexAndRewritesFile) {
  const OrderCase& c = GetParam();
  // The Key field is 60 wide, wider than the 50 characters compared; Tag holds each record's place
  // in keys.
  fixture::define(0, "Keys", {{"Key", 60}, {"Tag", 5}});
  for (size_t k = 0; k < c.keys.size(); ++k) fixture::addRecord(0, {c.keys[k], std::to_string(k)});

  uint8_t recordsChanged = 0;
  // With several records the flag must end at 1; the one-record test below expects it to stay 0.
  sortIndexByKey(0, recordsChanged);

  std::vector<uint16_t> expected;
  for (int k : c.expected) expected.push_back(static_cast<uint16_t>(k + 1));
  EXPECT_EQ(fixture::indexInMemory(0), expected);
  // The index is checked both in memory and as rewritten to file1.idx.
  EXPECT_EQ(fixture::readIndex(0), expected);
  EXPECT_EQ(recordsChanged, 1);
}

const std::string k50(50, 'x');

// Traced examples: in NumbersBeforeTexts, "2", "9" and "10" sort by value ahead of "apple" and
// "Banana", which compare folded. In SixtyCharacterKeys the first two keys agree on their first 50
// characters and so keep their order, while 49 x's plus "w" sorts first. In BytesCompareUnsigned,
// 0x82 and 0xE1 come after "zz", which a signed compare would reverse.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyOrderSortIndex,
    testing::Values(
        OrderCase{"NumbersBeforeTextsTextsIgnoreCase",
                  {"10", "9", "apple", "Banana", "2"},
                  {4, 1, 0, 2, 3}},
        OrderCase{"SignedAndHexNumbersByValue", {"-5", "3", "$10", "-$1F"}, {3, 0, 1, 2}},
        OrderCase{
            "TrailingBlankIsTextLeadingBlankIsNumber", {"12 ", "b", " 12", "13"}, {2, 3, 0, 1}},
        OrderCase{"EmptyFirstFieldsLastInTheirOrder",
                  {"", "zebra", "", "7", "Apple", ""},
                  {3, 4, 1, 0, 2, 5}},
        OrderCase{
            "CaseOnlyDifferencesKeepOrder", {"SMITH", "Adams", "smith", "Smith"}, {1, 0, 2, 3}},
        OrderCase{"EqualNumbersWrittenDifferentlyKeepOrder",
                  {"007", "+7", "6", "7", "$7"},
                  {2, 0, 1, 3, 4}},
        OrderCase{"SixtyCharacterKeysComparedOnFifty",
                  {k50 + "9999999999", k50 + "1111111111", k50.substr(1) + "w"},
                  {2, 0, 1}},
        OrderCase{"PrefixGoesFirst", {"abc", "ab", "abcd", "a"}, {3, 1, 0, 2}},
        OrderCase{"BytesCompareUnsigned", {"\x82t", "zz", "\xE1", "A"}, {3, 1, 0, 2}},
        OrderCase{"FoldedPunctuationSortsAfterLetters", {"[x", "zz", "_", "^"}, {1, 0, 3, 2}},
        OrderCase{"SignsAndDollarWithoutDigitsAreTexts", {"-", "$", "5", "+"}, {2, 1, 3, 0}},
        OrderCase{"OnlyTildeTextsFollowTheEmptyKey", {"", "~", "zz"}, {2, 1, 0}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(KeyOrderSortIndexEdges, OneRecordRewritesFileAndLeavesFlag) {
  fixture::Sandbox box;
  fixture::define(1, "Keys", {{"Key", 10}});
  fixture::addRecord(1, {"only"});
  // Three stale entries, which the rewrite must replace with the single entry.
  test::writeFileBytes("file2.idx", fixture::indexBytes({4, 5, 6}));  // stale file

  uint8_t recordsChanged = 0;
  sortIndexByKey(1, recordsChanged);

  // One record cannot be reordered, so the flag stays 0 while the file is still rewritten.
  EXPECT_EQ(recordsChanged, 0);
  EXPECT_EQ(fixture::readIndex(1), std::vector<uint16_t>{1});
}

TEST(KeyOrderSortIndexEdges, KeysComeFromStoredRecordsInAnyOrder) {
  // Record numbers are not in key order and the index starts shuffled.
  fixture::Sandbox box;
  fixture::define(0, "Keys", {{"Key", 8}, {"Other", 4}});
  fixture::putRecord(0, 1, {"pear", "x"});
  fixture::putRecord(0, 2, {"10", "x"});
  fixture::putRecord(0, 4, {"Apple", "x"});
  fixture::setIndex(0, {4, 1, 2});

  uint8_t recordsChanged = 0;
  sortIndexByKey(0, recordsChanged);
  // The order is "10" (record 2), "Apple" (record 4), "pear" (record 1), following the keys read
  // through the index, not the record numbers.
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{2, 4, 1}));
}

TEST(KeyOrderSortIndexEdges, LengthByteBeyondFieldIsCutToWhatWasRead) {
  // Field 1 is 3 wide; a damaged length byte of 255 must not reach past the
  // 4 bytes read. Were field 2's bytes joined to record 1's key, it would
  // sort after record 2's equal "bbb".
  fixture::Sandbox box;
  fixture::define(0, "Keys", {{"Key", 3}, {"Next", 10}});
  fixture::addRecords(0, {{"bbb", "zzzz"}, {"bbb", "aaaa"}});
  // Offset 0 of file1.dat is record 1's length byte for field 1.
  fixture::patchBytes("file1.dat", 0, "\xFF");  // record 1 claims 255 characters

  uint8_t recordsChanged = 0;
  sortIndexByKey(0, recordsChanged);
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{1, 2}));
}

TEST(KeyOrderSortIndexEdges, RecordBeyondEndOfDataFileEndsBeforeAnythingMoves) {
  fixture::Sandbox box;
  fixture::define(0, "Keys", {{"Key", 10}});
  fixture::addRecords(0, {{"b"}, {"a"}});
  fixture::setIndex(0, {2, 1, 9});  // record 9 was never stored
  const std::string indexBefore = readFileBytes("file1.idx");

  uint8_t recordsChanged = 0;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { sortIndexByKey(0, recordsChanged); }));
  // The failure comes before any change, so the index in memory and on disk stays as it was.
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{2, 1, 9}));
  EXPECT_EQ(readFileBytes("file1.idx"), indexBefore);
}

TEST(KeyOrderSortIndexEdges, MissingDataFileEndsThroughIoErrorExit) {
  fixture::Sandbox box;
  fixture::define(0, "Keys", {{"Key", 10}});
  fixture::addRecords(0, {{"b"}, {"a"}});
  // With file1.dat gone, the first record read fails.
  std::remove("file1.dat");
  uint8_t recordsChanged = 0;
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [&] { sortIndexByKey(0, recordsChanged); }));
}

// ---- The same keys on another field and another list ----

TEST(KeyOrderFieldKeys, ReadsTheChosenFieldOfTheListedRecords) {
  fixture::Sandbox box;
  fixture::define(2, "People", {{"Name", 10}, {"Age", 3}, {"City", 60}});
  fixture::addRecords(
      2, {{"Ann", "30", std::string(55, 'c') + "Z"}, {"Bob", "4", "oslo"}, {"Cy", "", "Bergen"}});
  const std::vector<uint16_t> list{3, 1, 2};

  // Field numbers count from 1, and keys come back in the order of list, so element 0 belongs to
  // record 3, whose empty Age gives the sentinel.
  std::vector<SortKey> ages = buildFieldKeys(2, list, 2);
  ASSERT_EQ(ages.size(), 3u);
  EXPECT_EQ(ages[0].text, kEmptyKeySentinel);
  EXPECT_TRUE(ages[1].isNumber);
  EXPECT_EQ(ages[1].value, 30);
  EXPECT_EQ(ages[2].value, 4);

  std::vector<SortKey> cities = buildFieldKeys(2, list, 3);
  EXPECT_EQ(cities[0].text, "bergen");
  // Record 1's city is 55 c's followed by a Z; only 50 characters survive, so the Z is never seen.
  EXPECT_EQ(cities[1].text, std::string(50, 'c'));  // 51 bytes read at most

  std::vector<uint16_t> sorted = list;
  // Sorts the entries by their parallel keys: ages 4, 30 and empty give records 2, 1 and 3.
  sortEntriesByKey(sorted, ages);
  EXPECT_EQ(sorted, (std::vector<uint16_t>{2, 1, 3}));
}

}  // namespace
}  // namespace filora
