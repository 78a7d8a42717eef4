// The comment pages of the record on the entry form: two screens of 21
// lines in `commentBuffer`, edited in place. The file is written only when
// the record is stored.
#pragma once

#include <string_view>

#include "model/workspace.h"

namespace filora {

inline constexpr int kCommentLineMax = 79;  // what the editor lets a line hold

// Covers the whole screen, edits until PgUp on screen 1, then puts the
// screen and the cursor back as they were. The header shows the slot's
// title and the first 43 characters of caption.
void editComments(FileSlot slot, std::string_view caption);

}  // namespace filora
