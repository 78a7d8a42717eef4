// The nine colour schemes of Set Color.
#pragma once

namespace filora {

// Sets the three colours of scheme "1".."9"; false for any other code.
bool applyColorScheme(char code);

}  // namespace filora
