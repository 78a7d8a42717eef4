// Code page 437, the character set of the cell memory, and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph a PC screen shows for a character byte. Every byte is a glyph:
// control bytes show their PC pictures (1 is a smiling face, 3 a heart, 127 a
// house); byte 0 shows blank and 255 a no-break space.
char32_t cp437ToUnicode(uint8_t byte);
// A code page 437 text in UTF-8, every byte as the screen shows it (control
// bytes as their PC pictures): always valid UTF-8, whatever the bytes are.
std::string cp437ToUtf8(std::string_view bytes);

// The byte that shows this code point, or -1 when code page 437 has no glyph
// for it. Used to take typed characters; only 32..126 and 128..254 are
// answered (blank-looking and picture glyphs are not typed characters).
int unicodeToCp437(char32_t codePoint);

// For a terminal whose locale is not UTF-8 (no byte above 127 may reach it).
// The line-drawing character (the terminal's alternate set, as terminfo's
// acsc names them: 'q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j' corners,
// 't' 'u' 'w' 'v' 'n' junctions, 'a' shade, '0' block, ...) that shows this
// byte, or 0 when none does. Double lines become single lines.
char cp437LineDrawing(uint8_t byte);
// The ASCII stand-in (32..126) for every byte: itself for 32..126; a letter
// without its accent (130, e acute, is 'e'); '+' for corners and junctions,
// '-' and '|' for lines, '=' for a double horizontal line; '#' for shades and blocks; a look-alike
// for the rest (pi 'p', degree 'o', plus-minus '+'); blank for 0 and 255.
char cp437ToAscii(uint8_t byte);

}  // namespace platform
