// The terminal database, read once: the capabilities of a terminal type as
// the screen renderer needs them (screen_renderer.h).
#pragma once

#include <string>

#include "platform/screen_renderer.h"

namespace platform {

// Fills `caps` for the terminal type `term` (colours as the type has them);
// returns "" or why the type cannot be used.
std::string loadTermCaps(const std::string& term, TermCaps& caps);

// Removes terminfo's padding ("$<5>", "$<2*/>"): a pseudo-terminal needs none.
std::string withoutPadding(const std::string& cap);

}  // namespace platform
