// Texts of the stored files (code page 437 bytes) as UTF-8, and back.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace filora::data {

// Every byte as the screen shows it, in UTF-8.
using platform::cp437ToUtf8;

// Why a UTF-8 text has no code page 437 form; kNone when it has one.
enum class TextProblem { kNone, kInvalidUtf8, kControlCharacter, kNoCodePage437Form };
struct TextConversion {
  std::string bytes;  // the code page 437 bytes, when problem is kNone
  TextProblem problem = TextProblem::kNone;
  char32_t codePoint = 0;  // the character with the problem
};
// Takes characters that have a code page 437 byte a user can type (32..126,
// 128..254); a control character, a character with no such byte, or bytes
// that are not valid UTF-8 (overlong forms and surrogates included) are
// refused with the first problem found.
TextConversion utf8ToCp437(std::string_view text);

// The problem as the message of a refusal says it.
std::string describeProblem(const TextConversion& conversion);

}  // namespace filora::data
