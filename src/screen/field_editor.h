// The field line editor: every typed input of the program. It edits one text
// in place at the cursor, wrapping over the rows of the text window, until a
// leaving key. The comment line editor is the same editor with its own keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace filora {

// What the editor hands back in exitCode.
namespace exitcode {
inline constexpr uint8_t Previous = 0;    // Up
inline constexpr uint8_t Next = 1;        // Down, Enter
inline constexpr uint8_t Leave = 2;       // Esc, F8
inline constexpr uint8_t PrevRecord = 3;  // Home (comment line: PgUp)
inline constexpr uint8_t NextRecord = 4;  // End (comment line: PgDn)
inline constexpr uint8_t Accept = 5;      // F10 (comment line: Alt-Y)
inline constexpr uint8_t Delete = 6;      // F6 answered yes (comment line: Alt-N)
inline constexpr uint8_t Finished = 7;    // Enter in plain mode; the value at entry
}  // namespace exitcode

// The caller puts the cursor where the text starts and sets the colours.
// length is the text's current length, maxLength is clamped to 1..255.
// plain: only Enter (code 7) and Esc (code 2, text emptied) leave.
// Otherwise the entry form's keys are live: Up/Down/Home/End/F8/F10 leave,
// F6 asks and deletes, PgDn calls onPageDown (the entry form opens the
// record's comment pages there), Alt-P prints the screen. helpTopic 1..30: main help file, 31 and
// above: define help file topic helpTopic - 30. The cursor is hidden on return.
void editField(std::string& text, int length, int maxLength, uint8_t& insertMode, bool plain,
               uint8_t& exitCode, int helpTopic, const std::function<void()>& onPageDown = {});

// One comment line: no type-over of the whole text; leaves with Up 0,
// Down/Enter 1, PgUp 3, PgDn 4, Alt-Y 5, Alt-N 6; F1 shows topic 6; Esc,
// Home, End, F6, F8, F10 and Alt-P do nothing.
void editCommentLine(std::string& text, int length, int maxLength, uint8_t& insertMode, bool plain,
                     uint8_t& exitCode);

}  // namespace filora
