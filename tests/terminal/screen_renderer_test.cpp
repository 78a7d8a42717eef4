// The renderer against the terminal database's own entries: what it sends,
// played into a small terminal that honours the same entry, must show every
// cell as it should look, after every update of a run of changing screens.
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminfo.h"
#include "terminal/expected_look.h"
#include "terminal/mini_terminal.h"

namespace terminal_test {
namespace {

using platform::ColorMode;
using platform::kCellBytes;
using platform::kScreenCols;
using platform::kScreenRows;
using Cells = std::array<uint8_t, kCellBytes>;

struct Terminal {
  std::string term;
  bool utf8;
  bool wrapsAtOnce = false;  // taken as a terminal without the margin glitch
};

bool utf8OneColumn(char32_t) {
  return true;
}

// A run of screens as the program makes them: a coloured background, a
// double box, a light bar, every byte value, blinking text, then changes of
// regions, of blanks' foreground alone, and of single cells.
std::vector<Cells> screens() {
  std::vector<Cells> out;
  Cells c{};
  for (int i = 0; i < kCellBytes; i += 2) c[i] = ' ', c[i + 1] = 0x17;
  auto put = [&c](int x, int y, uint8_t ch, uint8_t attr) {
    c[(y * kScreenCols + x) * 2] = ch, c[(y * kScreenCols + x) * 2 + 1] = attr;
  };
  for (int x = 30; x <= 50; ++x) put(x, 8, 205, 0x1C), put(x, 14, 205, 0x1C);
  for (int y = 9; y < 14; ++y) put(30, y, 186, 0x1C), put(50, y, 186, 0x1C);
  put(30, 8, 201, 0x1C), put(50, 8, 187, 0x1C), put(30, 14, 200, 0x1C), put(50, 14, 188, 0x1C);
  for (int x = 31; x < 50; ++x) put(x, 10, "Main Menu for File"[(x - 31) % 18], 0x70);
  for (int b = 0; b < 256; ++b) put(b % 80, 20 + b / 80, static_cast<uint8_t>(b), 0x1F);
  for (int x = 0; x < 10; ++x) put(x, 1, 'B', 0x9E);
  put(79, 24, 'Z', 0x4F);
  out.push_back(c);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 40; ++step) {
    const int kind = step % 4;
    if (kind == 0) {  // a region in one attribute, as a window clear or a box
      const int x0 = next(80), y0 = next(25), w = 1 + next(80 - x0), h = 1 + next(25 - y0);
      const uint8_t attr = static_cast<uint8_t>(next(256)), ch = next(3) ? ' ' : 'a' + next(26);
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) put(x, y, ch, attr);
    } else if (kind == 1) {  // blanks' foreground alone: nothing to see
      for (int i = 0; i < kCellBytes; i += 2)
        if (c[i] == ' ') c[i + 1] = static_cast<uint8_t>((c[i + 1] & 0x70) | next(16));
    } else if (kind == 2) {  // scattered cells
      for (int k = 0; k < 30; ++k) put(next(80), next(25), next(256), next(256));
    } else {  // a row of text
      const int y = next(25);
      for (int x = 0; x < 80; ++x)
        put(x, y, 'A' + (x + step) % 26, static_cast<uint8_t>(next(128)));
    }
    out.push_back(c);
  }
  return out;
}

class Rendering : public ::testing::TestWithParam<Terminal> {};

TEST_P(Rendering, TheTerminalShowsEveryCellAsItShouldLook) {
  const Terminal& t = GetParam();
  platform::TermCaps caps;
  ASSERT_EQ(platform::loadTermCaps(t.term, caps), "");
  if (t.wrapsAtOnce) caps.lastCellScrolls = true;
  const platform::GlyphTable glyphs =
      t.utf8 ? platform::utf8Glyphs(utf8OneColumn) : platform::asciiGlyphs(caps.acsc);
  MiniTerminal screen(kScreenCols, kScreenRows, caps.backgroundErase, t.wrapsAtOnce);
  platform::TermScreen shown;
  const std::vector<Cells> frames = screens();
  for (size_t f = 0; f < frames.size(); ++f) {
    const platform::CursorPlace cursor{static_cast<int>(1 + f * 7 % 80),
                                       static_cast<int>(1 + f % 25), f % 3 != 0};
    std::string out;
    platform::renderUpdate(caps, glyphs, shown, frames[f].data(), cursor, out);
    if (!t.utf8) {
      for (unsigned char b : out) ASSERT_LT(b, 128) << "frame " << f;
    }
    screen.feed(out);
    ASSERT_EQ(screen.error(), "") << "frame " << f;
    int wrong = 0;
    for (int i = 0; i < kCellBytes / 2 && wrong < 5; ++i) {
      const std::string why = mismatch(screen.at(i % kScreenCols, i / kScreenCols),
                                       frames[f][2 * i], frames[f][2 * i + 1], caps, t.utf8);
      if (!why.empty() && !(caps.lastCellScrolls && i == kCellBytes / 2 - 1)) {
        ++wrong;
        ADD_FAILURE() << "frame " << f << " cell (" << i % kScreenCols + 1 << ", "
                      << i / kScreenCols + 1 << "): byte " << int(frames[f][2 * i]) << " attr "
                      << int(frames[f][2 * i + 1]) << ":" << why;
      }
    }
    if (!caps.civis.empty()) {
      EXPECT_EQ(screen.cursorVisible(), cursor.visible) << "frame " << f;
    }
    if (cursor.visible) {
      EXPECT_EQ(screen.col(), cursor.col - 1) << "frame " << f;
      EXPECT_EQ(screen.row(), cursor.row - 1) << "frame " << f;
    }
    // A screen shown again costs nothing.
    std::string again;
    platform::renderUpdate(caps, glyphs, shown, frames[f].data(), cursor, again);
    EXPECT_EQ(again, "") << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TerminalTypes, Rendering,
    ::testing::Values(Terminal{"xterm-256color", true}, Terminal{"tmux-256color", true},
                      Terminal{"xterm", true}, Terminal{"screen", true}, Terminal{"linux", true},
                      Terminal{"rxvt-unicode-256color", true}, Terminal{"vt100", false},
                      Terminal{"vt220", false}, Terminal{"xterm-mono", false},
                      Terminal{"xterm-256color", false}, Terminal{"tmux-256color", false},
                      Terminal{"vt100", true, true}),
    [](const ::testing::TestParamInfo<Terminal>& info) {
      std::string name;
      for (char c : info.param.term) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name + (info.param.utf8 ? "_utf8" : "_ascii") +
             (info.param.wrapsAtOnce ? "_wraps_at_once" : "");
    });

// Where the foreground of blanks alone changes, the eye sees nothing new and
// nothing is sent; a changed cell among unchanged ones is sent alone.
TEST(RenderingCost, OnlyWhatLooksDifferentIsSent) {
  platform::TermCaps caps;
  ASSERT_EQ(platform::loadTermCaps("tmux-256color", caps), "");
  const platform::GlyphTable glyphs = platform::utf8Glyphs(utf8OneColumn);
  Cells c{};
  for (int i = 0; i < kCellBytes; i += 2) c[i] = ' ', c[i + 1] = 0x17;
  platform::TermScreen shown;
  std::string out;
  platform::renderUpdate(caps, glyphs, shown, c.data(), {1, 1, false}, out);
  for (int i = 0; i < kCellBytes; i += 2) c[i + 1] = 0x1E;
  out.clear();
  platform::renderUpdate(caps, glyphs, shown, c.data(), {1, 1, false}, out);
  EXPECT_EQ(out, "");
  c[2 * (5 * kScreenCols + 10)] = 'x';
  platform::renderUpdate(caps, glyphs, shown, c.data(), {1, 1, false}, out);
  // PC yellow (14) is the terminal's bright yellow (11).
  EXPECT_EQ(out, caps.cup[5 * kScreenCols + 10] + caps.setaf[11] + "x");
}

TEST(AsciiGlyphs, NoByteAboveAsciiAndBoxesFromTheLineDrawingSet) {
  platform::TermCaps caps;
  ASSERT_EQ(platform::loadTermCaps("vt100", caps), "");
  const platform::GlyphTable glyphs = platform::asciiGlyphs(caps.acsc);
  for (int b = 0; b < 256; ++b) {
    ASSERT_EQ(glyphs[b].bytes.size(), 1u) << b;
    EXPECT_GE(static_cast<unsigned char>(glyphs[b].bytes[0]), 32) << b;
    EXPECT_LT(static_cast<unsigned char>(glyphs[b].bytes[0]), 127) << b;
  }
  struct Box {
    uint8_t byte;
    char shown;
    bool lineDrawing;
  };
  for (const Box& box : {Box{201, 'l', true},
                         {187, 'k', true},
                         {205, 'q', true},
                         {186, 'x', true},
                         {196, 'q', true},
                         {130, 'e', false},
                         {225, 'B', false},
                         {65, 'A', false}}) {
    EXPECT_EQ(glyphs[box.byte].bytes, std::string(1, box.shown)) << int(box.byte);
    EXPECT_EQ(glyphs[box.byte].lineDrawing, box.lineDrawing) << int(box.byte);
  }
  // Without a line-drawing set, the boxes are ASCII.
  const platform::GlyphTable plain = platform::asciiGlyphs("");
  EXPECT_EQ(plain[201].bytes, "+");
  EXPECT_EQ(plain[186].bytes, "|");
  EXPECT_FALSE(plain[201].lineDrawing);
}

TEST(Terminfo, PaddingIsRemoved) {
  EXPECT_EQ(platform::withoutPadding("\x1b[m\x0f$<2>"), "\x1b[m\x0f");
  EXPECT_EQ(platform::withoutPadding("\x1b[H$<5*/>x"), "\x1b[Hx");
  EXPECT_EQ(platform::withoutPadding("a$<b>$"), "a$<b>$");
}

}  // namespace
}  // namespace terminal_test
