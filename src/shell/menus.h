// The opening menu (which database) and the main menu of the chosen one.
#pragma once

#include <string>

namespace filora {

void openingMenu(int& slot, int& chosen);
// The program's top loop; left only by ending the program.
[[noreturn]] void mainMenuLoop();
// One pass of the main menu; false once Exit was chosen.
bool mainMenuPass();

}  // namespace filora
