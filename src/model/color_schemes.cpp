/*
 * Maps the codes '1'..'9' to nine fixed triples of text, background and label colours, and stores
 * the chosen triple in the workspace.
 */
#include "model/color_schemes.h"

#include <array>
#include <cstdint>

#include "model/workspace.h"

namespace filora {
namespace {

struct ColorScheme {
  uint8_t text, back, label;
};
constexpr std::array<ColorScheme, 9> kSchemes = {{{15, 0, 14},
                                                  {14, 0, 15},
                                                  {11, 0, 14},
                                                  {15, 9, 14},
                                                  {14, 9, 15},
                                                  {11, 9, 14},
                                                  {15, 13, 14},
                                                  {14, 13, 15},
                                                  {11, 13, 14}}};

}  // namespace

bool applyColorScheme(char code) {
  // Other codes are refused before the table is read, so the index stays within 0..8; '4' reads
  // entry 3, which is (15, 9, 14).
  if (code < '1' || code > '9') return false;
  const ColorScheme& s = kSchemes[code - '1'];
  Workspace& w = ws();
  w.textColor = s.text;
  w.backColor = s.back;
  w.labelColor = s.label;
  return true;
}

}  // namespace filora
