// The text of a print as a spooler job carries it: what LPT1 gets, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace platform {

// The printer's output, converted piece by piece as it is written. Line
// ends (CR, LF) and form feeds stay what they are; every other byte becomes
// its glyph, so no byte of a record reaches the spooler as a control code.
// The line printer's form is 66 lines long: a page that runs on past its
// 66th line continues on a new sheet, as it would on the printer's paper,
// so the spooler's own page length does not cut the pages differently.
// Line ends after a form feed are held back until something follows them:
// on paper they only move the next sheet on (a print cancelled with Esc
// ends so), in a job of its own they would print an empty sheet.
class SpoolText {
 public:
  static constexpr int kFormLines = 66;

  std::string convert(std::string_view cp437);

 private:
  void add(char byte, std::string& out);
  int linesOnPage_ = 0;  // line feeds since the last page began
  std::string held_;     // line ends after a form feed
  bool afterFormFeed_ = false;
};

}  // namespace platform
