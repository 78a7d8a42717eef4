// The light-bar menu's Space-bar toggles, which write the definition at once.
#include "screen/light_bar_menu.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

namespace keys = test::keys;
namespace fixture = test::fixture;

class LightBarToggles : public ::testing::Test {
 protected:
  // Queues the keys in order; the menu reads them while showLightBarMenu runs, so every press must
  // be queued before that call.
  void press(std::initializer_list<platform::Key> ks) {
    for (auto k : ks) box.backend().pushKey(k);
  }
  // Byte `offset` of definition record `field` of file1.def.
  uint8_t definitionByte(int field, int offset) {
    // Definition records are 264 bytes apart, so byte 263 of field 2 is file byte 791; these tests
    // read byte 262 as the search-field flag and byte 263 as the exact-match flag, and at() throws
    // if the file is shorter.
    return static_cast<uint8_t>(test::readFileBytes("file1.def").at(field * 264 + offset));
  }
  fixture::Sandbox box;
  int slot = 0;
};

TEST_F(LightBarToggles, SpaceInTheSearchMenuTogglesExactMatchOfSearchFieldsOnly) {
  fixture::define(0, "People", {{"Name", 10, true}, {"City", 10, true}});
  // Search fields are numbered from 1, so the first two menu items, Name and City, map to fields 1
  // and 2.
  ws().searchFields[1] = 1;
  ws().searchFields[2] = 2;
  ws().searchFieldCount = 2;
  const std::vector<std::string> items = {"Name", "City", "Whole Record    ", "Regular         ",
                                          "Exit            "};
  int choice = 2;
  // Space flips City, Down moves to Whole Record, whose Space changes no field, and Enter returns
  // item 3.
  press({keys::Space, keys::Down, keys::Space, keys::Enter});
  showLightBarMenu(slot, 15, 25, 9, 5, items, choice, kMenuModeExactSearch);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(ws().db[0].fieldDefs[2].exactMatch, 1);
  EXPECT_EQ(definitionByte(2, 263), 1);  // written at once
  EXPECT_EQ(definitionByte(1, 263), 0);
  EXPECT_EQ(platform::cellChar(20, 10), '*');  // the mark shows the new state

  // Escape leaves with the Exit item's number, 5, after Space has already turned City's flag back
  // off on disk.
  choice = 2;
  press({keys::Space, keys::Esc});
  showLightBarMenu(slot, 15, 25, 9, 5, items, choice, kMenuModeExactSearch);
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(definitionByte(2, 263), 0);
  EXPECT_EQ(platform::cellChar(20, 10), ' ');
}

TEST_F(LightBarToggles, SpaceInDefineSearchesStopsAtTenSearchFields) {
  std::vector<fixture::FieldSpec> fields;
  // F1 to F10 are search fields and F1 is also exact-match, while F11 is not searchable.
  for (int i = 1; i <= 11; ++i) fields.push_back({"F" + std::to_string(i), 5, i <= 10, i == 1});
  fixture::define(0, "Many", fields);
  std::vector<std::string> items;
  for (int i = 1; i <= 11; ++i) {
    ws().menuFieldNumbers[i] = static_cast<uint8_t>(i);
    items.push_back("F" + std::to_string(i));
  }
  items.push_back(" Exit           ");
  ws().menuFieldCount = 11;
  ws().searchFieldCount = 10;

  int choice = 11;  // not a search field: refused
  press({keys::Space, keys::Enter, keys::Enter});
  showLightBarMenu(slot, 14, 34, 3, 12, items, choice, kMenuModeSearchFields);
  EXPECT_EQ(box.backend().keysLeft(), 0u);  // the first Enter closed "10 Search fields already"
  EXPECT_EQ(ws().db[0].fieldDefs[11].searchField, 0);
  EXPECT_EQ(definitionByte(11, 262), 0);
  EXPECT_EQ(platform::cellChar(31, 13), ' ');
  EXPECT_EQ(platform::cellChar(31, 3), '*');  // marks of the search fields

  choice = 1;  // a search field: cleared with its exact flag
  press({keys::Space, keys::Enter});
  showLightBarMenu(slot, 14, 34, 3, 12, items, choice, kMenuModeSearchFields);
  EXPECT_EQ(ws().searchFieldCount, 9);
  EXPECT_EQ(definitionByte(1, 262), 0);
  EXPECT_EQ(definitionByte(1, 263), 0);
  EXPECT_EQ(platform::cellChar(31, 3), ' ');
}

}  // namespace
}  // namespace filora
