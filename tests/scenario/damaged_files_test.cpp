// Whatever the files hold, the program stays inside its buffers: damaged
// definitions, indexes, records, comment pages and help files are driven
// through every screen that reads them. AddressSanitizer is the judge; the
// test also insists that the program either ends cleanly or keeps waiting.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/workspace.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// A definition whose records are random but whose field count is plausible,
// so that the screens behind it are reached.
std::string damagedDefinition(std::mt19937& rng) {
  const int fields = 1 + static_cast<int>(rng() % 23);
  std::string bytes = randomBytes(rng, static_cast<size_t>(fields + 1) * sizeof(FieldDef));
  if (rng() % 4 == 0) bytes.resize(bytes.size() - 1 - rng() % 263);  // a torn last record
  return bytes;
}

// The record length the program will take from such a definition (widths
// above 255 count as 255), so that the data file can hold the records the
// index names and the screens get past the first record.
size_t recordLengthOf(const std::string& definition) {
  size_t length = 0;
  const size_t records = definition.size() / sizeof(FieldDef);
  for (size_t i = 1; i < records; ++i) {
    const size_t at = i * sizeof(FieldDef) + 256;
    const unsigned width =
        static_cast<uint8_t>(definition[at]) | static_cast<uint8_t>(definition[at + 1]) << 8;
    length += std::min(width, 255u) + 1;
  }
  return length;
}

std::string damagedIndex(std::mt19937& rng, bool wild) {
  std::string bytes;
  const int n = static_cast<int>(rng() % 40);
  for (int i = 0; i < n; ++i) {
    // Plausible record numbers; in a wild index, now and then anything at all.
    const uint16_t r = wild && rng() % 5 == 0 ? static_cast<uint16_t>(rng())
                                              : static_cast<uint16_t>(1 + rng() % 12);
    bytes += std::string{char(r & 0xFF), char(r >> 8)};
  }
  return bytes;
}

const std::vector<std::vector<KeyStep>> kJourneys = {
    // All, page through, look at other fields, open a record, its comments, back.
    {keys::Enter, keys::Enter, keys::Enter,    keys::Enter,    keys::Right, keys::Right,
     keys::Left,  keys::PgDn,  keys::CtrlPgDn, keys::CtrlPgUp, keys::F3,    keys::Esc,
     keys::Down,  keys::Enter, keys::PgDn,     keys::PgDn,     "x",         keys::AltY,
     keys::AltN,  keys::PgUp,  keys::PgUp,     keys::End,      keys::End,   keys::Home,
     keys::AltP,  keys::Enter, keys::Enter,    keys::F10,      keys::Enter, keys::Esc,
     keys::Esc,   keys::Esc},
    // Sort by each offered field.
    {keys::Enter, keys::Enter, keys::Enter, keys::AltS, keys::Down, keys::Enter, keys::AltS,
     keys::Down, keys::Down, keys::Enter, keys::Esc, keys::Esc},
    // Add a record into the damaged file.
    {keys::Enter, keys::Down, keys::Down, keys::Enter, keys::Enter, "abc", keys::Down, "def",
     keys::F10, keys::Enter, keys::Esc, keys::Esc},
    // The define-file screens on a damaged layout.
    {keys::Enter, keys::Down,  keys::Down, keys::Down,  keys::Enter, keys::Enter, keys::Down,
     keys::Enter, keys::Esc,   keys::Down, keys::Enter, "same",      keys::Enter, "n",
     keys::Esc,   keys::Down,  keys::Down, keys::Enter, keys::Enter, "200",       keys::Enter,
     keys::Enter, keys::Esc,   keys::Down, keys::Down,  keys::Down,  keys::Enter, keys::Space,
     keys::Down,  keys::Space, keys::Esc,  keys::Esc,   keys::Esc},
    // Searches: a search field, the whole record, a conditional request.
    {keys::Enter, keys::Down,  keys::Enter, keys::Enter, "a",         keys::Enter,
     keys::Enter, keys::Enter, keys::Esc,   keys::End,   keys::Enter, "1 or (b and not c)",
     keys::Enter, keys::Enter, keys::Esc,   keys::Up,    keys::Up,    keys::Enter,
     "x",         keys::Enter, keys::Enter, keys::Esc,   keys::Esc,   keys::Esc},
    // Every print layout from the record list.
    {keys::Enter, keys::Enter, keys::AltP,  keys::Enter, keys::AltP,  keys::Down,
     keys::Enter, "y",         "n",         "y",         "y",         "y",
     "y",         keys::AltP,  keys::Down,  keys::Down,  keys::Enter, "y",
     "y",         "y",         "y",         keys::Enter, keys::AltP,  keys::Down,
     keys::Down,  keys::Down,  keys::Enter, keys::Esc,   keys::Esc,   keys::Esc},
    // Help pages from a damaged help file.
    {keys::F1, "x", keys::Enter, keys::F1, "x", keys::Enter, keys::Enter, keys::F1, "x", keys::Esc},
};

TEST(DamagedFiles, EveryScreenStaysInsideItsBuffers) {
  for (unsigned seed = 1; seed <= 120; ++seed) {
    std::mt19937 rng(seed);
    Scenario s;
    const std::string definition = damagedDefinition(rng);
    s.writeFile("file1.def", definition);
    s.writeFile("file1.idx", damagedIndex(rng, seed % 7 == 0));
    // Now and then a data or comment file too short for the index.
    const size_t records = rng() % 6 == 0 ? rng() % 12 : 12;
    s.writeFile("file1.dat", randomBytes(rng, records * recordLengthOf(definition)));
    s.writeFile("comment1.dat", randomBytes(rng, (rng() % 6 == 0 ? rng() % 12 : 12) * 3402));
    if (seed % 5 == 0)
      s.writeFile("filora.hlp", randomBytes(rng, 2000 * (1 + rng() % 5) + rng() % 7));
    const auto& journey = kJourneys[seed % kJourneys.size()];
    for (const KeyStep& k : journey) s.press({k});
    s.run();
    // Enough Enters to close any message box the damage brings up.
    s.pressTimes(keys::Enter, 3).press({keys::Esc, keys::Esc, keys::Esc, keys::Esc});
    s.run();
    if (s.ended()) {
      // Quit (0) or the I/O-error exit (1); never a run-time error.
      EXPECT_TRUE(s.exitCode() == 0 || s.exitCode() == 1)
          << "code " << s.exitCode() << " seed " << seed << "\n"
          << s.screen();
      EXPECT_EQ(s.report(), "") << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace filora::test
