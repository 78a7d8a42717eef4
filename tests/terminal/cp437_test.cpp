// Every cell byte must reach the terminal as a printable glyph of its own.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

bool isTerminalControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

TEST(CodePage437, EveryByteIsAPrintableGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_FALSE(isTerminalControl(cp)) << "byte " << b;
    EXPECT_LT(cp, 0x10000u) << "byte " << b;
    seen.insert(cp);
  }
  // Byte 0 shows as a blank like byte 32; all others differ.
  EXPECT_EQ(cp437ToUnicode(0), cp437ToUnicode(32));
  EXPECT_EQ(seen.size(), 255u);
}

TEST(CodePage437, PcGlyphsForControlBytesAndBoxes) {
  struct Glyph {
    uint8_t byte;
    char32_t cp;
  };
  const Glyph glyphs[] = {{1, U'\u263A'},   {3, U'\u2665'},   {16, U'\u25BA'},  {127, U'\u2302'},
                          {201, U'\u2554'}, {187, U'\u2557'}, {200, U'\u255A'}, {188, U'\u255D'},
                          {205, U'\u2550'}, {186, U'\u2551'}, {130, U'\u00E9'}, {219, U'\u2588'},
                          {225, U'\u00DF'}, {65, U'A'}};
  for (const Glyph& g : glyphs) EXPECT_EQ(cp437ToUnicode(g.byte), g.cp) << int(g.byte);
}

TEST(CodePage437, TypedCharactersMapBackToTheirByte) {
  for (int b = 32; b < 255; ++b) {
    if (b == 127) continue;
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b);
  }
  // Picture glyphs of control bytes and characters outside the page are no keys.
  EXPECT_EQ(unicodeToCp437(U'\u263A'), -1);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(unicodeToCp437(U'\n'), -1);
}

}  // namespace
}  // namespace platform
