/*
 * Generates four benchmark databases and writes each slot's files. writeLargestDatabases takes the
 * four plans from layouts() and calls writeSlot for each slot. writeSlot turns a plan into field
 * definitions with place(), then copies them into that slot's shared workspace entry so
 * computeRecordLength and linesUsed can measure the layout. It then fills every record and comment
 * page through value() and words(), drawing from a Random seeded per slot. The first-field values
 * become the index's sort keys, and writeBytes stores definitions, records, index and comment
 * pages, exiting on any write failure.
 */
#include "bench_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "define/define_helpers.h"
#include "model/formats.h"
#include "model/workspace.h"
#include "store/key_order.h"

namespace benchdata {
namespace {

using filora::FieldDef;

// Where a field's value goes: Beside puts it at column 19 on the label's row, Below at column 1 on
// the next row (one line more), and Same continues the field before it with a copy of its
// definition.
enum class Place { Beside, Below, Same };
// Chooses which branch of value() fills the field; it has no effect on placement.
enum class Kind { Name, Title, Words, Phone, Email, Date, Number, Place };

struct FieldPlan {
  const char* name;
  int width;
  Place place;
  Kind kind;
  // Becomes the definition's searchField flag; Same continuations ignore it and keep the flag of
  // the field they copy.
  bool search = false;
};

struct LayoutPlan {
  const char* title;
  std::vector<FieldPlan> fields;
};

// Four layouts, each filling the form to its last line (linesUsed 21):
// twenty one-row fields; one long text under its label with seventeen
// continuation rows of 80 characters (the most characters a layout can
// hold); two-row fields; and fields of 240 with their continuations.
std::vector<LayoutPlan> layouts() {
  std::vector<LayoutPlan> plans(4);
  plans[0].title = "People";
  plans[0].fields = {{"Name", 50, Place::Beside, Kind::Name, true},
                     {"Street", 62, Place::Beside, Kind::Place, true},
                     {"City", 62, Place::Beside, Kind::Place, true},
                     {"Region", 62, Place::Beside, Kind::Place},
                     {"Postcode", 62, Place::Beside, Kind::Number},
                     {"Country", 62, Place::Beside, Kind::Place, true},
                     {"Phone", 62, Place::Beside, Kind::Phone, true},
                     {"Mobile", 62, Place::Beside, Kind::Phone},
                     {"Email", 62, Place::Beside, Kind::Email, true},
                     {"Company", 62, Place::Beside, Kind::Title, true},
                     {"Position", 62, Place::Beside, Kind::Words},
                     {"Department", 62, Place::Beside, Kind::Words},
                     {"Birthday", 62, Place::Beside, Kind::Date},
                     {"Partner", 62, Place::Beside, Kind::Name},
                     {"Children", 62, Place::Beside, Kind::Number},
                     {"Hobbies", 62, Place::Beside, Kind::Words, true},
                     {"Website", 62, Place::Beside, Kind::Email},
                     {"Referred by", 62, Place::Beside, Kind::Name},
                     {"Last contact", 62, Place::Beside, Kind::Date},
                     {"Notes", 62, Place::Beside, Kind::Words, true}};
  plans[1].title = "Library";
  plans[1].fields = {{"Title", 50, Place::Beside, Kind::Title, true},
                     {"Summary", 80, Place::Below, Kind::Words, true}};
  for (int i = 0; i < 17; ++i) plans[1].fields.push_back({"same", 80, Place::Same, Kind::Words});
  plans[2].title = "Projects";
  plans[2].fields = {{"Project", 50, Place::Beside, Kind::Title, true},
                     {"Goal", 142, Place::Beside, Kind::Words, true},
                     {"Client", 142, Place::Beside, Kind::Name, true},
                     {"Scope", 142, Place::Beside, Kind::Words},
                     {"Risks", 142, Place::Beside, Kind::Words},
                     {"Budget", 142, Place::Beside, Kind::Number, true},
                     {"Team", 142, Place::Beside, Kind::Name},
                     {"Milestones", 142, Place::Beside, Kind::Words},
                     {"Status", 142, Place::Beside, Kind::Words, true},
                     {"Contacts", 142, Place::Beside, Kind::Email},
                     {"Started", 62, Place::Beside, Kind::Date, true}};
  plans[3].title = "Recipes";
  plans[3].fields = {{"Dish", 50, Place::Beside, Kind::Title, true},
                     {"Method", 240, Place::Below, Kind::Words, true}};
  // Dish takes s from 1 to 2, Method 2 to 6 (label line plus 3 lines of 240), the four
  // continuations 6 to 18, and after them Ingredients (2 lines) and Serves (1) end at 21.
  for (int i = 0; i < 4; ++i) plans[3].fields.push_back({"same", 240, Place::Same, Kind::Words});
  plans[3].fields.push_back({"Ingredients", 142, Place::Beside, Kind::Words, true});
  plans[3].fields.push_back({"Serves", 62, Place::Beside, Kind::Number, true});
  return plans;
}

// Lines a value takes from its value column on: 80 cells to a row.
int valueLines(int column, int width) {
  // Counts the rows crossed from the value's first cell to its last, with a 1-based column: at
  // column 19 a width of 62 ends on cell 80, so (19+62-2)/80+1 = 1 line, while 142 gives 159/80+1
  // = 2; at column 1, 80 fits one line and 240 takes 239/80+1 = 3.
  return (column + width - 2) / 80 + 1;
}

// Places the fields as the new-file wizard does, from line s on.
std::vector<FieldDef> place(const LayoutPlan& plan) {
  // Entry 0 carries only the file title; field i of the plan goes to entry i, so the vector has
  // one entry more than the plan has fields.
  std::vector<FieldDef> defs(plan.fields.size() + 1);
  std::string title = " " + std::string(plan.title);
  // Pads the leading space and title to 11 characters, and cuts a longer title to that size.
  title.resize(11, ' ');
  defs[0].setName(title);
  // s counts form lines used so far; a field's first row is s + 3, so the first field sits on row
  // 4, and each field adds the lines its value takes.
  int s = 1;
  for (size_t i = 1; i < defs.size(); ++i) {
    const FieldPlan& f = plan.fields[i - 1];
    FieldDef& d = defs[i];
    if (f.place == Place::Same) {
      // Copying the field before brings along its width, value column and search flag, so a
      // continuation has the same shape as what it continues.
      d = defs[i - 1];
      d.setName("same");
      // A field whose label and value rows differ was placed Below; its continuations keep the
      // rows apart (label on s, value on s + 3) so the next continuation sees the same case, and
      // each adds the lines of its width from column 1.
      const bool twoRows = defs[i - 1].labelRow != defs[i - 1].valueRow;
      d.labelRow = static_cast<uint8_t>(twoRows ? s : s + 3);
      d.valueRow = static_cast<uint8_t>(s + 3);
      s += valueLines(twoRows ? 1 : 19, d.width);
      continue;
    }
    d.setName(f.name);
    d.width = static_cast<uint16_t>(f.width);
    d.labelColumn = 1;
    d.labelRow = static_cast<uint8_t>(s + 3);
    d.valueColumn = f.place == Place::Beside ? 19 : 1;
    d.valueRow = static_cast<uint8_t>(f.place == Place::Beside ? s + 3 : s + 4);
    d.searchField = f.search ? 1 : 0;
    // Below costs one extra line for the label above its value: Summary at 80 takes 1 + 1 = 2
    // lines, Method at 240 takes 1 + 3 = 4.
    s += (f.place == Place::Below ? 1 : 0) + valueLines(d.valueColumn, f.width);
  }
  return defs;
}

// A fixed sequence of numbers, so every run writes the same bytes.
struct Random {
  uint64_t state;
  uint32_t next() {
    // A 64-bit linear congruential step; only the top 31 bits are returned, as the low bits of
    // such a generator repeat with short periods.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  // Reduces by modulo, so n must be positive; the result lies in [0, n).
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  template <size_t N>
  const char* pick(const std::array<const char*, N>& a) {
    return a[static_cast<size_t>(below(static_cast<int>(N)))];
  }
};

constexpr std::array<const char*, 32> kFirstNames = {
    "Anna",  "Bjorn", "Carla",  "David", "Elin",   "Farid", "Greta", "Hugo",
    "Ines",  "Jonas", "Karin",  "Lars",  "Maria",  "Nils",  "Olga",  "Per",
    "Quinn", "Rita",  "Sven",   "Tara",  "Ulrik",  "Vera",  "Wilma", "Xavier",
    "Yara",  "Zoran", "Astrid", "Bo",    "Cecile", "Dag",   "Emil",  "Frida"};
constexpr std::array<const char*, 32> kLastNames = {
    "Andersen", "Berg",     "Christensen", "Dahl",    "Eriksen", "Fischer", "Gundersen", "Hansen",
    "Iversen",  "Johansen", "Karlsen",     "Larsen",  "Moe",     "Nilsen",  "Olsen",     "Pedersen",
    "Quist",    "Ruud",     "Solberg",     "Thomsen", "Ulven",   "Vik",     "Wold",      "Aasen",
    "Bakke",    "Coll",     "Dybdahl",     "Engen",   "Fjeld",   "Grude",   "Haugen",    "Isaksen"};
constexpr std::array<const char*, 24> kPlaces = {
    "Oslo",   "Bergen", "Trondheim", "Stavanger", "Tromso",  "Drammen", "Lund",   "Malmo",
    "Aarhus", "Odense", "Turku",     "Tampere",   "Hamburg", "Kiel",    "Leiden", "Utrecht",
    "Ghent",  "Bruges", "Lyon",      "Grenoble",  "Porto",   "Braga",   "Cork",   "Galway"};
constexpr std::array<const char*, 64> kWords = {
    "the",      "and",     "of",     "a",       "to",      "in",      "with",     "for",
    "on",       "from",    "after",  "before",  "under",   "over",    "new",      "old",
    "small",    "large",   "early",  "late",    "quiet",   "busy",    "green",    "blue",
    "garden",   "kitchen", "letter", "meeting", "project", "report",  "market",   "river",
    "bridge",   "station", "school", "library", "order",   "invoice", "delivery", "visit",
    "plan",     "budget",  "review", "summer",  "winter",  "morning", "evening",  "weekend",
    "fresh",    "bread",   "butter", "onion",   "garlic",  "pepper",  "salt",     "apple",
    "mountain", "valley",  "forest", "coast",   "island",  "village", "street",   "road"};

std::string words(Random& rnd, size_t target) {
  std::string text;
  // Adds whole words until the target is reached, so the text can overshoot by up to one word and
  // its space; value() trims it back to the field. A target of 0 gives an empty text.
  while (text.size() < target) {
    // One word in a few hundred is the rare one, so that about one record in
    // fifty holds it somewhere.
    const char* w = rnd.below(400) == 0 ? kRareWord : rnd.pick(kWords);
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}

std::string personName(Random& rnd) {
  return std::string(rnd.pick(kLastNames)) + ", " + rnd.pick(kFirstNames);
}

// One value of a field as a person would type it; never longer than the
// field, mostly shorter.
std::string value(Random& rnd, Kind kind, int width, int record) {
  std::string text;
  switch (kind) {
    case Kind::Name:
      text = personName(rnd);
      break;
    case Kind::Title:
      // Distinct first words keep the key order busy; a few titles are numbers.
      text = record % 25 == 0 ? std::to_string(1000 + rnd.below(9000))
                              : std::string(rnd.pick(kWords)) + " " + rnd.pick(kPlaces) + " " +
                                    std::to_string(record);
      break;
    case Kind::Place:
      text = std::to_string(1 + rnd.below(200)) + " " + rnd.pick(kWords) + " " + rnd.pick(kPlaces);
      break;
    case Kind::Phone:
      // Area code 20 to 98 and three groups of 10 to 98, each offset so no group starts with a
      // zero.
      text = "+47 " + std::to_string(20 + rnd.below(79)) + " " +
             std::to_string(10 + rnd.below(89)) + " " + std::to_string(10 + rnd.below(89)) + " " +
             std::to_string(10 + rnd.below(89));
      break;
    case Kind::Email:
      text = std::string(rnd.pick(kFirstNames)) + "." + rnd.pick(kLastNames) + "@mail.example";
      break;
    case Kind::Date:
      // Year 1950 to 2024, month 1 to 12 and day 1 to 28, without zero padding, so every date
      // exists.
      text = std::to_string(1950 + rnd.below(75)) + "-" + std::to_string(1 + rnd.below(12)) + "-" +
             std::to_string(1 + rnd.below(28));
      break;
    case Kind::Number:
      text = std::to_string(rnd.below(100000));
      break;
    case Kind::Words: {
      // Most long texts fill their field; some stop half-way.
      const size_t target = static_cast<size_t>(rnd.below(4) == 0 ? width / 2 : width - 4);
      text = words(rnd, target);
      break;
    }
  }
  // Cutting at the width may end the text on the space between two words, which the loop after
  // drops, so a stored value never ends in a space.
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <typename T>
void writeBytes(const std::string& name, const T* data, size_t bytes) {
  // Truncates any existing file, so the output replaces it.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(bytes));
  // A failed open or write leaves the stream failed; the file name is reported with the system
  // error and the program exits with status 1.
  if (!out) {
    std::perror(name.c_str());
    std::exit(1);
  }
}

void writeSlot(filora::FileSlot slot, const LayoutPlan& plan, int records) {
  const std::vector<FieldDef> defs = place(plan);
  filora::Database& db = filora::ws().db[slot];
  // The workspace entry must hold the layout before computeRecordLength and linesUsed run, since
  // both take only the slot and read it from there.
  std::copy(defs.begin(), defs.end(), db.fieldDefs.begin());
  db.fieldCount = static_cast<int16_t>(defs.size() - 1);
  db.fileTitle = defs[0].name();
  db.recordLength = filora::computeRecordLength(slot);
  // A plan whose lines exceed the form stops the program before any file of this slot is written.
  if (filora::linesUsed(slot) > 21) {
    std::fprintf(stderr, "layout %s does not fit the form\n", plan.title);
    std::exit(1);
  }

  // A fixed seed per slot gives each file its own values while keeping every run the same; the
  // values depend on the order of rnd calls, so adding a call shifts all that follow.
  Random rnd{0x5eed0000u + static_cast<uint64_t>(slot)};
  std::string data;
  std::vector<filora::CommentPage> comments(static_cast<size_t>(records));
  std::vector<filora::SortKey> keys;
  for (int r = 1; r <= records; ++r) {
    std::string record;
    for (size_t i = 1; i < defs.size(); ++i) {
      const std::string text = value(rnd, plan.fields[i - 1].kind, defs[i].width, r);
      // Only the first field's text becomes a sort key, one per record in record order, so key r -
      // 1 belongs to record r.
      if (i == 1) keys.push_back(filora::makeSortKey(text));
      // Each field takes width + 1 bytes: a length byte, then the text zero-filled to the width; a
      // 62-wide field holding Oslo stores 4, the four letters and 58 zeros.
      std::string stored(defs[i].width + 1u, '\0');
      stored[0] = static_cast<char>(text.size());
      text.copy(stored.data() + 1, text.size());
      record += stored;
    }
    data += record;
    for (auto& line : comments[static_cast<size_t>(r - 1)].lines) {
      std::string text = words(rnd, filora::kCommentLineBytes - 2);
      text.resize(filora::kCommentLineBytes - 2);  // 79, as much as the editor takes
      // Length byte first, text after it, as in the record fields.
      line[0] = static_cast<uint8_t>(text.size());
      std::copy(text.begin(), text.end(), line.begin() + 1);
    }
  }
  std::vector<uint16_t> index(static_cast<size_t>(records));
  // Record numbers start at 1, so the unsorted index is 1, 2, ..., records.
  std::iota(index.begin(), index.end(), uint16_t{1});
  // sortEntriesByKey gets the numbers with the keys collected above; the index as it leaves that
  // call is what the .idx file holds.
  filora::sortEntriesByKey(index, keys);

  // Slot 0 writes file1.*, slot 3 file4.*.
  const std::string digit = std::to_string(slot + 1);
  writeBytes("file" + digit + ".def", defs.data(), defs.size() * sizeof(FieldDef));
  writeBytes("file" + digit + ".dat", data.data(), data.size());
  writeBytes("file" + digit + ".idx", index.data(), index.size() * sizeof(uint16_t));
  writeBytes("comment" + digit + ".dat", comments.data(),
             comments.size() * sizeof(filora::CommentPage));
}

}  // namespace

void writeLargestDatabases(int records) {
  const std::vector<LayoutPlan> plans = layouts();
  for (filora::FileSlot slot = 0; slot < filora::kSlots; ++slot)
    writeSlot(slot, plans[static_cast<size_t>(slot)], std::clamp(records, 0, filora::kMaxRecords));
  writeBytes("file10.dat", "1", 1);
}

}  // namespace benchdata
