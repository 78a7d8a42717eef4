// The yes/no confirmation box over the middle of the screen.
#pragma once

#include <string_view>

namespace filora {

// Waits for Y/y (true) or N/n (false); F1 shows helpTopic of the main help
// file; every other key is ignored. The cells under the box, the attribute
// and the cursor position are put back; the cursor is left visible.
bool askYesNo(std::string_view question, int helpTopic);

}  // namespace filora
