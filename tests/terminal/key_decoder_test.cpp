// Raw terminal bytes in, PC key codes out: xterm, tmux/screen, rxvt and Linux
// console forms, as the terminal backend decodes them.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// gtest looks for PrintTo in the namespace of the printed type, so this overload sits in platform
// rather than the anonymous namespace; a failed comparison then shows each key as {ch,scan}.
void PrintTo(const Key& k, std::ostream* os) {
  *os << "{" << int(k.ch) << "," << int(k.scan) << "}";
}

namespace {

// An ordinary character key: the character byte with scan code 0.
Key ch(uint8_t c) {
  return Key{c, 0};
}
// An extended key: character 0 followed by a scan code, the same pair the key probe logs as "0
// scan".
Key ext(uint8_t scan) {
  return Key{0, scan};
}

// One named table row: `bytes` is fed whole to the decoder and `keys` is the exact expected
// sequence in order; an empty `keys` means the bytes must yield nothing at all.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

// Parameter values print as their description instead of raw escape bytes, so a failing row is
// named in the test output.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

// Each INSTANTIATE_TEST_SUITE_P below adds its rows to this one parameterised test.
class DecodeTable : public ::testing::TestWithParam<KeyCase> {};

// The whole decoded vector is compared, so an extra, missing or reordered key fails the row.
TEST_P(DecodeTable, BytesGiveKeys) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.what;
}

// A std::string, so that E + "OP" concatenates literal pieces that could not be added as two char
// arrays.
const std::string E = "\x1b";

// F1..F10: scan codes 59..68, with Shift 84..93, Ctrl 94..103, Alt 104..113.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, DecodeTable,
    ::testing::Values(
        // xterm and tmux: SS3 P..S for F1..F4, CSI n ~ for F5..F10.
        KeyCase{"xterm F1..F10",
                E + "OP" + E + "OQ" + E + "OR" + E + "OS" + E + "[15~" + E + "[17~" + E + "[18~" +
                    E + "[19~" + E + "[20~" + E + "[21~",
                {ext(59), ext(60), ext(61), ext(62), ext(63), ext(64), ext(65), ext(66), ext(67),
                 ext(68)}},
        // screen and rxvt: CSI 11~..14~ for F1..F4.
        KeyCase{"vt220 F1..F4",
                E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~",
                {ext(59), ext(60), ext(61), ext(62)}},
        // Linux console: CSI [ A..E for F1..F5, then as xterm.
        KeyCase{"linux console F1..F10",
                E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E" + E + "[17~" + E +
                    "[18~" + E + "[19~" + E + "[20~" + E + "[21~",
                {ext(59), ext(60), ext(61), ext(62), ext(63), ext(64), ext(65), ext(66), ext(67),
                 ext(68)}},
        KeyCase{"xterm Shift-F1, Shift-F6 and Shift-F10",
                E + "[1;2P" + E + "[17;2~" + E + "[21;2~",
                {ext(84), ext(89), ext(93)}},
        KeyCase{"xterm Ctrl-F1 and Ctrl-F10", E + "[1;5P" + E + "[21;5~", {ext(94), ext(103)}},
        KeyCase{"xterm Alt-F1, Alt-F7 and Alt-F10",
                E + "[1;3P" + E + "[18;3~" + E + "[21;3~",
                {ext(104), ext(110), ext(113)}},
        KeyCase{"Ctrl-Alt-F7 counts as Alt-F7", E + "[18;7~", {ext(110)}},
        KeyCase{"old xterm modified SS3 F1", E + "O2P", {ext(84)}},
        KeyCase{"rxvt and Linux console shifted F3..F10 as F13..F20",
                E + "[25~" + E + "[26~" + E + "[28~" + E + "[29~" + E + "[31~" + E + "[34~",
                {ext(86), ext(87), ext(88), ext(89), ext(90), ext(93)}},
        KeyCase{"rxvt Ctrl-F1 and Shift-F12", E + "[11^" + E + "[24$", {ext(94), ext(136)}},
        KeyCase{"F11 and F12", E + "[23~" + E + "[24~", {ext(133), ext(134)}}));

// The CSI modifier parameter follows the xterm form: 2 for Shift, 3 for Alt, 5 for Ctrl. Shift
// leaves a cursor key unchanged, while Alt gives a scan code of its own, e.g. Up 72 becomes 152
// and PgDn 81 becomes 161.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, DecodeTable,
    ::testing::Values(
        KeyCase{"arrows, normal mode",
                E + "[A" + E + "[B" + E + "[D" + E + "[C",
                {ext(72), ext(80), ext(75), ext(77)}},
        KeyCase{"arrows, application mode",
                E + "OA" + E + "OB" + E + "OD" + E + "OC",
                {ext(72), ext(80), ext(75), ext(77)}},
        KeyCase{"xterm Home and End",
                E + "[H" + E + "[F" + E + "OH" + E + "OF",
                {ext(71), ext(79), ext(71), ext(79)}},
        KeyCase{"tmux/screen and Linux console Home and End",
                E + "[1~" + E + "[4~",
                {ext(71), ext(79)}},
        KeyCase{"rxvt Home and End", E + "[7~" + E + "[8~", {ext(71), ext(79)}},
        KeyCase{"Ins, Del, PgUp, PgDn",
                E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~",
                {ext(82), ext(83), ext(73), ext(81)}},
        KeyCase{"xterm Ctrl-Left and Ctrl-Right", E + "[1;5D" + E + "[1;5C", {ext(115), ext(116)}},
        KeyCase{"rxvt Ctrl-Left and Ctrl-Right", E + "Od" + E + "Oc", {ext(115), ext(116)}},
        KeyCase{"xterm Ctrl-Home and Ctrl-End", E + "[1;5H" + E + "[1;5F", {ext(119), ext(117)}},
        KeyCase{"Ctrl-PgUp and Ctrl-PgDn", E + "[5;5~" + E + "[6;5~", {ext(132), ext(118)}},
        KeyCase{"rxvt Ctrl-PgUp and Ctrl-PgDn", E + "[5^" + E + "[6^", {ext(132), ext(118)}},
        KeyCase{"Shift with a cursor key is the plain key",
                E + "[1;2A" + E + "[6;2~" + E + "[c",
                {ext(72), ext(81), ext(77)}},
        KeyCase{"Alt-Up and Alt-PgDn", E + "[1;3A" + E + "[6;3~", {ext(152), ext(161)}},
        KeyCase{"Shift-Tab", E + "[Z", {ext(15)}}));

// Enter and Backspace each come in two byte forms and decode to 13 and 8. Alt-letters give the
// letter key's scan code whatever the case (p and P both 25). UTF-8 characters with a code-page
// byte give that byte, others the untypable key, and malformed ones give nothing.
INSTANTIATE_TEST_SUITE_P(
    CharactersAndAlt, DecodeTable,
    ::testing::Values(
        KeyCase{"printable ASCII", "aZ9 ~", {ch('a'), ch('Z'), ch('9'), ch(' '), ch('~')}},
        KeyCase{"Enter as CR and as LF", "\r\n", {ch(13), ch(13)}},
        KeyCase{"Backspace as DEL and as BS", "\x7f\x08", {ch(8), ch(8)}},
        KeyCase{"Tab and Ctrl-C are plain keys", "\t\x03", {ch(9), ch(3)}},
        KeyCase{"lone Esc", E, {ch(27)}},
        KeyCase{"Esc Esc is two Esc keys", E + E, {ch(27), ch(27)}},
        KeyCase{"Alt-letters, either case",
                E + "p" + E + "s" + E + "y" + E + "n" + E + "Q" + E + "M" + E + "a" + E + "z",
                {ext(25), ext(31), ext(21), ext(49), ext(16), ext(50), ext(30), ext(44)}},
        KeyCase{"Esc O with nothing after it is Alt-O", E + "O", {ext(24)}},
        KeyCase{"Alt-digits", E + "1" + E + "9" + E + "0", {ext(120), ext(128), ext(129)}},
        KeyCase{"UTF-8 letters that code page 437 has",
                "\xc3\xa9\xc3\x91\xc2\xa3\xc2\xbd\xc3\x9f\xc2\xb0\xe2\x94\x80",
                {ch(130), ch(165), ch(156), ch(171), ch(225), ch(248), ch(196)}},
        KeyCase{"UTF-8 without a code page 437 byte is the untypable key",
                "a\xe2\x82\xac\xc5\x82\xe6\xbc\xa2\xf0\x9f\x98\x80\xc2\xa0"
                "b",
                {ch('a'), platform::kUntypableKey, platform::kUntypableKey, platform::kUntypableKey,
                 platform::kUntypableKey, platform::kUntypableKey, ch('b')}},
        KeyCase{"overlong forms and surrogates are no characters",
                "\xc1\x81\xed\xa0\x80"
                "c",
                {ch('c')}},
        KeyCase{"keypad in application mode",
                E + "OM" + E + "Oq" + E + "Ok",
                {ch(13), ch('1'), ch('+')}}));

// Broken or unknown input must use up its bytes without producing a key, while the byte that
// follows still decodes normally; a parameter too large for any integer is one such case.
INSTANTIATE_TEST_SUITE_P(
    UnknownAndBroken, DecodeTable,
    ::testing::Values(KeyCase{"unknown CSI key skipped", E + "[99~x", {ch('x')}},
                      KeyCase{"private-mode report skipped", E + "[?1;2cx", {ch('x')}},
                      KeyCase{"focus event skipped", E + "[I" + E + "[O" + "y", {ch('y')}},
                      KeyCase{"sequence cut by a new Esc", E + "[1;5" + E + "[A", {ext(72)}},
                      KeyCase{"truncated CSI at the end of input", "a" + E + "[1;", {ch('a')}},
                      KeyCase{"Esc [ alone", E + "[", {}},
                      KeyCase{"huge parameter", E + "[99999999999999999999~z", {ch('z')}},
                      KeyCase{"stray UTF-8 continuation and lone lead bytes",
                              "\x80\xc3"
                              "a\xff",
                              {ch('a')}},
                      KeyCase{"NUL left out", std::string("\0q", 2), {ch('q')}}));

// While more bytes may still come, a prefix waits; once settled it is decided.
TEST(DecodeKey, PrefixWaitsUntilSettled) {
  // A byte string that could begin a longer key, with what it must decode to once no more bytes
  // can arrive.
  struct Prefix {
    std::string bytes;
    DecodeStep settled;
    Key settledKey;
  };
  // A lone Esc settles to the Esc key and Esc O to Alt-O (scan 24); an unfinished CSI or a cut
  // UTF-8 character settles to skipped.
  const Prefix prefixes[] = {
      {E, DecodeStep::kKey, ch(27)},          {E + "[", DecodeStep::kSkipped, {}},
      {E + "[1;5", DecodeStep::kSkipped, {}}, {E + "[[", DecodeStep::kSkipped, {}},
      {E + "O", DecodeStep::kKey, ext(24)},   {"\xe2\x95", DecodeStep::kSkipped, {}},
  };
  // The second argument of decodeKey is false while more bytes may still arrive and true once they
  // will not; every prefix must wait in the first case and be decided in the second.
  for (const Prefix& p : prefixes) {
    SCOPED_TRACE(::testing::PrintToString(p.bytes));
    EXPECT_EQ(decodeKey(p.bytes, false).step, DecodeStep::kNeedMore);
    Decoded d = decodeKey(p.bytes, true);
    EXPECT_EQ(d.step, p.settled);
    // The decided step must use the whole prefix, so a caller dropping `used` bytes never feeds
    // the same bytes back forever.
    EXPECT_EQ(d.used, p.bytes.size());
    if (p.settled == DecodeStep::kKey) {
      EXPECT_EQ(d.key, p.settledKey);
    }
  }
}

// ESCDELAY in milliseconds as curses reads it; anything else keeps 100 ms.
TEST(EscapeWait, FollowsEscdelay) {
  // `value` is the ESCDELAY text, or nullptr when the variable is unset.
  struct Case {
    const char* value;
    int ms;
  };
  // Only plain decimal digits are read: a sign, a suffix or a leading space falls back to 100.
  // Values above 60000 are capped at 60000, including one too long for an int.
  const Case cases[] = {{nullptr, 100},
                        {"", 100},
                        {"300", 300},
                        {"0", 0},
                        {"25", 25},
                        {"-5", 100},
                        {"10ms", 100},
                        {" 50", 100},
                        {"60000", 60000},
                        {"60001", 60000},
                        {"99999999999999999999", 60000}};
  // A null char* must not be streamed, so unset rows print as "(unset)".
  for (const Case& c : cases)
    EXPECT_EQ(escapeWaitMs(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

// The decoder reports how much it used, so the rest of a burst is kept.
TEST(DecodeKey, UsesOnlyTheFirstKey) {
  // Ctrl-Left is ESC [ 1 ; 5 D, 6 bytes; "abc" is left for later calls.
  Decoded d = decodeKey(E + "[1;5Dabc", false);
  EXPECT_EQ(d.step, DecodeStep::kKey);
  EXPECT_EQ(d.key, ext(115));
  EXPECT_EQ(d.used, 6u);
  // E2 95 94 is the UTF-8 form of U+2554, which maps back to byte 201, so 3 bytes are used and "x"
  // stays.
  d = decodeKey(
      "\xe2\x95\x94"
      "x",
      false);  // a box corner typed as UTF-8
  EXPECT_EQ(d.key, ch(201));
  EXPECT_EQ(d.used, 3u);
}

// Every byte string decodes without running past its end or looping.
TEST(DecodeKey, AnyBytesEndTheLoop) {
  std::string bytes;
  // A fixed seed for a linear congruential step gives the same 20000 bytes on every run, so a
  // failure can be repeated.
  unsigned seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 23 of the state are taken, since the low bits of such a generator repeat with a
    // short period.
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    // Many escapes and sequence bytes, so sequences start and break often.
    bytes.push_back(static_cast<char>(b % 3 == 0 ? 27 : (b % 3 == 1 ? "[O;1~5A"[b % 7] : b)));
  }
  // Every key uses at least one byte, so fewer keys than bytes shows that sequences were grouped
  // or bytes dropped, and more than zero shows decoding did not stall at the start.
  std::vector<Key> keys = decodeKeys(bytes);
  EXPECT_GT(keys.size(), 0u);
  EXPECT_LT(keys.size(), bytes.size());
}

}  // namespace
}  // namespace platform
