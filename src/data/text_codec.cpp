#include "data/text_codec.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace filora::data {
namespace {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The next character of `text` from `at`; false when the bytes there are not
// the shortest UTF-8 form of a Unicode scalar value.
bool nextCodePoint(std::string_view text, size_t& at, char32_t& cp) {
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    cp = lead;
    ++at;
    return true;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - at < length) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<uint8_t>(text[at + i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += length;
  return true;
}

}  // namespace

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) appendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

TextConversion utf8ToCp437(std::string_view text) {
  TextConversion result;
  result.bytes.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    char32_t cp = 0;
    if (!nextCodePoint(text, at, cp)) {
      result.problem = TextProblem::kInvalidUtf8;
      break;
    }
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
  if (result.problem != TextProblem::kNone) result.bytes.clear();
  return result;
}

std::string describeProblem(const TextConversion& conversion) {
  char code[16];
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
