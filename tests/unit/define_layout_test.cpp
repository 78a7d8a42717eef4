// The layout rules of the define screens: placing a field from a layout line,
// continuation fields, and measuring the lines a layout uses.
#include <gtest/gtest.h>

#include "define/define_helpers.h"
#include "support/fixtures.h"

namespace filora::test {
namespace {

// Puts `f` as the only field of slot 0 and measures the layout.
int linesUsedWith(const FieldDef& f) {
  ws().db[0].fieldDefs[1] = f;
  ws().db[0].fieldCount = 1;
  return linesUsed(0);
}

struct PlacementCase {
  int width;
  bool sameLine;
  int linesTaken;
};

TEST(WizardLayout, PlacementTakesTheLinesTheValueNeeds) {
  fixture::Sandbox box;
  const PlacementCase cases[] = {
      {1, true, 1},    {62, true, 1},   {63, true, 2},   {142, true, 2}, {143, true, 3},
      {223, true, 4},  {255, true, 4},  {1, false, 2},   {80, false, 2}, {81, false, 3},
      {161, false, 4}, {241, false, 5}, {255, false, 5},
  };
  for (const PlacementCase& c : cases) {
    FieldDef f;
    f.width = static_cast<uint16_t>(c.width);
    int s = 7;
    placeField(f, s, c.sameLine);
    EXPECT_EQ(s, 7 + c.linesTaken) << c.width << (c.sameLine ? " beside" : " below");
    EXPECT_EQ(f.labelColumn, 1);
    EXPECT_EQ(f.labelRow, 10);
    EXPECT_EQ(f.valueColumn, c.sameLine ? 19 : 1);
    EXPECT_EQ(f.valueRow, c.sameLine ? 10 : 11);
    // The measure of the layout agrees with the lines counted while placing.
    EXPECT_EQ(linesUsedWith(f), s) << c.width;
  }
}

TEST(WizardLayout, ContinuationFollowsThePreviousFieldsShape) {
  fixture::Sandbox box;
  for (int width : {1, 62, 63, 80, 81, 200, 255}) {
    for (bool twoRows : {false, true}) {
      FieldDef previous;
      previous.setName("Notes");
      previous.width = static_cast<uint16_t>(width);
      previous.searchField = 1;
      int s = 4;
      placeField(previous, s, !twoRows);
      const int before = s;
      FieldDef cont;
      placeContinuation(cont, previous, s);
      EXPECT_EQ(cont.name(), "same");
      EXPECT_EQ(cont.width, width);
      EXPECT_EQ(cont.valueColumn, previous.valueColumn);
      EXPECT_EQ(cont.searchField, 1);
      EXPECT_EQ(cont.valueRow, before + 3) << width;
      EXPECT_EQ(cont.labelRow, twoRows ? before : before + 3) << width;
      EXPECT_EQ(linesUsedWith(cont), s) << width << " two rows " << twoRows;
    }
  }
}

TEST(WizardLayout, CountSearchFieldsLeavesOutContinuations) {
  fixture::Sandbox box;
  fixture::define(
      0, "T",
      {{"A", 5, true}, {"SAME", 5, true}, {"B", 5, false}, {"same ", 5, true}, {"C", 5, true}});
  EXPECT_EQ(countSearchFields(0), 3);
  ws().db[0].fieldDefs[3].searchField = 2;  // any non-zero flag counts
  EXPECT_EQ(countSearchFields(0), 4);
}

TEST(WizardLayout, MeasuresStayInsideTheTableWhateverTheCount) {
  fixture::Sandbox box;
  fixture::define(0, "T", {{"A", 5, true}});
  ws().db[0].fieldCount = 400;  // as a damaged file might leave it
  EXPECT_EQ(countSearchFields(0), 1);
  linesUsed(0);
  ws().db[0].fieldCount = -3;
  EXPECT_EQ(countSearchFields(0), 0);
}

}  // namespace
}  // namespace filora::test
