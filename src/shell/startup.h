// Bringing the workspace into being, and taking it down at every end.
#pragma once

namespace filora {

inline constexpr const char* kProductBanner = "Filora for Linux 4.0 - the flat-file database";

void startUp();
void showSplash();
void loadColorSettings();
// Runs at every end of the program once start-up has installed it.
void exitHandler();
// A heap allocation failed: tell the user; the program then ends with code 1.
void outOfMemoryHandler();

}  // namespace filora
