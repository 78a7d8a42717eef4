// F1: one page of a help file over the whole screen; one key puts it all back.
#pragma once

namespace filora {

inline constexpr const char* kMainHelpFile = "filora.hlp";
inline constexpr const char* kDefineHelpFile = "define.hlp";

void showHelp(int topic);        // main help file, topics 1..20
void showDefineHelp(int topic);  // define help file, topics 1..11

}  // namespace filora
