// Terminal input bytes to PC keys. Terminals send escape sequences for
// function and cursor keys (xterm, tmux/screen, rxvt and Linux console forms)
// and UTF-8 for characters; the program expects the PC keyboard's codes: a
// character, or 0 with a scan code. Pure functions over a byte buffer, so the
// whole table can be tested without a terminal.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace platform {

enum class DecodeStep {
  kKey,       // `key` was read from the first `used` bytes
  kSkipped,   // the first `used` bytes are no key the program knows: drop them
  kNeedMore,  // the bytes begin a longer sequence: wait briefly for the rest
};

struct Decoded {
  DecodeStep step = DecodeStep::kNeedMore;
  Key key;
  size_t used = 0;
};

// A typed character that code page 437 cannot hold (the euro sign, CJK, an
// emoji): an extended key with a scan code no PC key has, so that the text
// inputs refuse it with the bell and every other screen passes over it.
inline constexpr uint8_t kUntypableScan = 255;
inline constexpr Key kUntypableKey{0, kUntypableScan};

// Decodes the key at the front of `bytes` (which must not be empty). With
// `settled` false a prefix of a longer sequence answers kNeedMore; with
// `settled` true no more bytes came in time, so a lone Esc is Esc, Esc and a
// letter is Alt-letter, and a sequence cut short is skipped.
Decoded decodeKey(std::string_view bytes, bool settled);

// Every key in a burst of input that has ended, unknown sequences left out.
std::vector<Key> decodeKeys(std::string_view bytes);

// The time after Esc (or any byte that begins a longer sequence) within
// which the next byte belongs to the same key. ESCDELAY sets it, in
// milliseconds as curses reads it.
constexpr int kDefaultEscapeWaitMs = 100;
constexpr int kLongestEscapeWaitMs = 60000;

// The wait that the value of ESCDELAY asks for (nullptr: not set). A value
// that is not a whole number gives the default; a larger one than the
// longest wait gives the longest.
int escapeWaitMs(const char* escdelay);

}  // namespace platform
