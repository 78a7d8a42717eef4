/*
 * Maps each code page 437 byte to what the screen shows: a Unicode code point, UTF-8 text, an
 * ASCII look-alike or a terminal line-drawing letter. It also maps typed Unicode back to a byte.
 * Bytes 0..31 are looked up in tables indexed by the byte, and bytes 128..255 in tables indexed by
 * the byte minus 128. Bytes 32..126 map to themselves, and 127 is handled on its own in each
 * direction.
 */
#include "platform/cp437.h"

#include <array>

#include "platform/utf8.h"

namespace platform {
namespace {

// Indexed by the byte itself; entry 0 is a space, so byte 0 shows blank.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

// Indexed by the byte minus 128; each row comment gives the byte of the first entry below it.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    // 128
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    // 144
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    // 160
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 176
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    // 192
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    // 208
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 224
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    // 240
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

// Stand-ins for 0..31 and 128..255; see cp437ToAscii().
constexpr char kAsciiLow[] = " oo****..oooodd*><|!PS-|^v><L-^v";
// One ASCII character for each byte from 128 to 255, at index byte - 128.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####aBGpSsutFOOd8fen=+><()/~o..vn2# ";
// Each string holds exactly 32 or 128 characters plus its terminating NUL, so an index taken from
// the byte stays inside the table.
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

struct LineDrawing {
  uint8_t byte;
  char acs;
};
// Pairs of a byte and its alternate-set letter; any byte not listed has no line-drawing form.
constexpr LineDrawing kLineDrawing[] = {
    {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'}, {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'},
    {187, 'k'}, {188, 'j'}, {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'},
    {195, 't'}, {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'},
    {203, 'w'}, {204, 't'}, {205, 'q'}, {206, 'n'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'},
    {211, 'm'}, {212, 'm'}, {213, 'l'}, {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'},
    {177, 'a'}, {178, 'a'}, {219, '0'}, {248, 'f'}, {241, 'g'}, {243, 'y'}, {242, 'z'}, {227, '{'},
    {156, '}'}, {249, '~'}, {250, '~'}, {7, '~'},   {4, '`'},   {24, '-'},  {25, '.'},  {26, '+'},
    {27, ','}};

}  // namespace

char cp437LineDrawing(uint8_t byte) {
  // Linear search, in which the first entry for a byte wins.
  for (const LineDrawing& d : kLineDrawing)
    if (d.byte == byte) return d.acs;
  return 0;
}

char cp437ToAscii(uint8_t byte) {
  if (byte < 32) return kAsciiLow[byte];
  if (byte == 127) return '^';
  if (byte < 128) return static_cast<char>(byte);
  return kAsciiHigh[byte - 128];
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // The byte count is only a lower bound, since bytes outside 32..126 mostly take two or three
  // UTF-8 bytes.
  out.reserve(bytes.size());
  for (char b : bytes) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

char32_t cp437ToUnicode(uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return U'\u2302';
  // Bytes 32..126 are their own code points.
  if (byte < 128) return byte;
  return kHighGlyphs[byte - 128];
}

int unicodeToCp437(char32_t codePoint) {
  if (codePoint >= 32 && codePoint <= 126) return static_cast<int>(codePoint);
  // Bytes below 32 and 127 are refused, even though they have glyphs.
  if (codePoint < 128) return -1;
  // The search stops at 254, so byte 255 is never answered, and the lowest matching byte wins.
  for (int b = 128; b <= 254; ++b)
    if (kHighGlyphs[b - 128] == codePoint) return b;
  return -1;
}

}  // namespace platform
