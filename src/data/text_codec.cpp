/*
 * Converts UTF-8 text to code page 437 bytes one scalar value at a time and stops at the first
 * character it refuses. describeProblem then turns that refusal into a message. utf8ToCp437
 * records the kind of refusal and the offending code point in the TextConversion, and
 * describeProblem reads both fields back.
 */
#include "data/text_codec.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace filora::data {

TextConversion utf8ToCp437(std::string_view text) {
  TextConversion result;
  result.bytes.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const platform::Utf8Sequence seq = platform::readUtf8Sequence(text.substr(at));
    // Bytes that are not valid UTF-8 leave codePoint at 0, because only the later refusals set it.
    if (!seq.isScalarValue()) {
      result.problem = TextProblem::kInvalidUtf8;
      break;
    }
    at += seq.length;
    const char32_t cp = seq.codePoint;
    // C0 controls (below U+0020), DEL and the C1 controls (U+007F..U+009F) are refused before the
    // table is consulted; a tab, U+0009, stops the loop here with codePoint 9.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      result.problem = TextProblem::kControlCharacter;
      result.codePoint = cp;
      break;
    }
    const int byte = platform::unicodeToCp437(cp);
    if (byte < 0) {
      result.problem = TextProblem::kNoCodePage437Form;
      result.codePoint = cp;
      break;
    }
    result.bytes.push_back(static_cast<char>(byte));
  }
  // On any refusal the bytes converted so far are dropped, so bytes is empty unless problem is
  // kNone.
  if (result.problem != TextProblem::kNone) result.bytes.clear();
  return result;
}

std::string describeProblem(const TextConversion& conversion) {
  char code[16];
  // %04X pads to at least four hex digits: 0xE9 gives "U+00E9", and 0x1F600 gives "U+1F600".
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(conversion.codePoint));
  switch (conversion.problem) {
    case TextProblem::kNone:
      return {};
    case TextProblem::kInvalidUtf8:
      return "not valid UTF-8";
    case TextProblem::kControlCharacter:
      return std::string("control character ") + code;
    case TextProblem::kNoCodePage437Form:
      return std::string("character ") + code + " has no code page 437 form";
  }
  return {};
}

}  // namespace filora::data
