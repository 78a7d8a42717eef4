// Ordering displayList by a field: the key order of the index on another
// field and another set, always from the order the list opened with.
#include "list/sort_by_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/workspace.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

// Shows `opening` as the list would: displayList and its saved copy.
void openList(const std::vector<uint16_t>& opening) {
  Workspace& w = ws();
  w.displayList = {};
  for (size_t i = 0; i < opening.size(); ++i) w.displayList[i + 1] = opening[i];
  w.displayCount = static_cast<int>(opening.size());
  w.savedDisplayList = w.displayList;
}

std::vector<uint16_t> shown() {
  const Workspace& w = ws();
  return {&w.displayList[1], &w.displayList[1] + w.displayCount};
}

struct OrderCase {
  const char* name;
  std::vector<std::string> values;  // field 2 of records 1, 2, ...
  std::vector<uint16_t> opening;
  std::vector<uint16_t> sorted;
};

class SortDisplayListOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortDisplayListOrder, FollowsTheKeyOrder) {
  const OrderCase& c = GetParam();
  fixture::Sandbox box;
  fixture::define(0, "T", {{"Name", 10}, {"Value", 60}});
  for (size_t i = 0; i < c.values.size(); ++i)
    fixture::addRecord(0, {"n" + std::to_string(i + 1), c.values[i]});
  openList(c.opening);
  sortDisplayListByField(0, 2);
  EXPECT_EQ(shown(), c.sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SortDisplayListOrder,
    ::testing::Values(OrderCase{"NumbersFirstThenTextsIgnoringCase",
                                {"10", "9", "apple", "Banana", "2"},
                                {1, 2, 3, 4, 5},
                                {5, 2, 1, 3, 4}},
                      // Empty values go behind texts that start with a letter or a digit,
                      // in the order the list opened with (here a search's order).
                      OrderCase{"EmptyValuesLastInOpeningOrder",
                                {"", "b", "", "7", "A"},
                                {3, 1, 2, 4, 5},
                                {4, 5, 2, 3, 1}},
                      OrderCase{"EqualKeysKeepOpeningOrder",
                                {"Smith", "007", "smith", "7", "x"},
                                {3, 4, 1, 2, 5},
                                {4, 2, 3, 1, 5}},
                      // Only the first 50 characters count.
                      OrderCase{"LongValuesComparedByFiftyCharacters",
                                {std::string(50, 'a') + "z", std::string(50, 'a') + "b"},
                                {1, 2},
                                {1, 2}},
                      OrderCase{"OneRecordStaysAsItIs", {"x"}, {1}, {1}},
                      OrderCase{"OnlyTheShownSet", {"d", "c", "b", "a"}, {1, 3}, {3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortDisplayList, EverySortStartsFromTheOpeningOrder) {
  fixture::Sandbox box;
  fixture::define(0, "T", {{"Name", 10}, {"B", 5}, {"C", 5}});
  fixture::addRecords(0, {{"n1", "d", "x"}, {"n2", "c", "x"}, {"n3", "b", "y"}, {"n4", "a", "x"}});
  openList({1, 2, 3, 4});

  sortDisplayListByField(0, 3);
  const std::vector<uint16_t> byThird = shown();
  EXPECT_EQ(byThird, (std::vector<uint16_t>{1, 2, 4, 3}));

  sortDisplayListByField(0, 2);
  EXPECT_EQ(shown(), (std::vector<uint16_t>{4, 3, 2, 1}));
  sortDisplayListByField(0, 3);
  EXPECT_EQ(shown(), byThird);  // ties back in opening order, not field 2's
  EXPECT_EQ(ws().savedDisplayList[1], 1);
}

TEST(SortDisplayList, LeavesIndexAndFilesAlone) {
  fixture::Sandbox box;
  fixture::define(0, "T", {{"Name", 10}});
  fixture::addRecords(0, {{"b"}, {"a"}});
  const std::string dataBefore = readFileBytes("file1.dat");
  openList({1, 2});
  sortDisplayListByField(0, 1);
  EXPECT_EQ(shown(), (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(fixture::indexInMemory(0), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(fixture::readIndex(0), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(readFileBytes("file1.dat"), dataBefore);
}

TEST(SortDisplayList, RecordBeyondTheDataFileEndsThroughTheIoErrorExit) {
  fixture::Sandbox box;
  fixture::define(0, "T", {{"Name", 10}});
  fixture::addRecords(0, {{"b"}, {"a"}});
  openList({1, 2, 9});
  EXPECT_TRUE(fixture::endsThroughIoErrorExit(box, [] { sortDisplayListByField(0, 1); }));
}

}  // namespace
}  // namespace filora::test
