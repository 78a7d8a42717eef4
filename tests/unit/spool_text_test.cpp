// What a spooler job carries: the printer's bytes in UTF-8, line ends and
// form feeds as they are, and the 66-line form of the line printer.
#include "platform/spool_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpoolText, GlyphsOfCodePage437BecomeUtf8AndControlsStay) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"box drawing", "\xC9\xCD\xBB\xBA", "\u2554\u2550\u2557\u2551"},
      {"letters and signs", "\x82\x81\xAB\x9C", "\u00E9\u00FC\u00BD\u00A3"},
      {"ASCII", "Name: Smith", "Name: Smith"},
      {"line ends and form feed", "a\r\nb\f", "a\r\nb\f"},
      // A control byte in a record reaches the spooler as its picture,
      // never as a printer command.
      {"escape and tab", "\x1B\x09", "\u2190\u25CB"},
      {"NUL and 255", std::string("\0\xFF", 2), " \u00A0"},
  };
  for (const Case& c : cases) {
    platform::SpoolText text;
    EXPECT_EQ(text.convert(c.cp437), c.utf8) << c.name;
  }
  EXPECT_EQ(platform::cp437ToUtf8("Caf\x82 \xAB"), "Caf\u00E9 \u00BD");
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x\r\n";
  return s;
}

// The 67th line of a page without a form feed starts a new sheet; a form
// feed ends the page and starts the count again; pieces of any size count
// as one text.
TEST(SpoolText, APageRunsOverTheFormOnlyOntoANewSheet) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"66 lines stay one page", lines(66), lines(66)},
      {"the 67th line starts a sheet", lines(67), lines(66) + "\f" + lines(1)},
      {"two pages and more", lines(140), lines(66) + "\f" + lines(66) + "\f" + lines(8)},
      {"a form feed after 66 lines is not doubled", lines(66) + "\f" + lines(2),
       lines(66) + "\f" + lines(2)},
      {"a form feed starts the count again", lines(60) + "\f" + lines(66) + "y",
       lines(60) + "\f" + lines(66) + "\fy"},
      // A print cancelled with Esc ends in a form feed and a line end: no
      // empty sheet follows. Line ends before more text stay.
      {"line ends after the last form feed", "a\r\n\f\r\n", "a\r\n\f"},
      {"line ends after a form feed before text", "a\f\r\n\r\nb", "a\f\r\n\r\nb"},
  };
  for (const Case& c : cases) {
    platform::SpoolText whole, pieces;
    EXPECT_EQ(whole.convert(c.in), c.out) << c.name;
    std::string joined;
    for (size_t at = 0; at < c.in.size(); at += 5) joined += pieces.convert(c.in.substr(at, 5));
    EXPECT_EQ(joined, c.out) << c.name << " in pieces";
  }
}

}  // namespace
