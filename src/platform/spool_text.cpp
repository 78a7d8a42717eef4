/*
 * Converts printer bytes to UTF-8 call by call; the held line ends and the line count carry over
 * from one call to the next.
 */
#include "platform/spool_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {

std::string SpoolText::convert(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 4);
  for (char b : cp437) {
    // These stay held, even across calls, until some other byte arrives; if none ever comes, they
    // are never sent.
    if (afterFormFeed_ && (b == '\r' || b == '\n')) {
      held_.push_back(b);
      continue;
    }
    afterFormFeed_ = b == '\f';
    for (char h : held_) add(h, out);
    held_.clear();
    add(b, out);
  }
  return out;
}

void SpoolText::add(char b, std::string& out) {
  // After the 66th line feed, the next byte that is not a form feed starts a new sheet before it
  // is written.
  if (b != '\f' && linesOnPage_ >= kFormLines) {
    out.push_back('\f');
    linesOnPage_ = 0;
  }
  switch (b) {
    case '\f':
      linesOnPage_ = 0;
      out.push_back(b);
      break;
    case '\n':
      ++linesOnPage_;
      out.push_back(b);
      break;
    case '\r':
      out.push_back(b);
      break;
    default:
      appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(b)));
  }
}

}  // namespace platform
