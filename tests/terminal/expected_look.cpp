#include "terminal/expected_look.h"

#include <array>

#include "platform/cp437.h"

namespace terminal_test {
namespace {
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

// How a cell must look on this terminal, written out from the rules of the
// PC screen: blanks show only their background; bright is a colour of its
// own where the terminal has 16, else bold; monochrome shows dark on light
// as reverse, black on black as nothing, bright as bold.
std::string mismatch(const ShownCell& got, uint8_t ch, uint8_t attr, const platform::TermCaps& caps,
                     bool utf8, Known known) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  bool blank = ch == 0 || ch == 32 || ch == 255;
  int wantFg = -1, wantBg = -1;
  bool bold = false, reverse = false;
  switch (caps.colors) {
    case platform::ColorMode::kSixteen:
      wantFg = kAnsi[fg & 7] + (fg & 8), wantBg = kAnsi[bg];
      break;
    case platform::ColorMode::kEight:
      wantFg = kAnsi[fg & 7], wantBg = kAnsi[bg], bold = (fg & 8) != 0;
      break;
    case platform::ColorMode::kMono:
      reverse = (fg & 7) == 0 && bg == 7;
      blank = blank || ((fg & 7) == 0 && bg == 0);
      bold = (fg & 8) != 0;
      break;
  }
  const bool blink = (attr & 0x80) != 0 && !caps.blink.empty();
  std::string why;
  if (known.background && got.bg != wantBg) why += " background " + std::to_string(got.bg);
  if (got.reverse != reverse) why += " reverse";
  if (blank) return got.ch == U' ' ? why : why + " not blank";
  char32_t wantCh = utf8 ? platform::cp437ToUnicode(ch) : platform::cp437ToAscii(ch);
  bool lineDrawing = false;
  if (!utf8)
    if (char name = platform::cp437LineDrawing(ch); name != 0)
      for (size_t k = 0; k + 1 < caps.acsc.size(); k += 2)
        if (caps.acsc[k] == name)
          wantCh = static_cast<unsigned char>(caps.acsc[k + 1]), lineDrawing = true;
  if (got.ch != wantCh) why += " glyph " + std::to_string(got.ch);
  if (known.lineDrawing && got.lineDrawing != lineDrawing) why += " line drawing";
  if (got.fg != wantFg) why += " foreground " + std::to_string(got.fg);
  if (got.bold != bold) why += " bold";
  if (got.blink != blink) why += " blink";
  return why;
}

}  // namespace terminal_test
