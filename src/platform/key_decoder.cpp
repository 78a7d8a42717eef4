#include "platform/key_decoder.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr uint8_t kEsc = 27;

enum class Mod { kNone, kShift, kCtrl, kAlt };

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta). Where
// several are held the PC keyboard lets Alt win over Ctrl over Shift.
Mod modFromParam(int m) {
  if (m < 2) return Mod::kNone;
  int bits = m - 1;
  if (bits & (2 | 8)) return Mod::kAlt;
  if (bits & 4) return Mod::kCtrl;
  if (bits & 1) return Mod::kShift;
  return Mod::kNone;
}

// Cursor-block keys: scan codes plain, with Ctrl, with Alt (Shift is plain).
struct CursorKey {
  uint8_t plain, ctrl, alt;
};
constexpr CursorKey kUp{72, 141, 152}, kDown{80, 145, 160}, kLeft{75, 115, 155},
    kRight{77, 116, 157}, kHome{71, 119, 151}, kEnd{79, 117, 159}, kPgUp{73, 132, 153},
    kPgDn{81, 118, 161}, kIns{82, 146, 162}, kDel{83, 147, 163};

Key ext(uint8_t scan) {
  return Key{0, scan};
}

Key cursorKey(const CursorKey& k, Mod mod) {
  switch (mod) {
    case Mod::kCtrl:
      return ext(k.ctrl);
    case Mod::kAlt:
      return ext(k.alt);
    default:
      return ext(k.plain);
  }
}

// F1..F12 with their shifted, Ctrl and Alt scan codes.
Key functionKey(int n, Mod mod) {
  if (n >= 1 && n <= 10) {
    switch (mod) {
      case Mod::kShift:
        return ext(static_cast<uint8_t>(83 + n));
      case Mod::kCtrl:
        return ext(static_cast<uint8_t>(93 + n));
      case Mod::kAlt:
        return ext(static_cast<uint8_t>(103 + n));
      default:
        return ext(static_cast<uint8_t>(58 + n));
    }
  }
  uint8_t base = static_cast<uint8_t>(n == 11 ? 133 : 134);  // F11, F12
  switch (mod) {
    case Mod::kShift:
      return ext(static_cast<uint8_t>(base + 2));
    case Mod::kCtrl:
      return ext(static_cast<uint8_t>(base + 4));
    case Mod::kAlt:
      return ext(static_cast<uint8_t>(base + 6));
    default:
      return ext(base);
  }
}

// Alt with a letter: the scan code of the letter's key on the PC keyboard.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

// Esc followed by a character: the Alt form of that key, or none (scan 0).
uint8_t altScan(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

Decoded key(Key k, size_t used) {
  return {DecodeStep::kKey, k, used};
}
Decoded skip(size_t used) {
  return {DecodeStep::kSkipped, {}, used};
}
Decoded needMore() {
  return {DecodeStep::kNeedMore, {}, 0};
}
// A key whose table entry is empty (scan 0) is no key.
Decoded keyOrSkip(Key k, size_t used) {
  return k.ch == 0 && k.scan == 0 ? skip(used) : key(k, used);
}

// Numeric parameters of a sequence: "1;5" -> {1, 5}; empty parts count as 1.
// Anything but digits and ';' (private markers, sub-parameters) is unknown.
bool parseParams(std::string_view text, std::vector<int>& params) {
  params.clear();
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value);
      if (value < 10000) value = value * 10 + (c - '0');
    } else if (c == ';') {
      params.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return false;
    }
  }
  if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 1 : value);
  return true;
}

// The modifier of a letter-final sequence: "1;5D" carries it second, an old
// "5D" form alone.
Mod letterMod(const std::vector<int>& p) {
  if (p.size() >= 2) return modFromParam(p[1]);
  if (p.size() == 1) return modFromParam(p[0]);
  return Mod::kNone;
}

// Keys that end in a letter, shared by the CSI and SS3 forms.
Key letterKey(uint8_t final, Mod mod) {
  switch (final) {
    case 'A':
      return cursorKey(kUp, mod);
    case 'B':
      return cursorKey(kDown, mod);
    case 'C':
      return cursorKey(kRight, mod);
    case 'D':
      return cursorKey(kLeft, mod);
    case 'H':
      return cursorKey(kHome, mod);
    case 'F':
      return cursorKey(kEnd, mod);
    case 'P':
      return functionKey(1, mod);
    case 'Q':
      return functionKey(2, mod);
    case 'R':
      return functionKey(3, mod);
    case 'S':
      return functionKey(4, mod);
    case 'Z':
      return ext(15);  // Shift-Tab
    default:
      return {};
  }
}

// "ESC [ n ~" keys: the VT220 editing keypad and function keys. Codes 25..34
// are the shifted F3..F10 of rxvt and the Linux console.
Key tildeKey(int code, Mod mod) {
  switch (code) {
    case 1:
    case 7:
      return cursorKey(kHome, mod);
    case 2:
      return cursorKey(kIns, mod);
    case 3:
      return cursorKey(kDel, mod);
    case 4:
    case 8:
      return cursorKey(kEnd, mod);
    case 5:
      return cursorKey(kPgUp, mod);
    case 6:
      return cursorKey(kPgDn, mod);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(code - 10, mod);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(code - 11, mod);
    case 23:
      return functionKey(11, mod);
    case 24:
      return functionKey(12, mod);
    case 25:
    case 26:
      return functionKey(code - 22, Mod::kShift);
    case 28:
    case 29:
      return functionKey(code - 23, Mod::kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return functionKey(code - 24, Mod::kShift);
    default:
      return {};
  }
}

bool isFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// ESC [ ... : a control sequence. `bytes` starts with ESC [.
Decoded decodeCsi(std::string_view bytes, bool settled) {
  size_t n = bytes.size();
  if (n == 2) return settled ? skip(2) : needMore();
  // Linux console F1..F5: ESC [ [ A .. ESC [ [ E.
  if (bytes[2] == '[') {
    if (n == 3) return settled ? skip(3) : needMore();
    uint8_t c = static_cast<uint8_t>(bytes[3]);
    if (c >= 'A' && c <= 'E') return key(functionKey(c - 'A' + 1, Mod::kNone), 4);
    return skip(c < 0x20 ? 3 : 4);
  }
  size_t i = 2;
  while (i < n) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == '$' || isFinalByte(b)) break;     // rxvt ends shifted keys in '$'
    if (b < 0x20 || b > 0x7E) return skip(i);  // broken off: the next key starts here
    ++i;
  }
  if (i == n) return settled ? skip(n) : needMore();
  uint8_t final = static_cast<uint8_t>(bytes[i]);
  size_t used = i + 1;
  std::vector<int> p;
  if (!parseParams(bytes.substr(2, i - 2), p)) return skip(used);
  switch (final) {
    case '~':
      return keyOrSkip(
          tildeKey(p.empty() ? 0 : p[0], p.size() >= 2 ? modFromParam(p[1]) : Mod::kNone), used);
    case '$':
      return keyOrSkip(tildeKey(p.empty() ? 0 : p[0], Mod::kShift), used);
    case '^':
    case '@':
      return keyOrSkip(tildeKey(p.empty() ? 0 : p[0], Mod::kCtrl), used);
    case 'a':
      return key(cursorKey(kUp, Mod::kShift), used);  // rxvt Shift-arrows
    case 'b':
      return key(cursorKey(kDown, Mod::kShift), used);
    case 'c':
      return key(cursorKey(kRight, Mod::kShift), used);
    case 'd':
      return key(cursorKey(kLeft, Mod::kShift), used);
    default:
      return keyOrSkip(letterKey(final, letterMod(p)), used);
  }
}

// ESC O x: the application-mode keys (F1..F4, cursor keys, keypad).
Decoded decodeSs3(std::string_view bytes, bool settled) {
  size_t n = bytes.size();
  size_t i = 2;
  while (i < n && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i == n) {
    if (!settled) return needMore();
    return n == 2 ? key(ext(altScan('O')), 2) : skip(n);  // Esc O typed as Alt-O
  }
  uint8_t final = static_cast<uint8_t>(bytes[i]);
  if (!isFinalByte(final)) return skip(i);
  size_t used = i + 1;
  std::vector<int> p;
  parseParams(bytes.substr(2, i - 2), p);
  Mod mod = letterMod(p);
  switch (final) {
    case 'a':
      return key(cursorKey(kUp, Mod::kCtrl), used);  // rxvt Ctrl-arrows
    case 'b':
      return key(cursorKey(kDown, Mod::kCtrl), used);
    case 'c':
      return key(cursorKey(kRight, Mod::kCtrl), used);
    case 'd':
      return key(cursorKey(kLeft, Mod::kCtrl), used);
    case 'M':
      return key(Key{13, 0}, used);  // keypad Enter
    case 'X':
      return key(Key{'=', 0}, used);
    default:
      break;
  }
  if (final >= 'j' && final <= 'y') {  // keypad in application mode
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return key(Key{static_cast<uint8_t>(kKeypad[final - 'j']), 0}, used);
  }
  return keyOrSkip(letterKey(final, mod), used);
}

Decoded decodeEscape(std::string_view bytes, bool settled) {
  if (bytes.size() == 1) return settled ? key(Key{kEsc, 0}, 1) : needMore();
  uint8_t b = static_cast<uint8_t>(bytes[1]);
  if (b == '[') return decodeCsi(bytes, settled);
  if (b == 'O') return decodeSs3(bytes, settled);
  if (b == kEsc) return key(Key{kEsc, 0}, 1);  // the second Esc starts the next key
  if (b >= 0x80) return key(Key{kEsc, 0}, 1);  // Alt with a non-ASCII character
  uint8_t scan = altScan(b);
  return scan ? key(ext(scan), 2) : skip(2);
}

// One UTF-8 character: the code page 437 byte that shows it, or the
// untypable key for a character it cannot hold.
Decoded decodeUtf8(std::string_view bytes, bool settled) {
  const Utf8Sequence seq = readUtf8Sequence(bytes);
  switch (seq.status) {
    case Utf8Sequence::Status::kInvalid:
      return skip(seq.length);
    case Utf8Sequence::Status::kIncomplete:
      return settled ? skip(seq.length) : needMore();
    case Utf8Sequence::Status::kChar:
      break;
  }
  if (!seq.isScalarValue()) return skip(seq.length);
  int byte = unicodeToCp437(seq.codePoint);
  if (byte < 0) return key(kUntypableKey, seq.length);
  return key(Key{static_cast<uint8_t>(byte), 0}, seq.length);
}

}  // namespace

Decoded decodeKey(std::string_view bytes, bool settled) {
  if (bytes.empty()) return needMore();
  uint8_t b = static_cast<uint8_t>(bytes[0]);
  if (b == kEsc) return decodeEscape(bytes, settled);
  if (b == '\n' || b == '\r') return key(Key{13, 0}, 1);
  if (b == 127) return key(Key{8, 0}, 1);  // Backspace sent as DEL
  if (b == 0) return skip(1);
  if (b < 0x80) return key(Key{b, 0}, 1);
  return decodeUtf8(bytes, settled);
}

int escapeWaitMs(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeWaitMs;
  long value = 0;
  for (const char* p = escdelay; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscapeWaitMs;
    if (value <= kLongestEscapeWaitMs) value = value * 10 + (*p - '0');
  }
  return value > kLongestEscapeWaitMs ? kLongestEscapeWaitMs : static_cast<int>(value);
}

std::vector<Key> decodeKeys(std::string_view bytes) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    Decoded d = decodeKey(bytes, true);
    if (d.step == DecodeStep::kKey) keys.push_back(d.key);
    bytes.remove_prefix(d.used > 0 ? d.used : 1);
  }
  return keys;
}

}  // namespace platform
