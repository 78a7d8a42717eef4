// The vertical menu with a highlighted bar: arrows move, Enter chooses,
// Esc chooses the last item. Two modes also toggle field flags with Space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace filora {

inline constexpr int kMenuModeExactSearch = 4;    // Space toggles exactMatch
inline constexpr int kMenuModeSearchFields = 16;  // Space toggles searchField
inline constexpr int kMaxMenuItems = 24;

// `mode` is also the help topic shown by F1. `choice` holds the starting item
// on entry and the chosen item on return (the last item after Esc).
void showLightBarMenu(int& slot, uint8_t color, int column, int topRow, int count,
                      const std::vector<std::string>& items, int& choice, int mode);

}  // namespace filora
