/*
 * Decodes one UTF-8 sequence at the front of a byte string and encodes a code point back to UTF-8.
 * The decoder checks only the lead byte's range and that each continuation byte has the form
 * 10xxxxxx. isScalarValue then rejects overlong forms, surrogates and values above U+10FFFF.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform {

Utf8Sequence readUtf8Sequence(std::string_view bytes) {
  using Status = Utf8Sequence::Status;
  // bytes[0] is read before any size check, so `bytes` must not be empty.
  const auto lead = static_cast<uint8_t>(bytes[0]);
  size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    return {Status::kChar, 1, lead};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {Status::kInvalid, 1, 0};
  }
  for (size_t i = 1; i < length; ++i) {
    // The bytes run out: "\xE2\x82" gives kIncomplete with length 2.
    if (i >= bytes.size()) return {Status::kIncomplete, i, 0};
    const auto c = static_cast<uint8_t>(bytes[i]);
    // `length` counts the bytes before the bad one: "\xC3A" gives kInvalid with length 1.
    if ((c & 0xC0) != 0x80) return {Status::kInvalid, i, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {Status::kChar, length, cp};
}

bool Utf8Sequence::isScalarValue() const {
  // The least code point each length may encode: E0 80 80 decodes to 0, below 0x800, so it is
  // overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return status == Status::kChar && length <= 4 && codePoint >= kLeast[length] &&
         codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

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

}  // namespace platform
