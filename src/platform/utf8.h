// Reading UTF-8, shared by the key decoder (bytes from the terminal) and the
// text import (bytes from a file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct Utf8Sequence {
  enum class Status {
    kChar,        // `length` bytes give `codePoint`
    kIncomplete,  // the bytes end inside a sequence, after `length` bytes
    kInvalid,     // the first `length` bytes start no sequence: a byte that
                  // leads none (1), or a missing continuation byte
  };
  Status status = Status::kInvalid;
  size_t length = 0;
  char32_t codePoint = 0;

  // A character in its shortest form that is a Unicode scalar value (no
  // overlong form, no surrogate, nothing above U+10FFFF).
  bool isScalarValue() const;
};

// The sequence that starts `bytes`, which is not empty. The code point of a
// whole sequence is not checked further: see isScalarValue().
Utf8Sequence readUtf8Sequence(std::string_view bytes);

// Appends the code point, a Unicode scalar value, in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
