// Code page 437, the character set of the cell memory, and Unicode.
#pragma once

#include <cstdint>

namespace platform {

// The glyph a PC screen shows for a character byte. Every byte is a glyph:
// control bytes show their PC pictures (1 is a smiling face, 3 a heart, 127 a
// house); byte 0 shows blank and 255 a no-break space.
char32_t cp437ToUnicode(uint8_t byte);

// The byte that shows this code point, or -1 when code page 437 has no glyph
// for it. Used to take typed characters; only 32..126 and 128..254 are
// answered (blank-looking and picture glyphs are not typed characters).
int unicodeToCp437(char32_t codePoint);

}  // namespace platform
