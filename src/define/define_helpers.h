// Small helpers shared by the define-file screens: the two hint lines at the
// foot of the screen, the repaint of answered questions in the wizard dialog,
// and two measures of a slot's layout.
#pragma once

#include <string>
#include <string_view>

#include "model/workspace.h"

namespace filora {

// The wizard dialog: screen columns 11..69, rows 6..19 (inside the frame).
inline constexpr int kDialogLeft = 11;
inline constexpr int kDialogTop = 6;
inline constexpr int kDialogRight = 69;
inline constexpr int kDialogBottom = 19;

// Layout lines available on the entry form (screen rows 4..23 plus one).
inline constexpr int kLayoutLines = 21;
inline constexpr int kMaxSearchFields = 10;

// Writes a hint pair on screen rows 24 and 25 in black on light grey; the
// caller's window, cursor and colour are left as they were.
void showHintLines(std::string_view first, std::string_view second);

// Repaints dialog rows 1 through the cursor's row in labelColor on backColor,
// so answered questions stand apart from the next one. Characters stay.
void paintAnswered();

// Fields 1..fieldCount with the search flag, continuation fields excepted.
int countSearchFields(FileSlot slot);

// Layout lines taken up to the end of the last field's value.
int linesUsed(FileSlot slot);

// True when a field name folds to "same" (a continuation field).
bool isContinuationName(std::string_view name);

// ---- The dialog screens of Add Field and Insert Field ----

// Whole screen cleared; heading at (20,2), fileLine at (20,4), the frame in
// colour 11, the dialog cleared in textColor on backColor and made the
// window, one line end written. The window stays the dialog.
void drawDialogScreen(std::string_view heading, std::string_view fileLine);

// The single-key question of the define screens: waits for one of `letters`
// (upper case; lower case is accepted too) and returns it in upper case.
// The scan code of an extended key stands for the key itself, except F1,
// which shows helpTopic (1..30 main help file, 31 and above define help file
// topic helpTopic - 30) and goes on waiting.
char askKey(std::string_view letters, int helpTopic);

// Waits for one key, extended or not.
void waitForAnyKey();

// A black-on-light-grey bar of maxLength cells at dialog (x, y), the field
// editor in plain mode on it, and the answer trimmed ("" after Esc). The
// colours are textColor on backColor again afterwards.
std::string askText(int x, int y, int maxLength, int helpTopic);

// "Field Length:    (lo to hi)" on dialog row `row`, repeated until the
// answer is a whole number lo..hi. Returns 0 for an empty answer.
int askFieldWidth(int row, int lo, int hi);

// "Field on same line?" on dialog row 7; the answer is written at column 40
// and the field placed from layout line s (s grows by the lines it takes).
void askPlacement(FieldDef& field, int& s);

// "Search on this Field?" at the cursor; sets searchField (at most
// kMaxSearchFields per file, counted in runningCount) and clears exactMatch.
void askSearchField(FieldDef& field, int& runningCount);

// The placement tables: a new field from layout line s (value beside its
// name when sameLine), and a continuation copied from `previous`.
void placeField(FieldDef& field, int& s, bool sameLine);
void placeContinuation(FieldDef& field, const FieldDef& previous, int& s);

// Hint pairs.
inline constexpr const char* kHintTitle1 = " Enter the name of your file.";
inline constexpr const char* kHintTitle2 = " This is the main title of the file you are defining";
inline constexpr const char* kHintFirstName1 =
    " Enter the name of the first field of your record. This is the";
inline constexpr const char* kHintFirstName2 =
    " \"key\" to each record. For example: Last Name, or Album Title.";
inline constexpr const char* kHintLength1 = "How many letters long can this record field be?";
inline constexpr const char* kHintLength2 =
    "-how many characters the user of Filora! is allowed to type for this field";
inline constexpr const char* kHintAnother1 =
    "Type the \"Y\" key if you want another field in your record";
inline constexpr const char* kHintAnother2 =
    "Type \"N\" to finish the record here. \"C\" to cancel the whole record";
inline constexpr const char* kHintNextName1 = "The name of the next field in your record";
inline constexpr const char* kHintNextName2 =
    "Enter the word \"same\" (no quotes) to attach this field to the last field";
inline constexpr const char* kHintSameLine1 =
    "\"Y\" = You want the data entry part of this field to be on the same";
inline constexpr const char* kHintSameLine2 =
    "line as the name; \"N\" = put the data entry part on the following line";
inline constexpr const char* kHintSearch1 =
    "Will this field be used to search on in the Filora! database?";
inline constexpr const char* kHintSearch2 =
    "\"Y\" = make this a search field; \"N\" = don't make it a search field";
inline constexpr const char* kHintSearchLimit1 =
    "You are up to the limit of how many search fields allowed for this file";
inline constexpr const char* kHintSearchLimit2 = "Now just select \"N\" for Search on same line";
inline constexpr const char* kHintLineLimit1 =
    " You have reached your limit of the number of fields allowed";
inline constexpr const char* kHintLineLimit2 =
    "for your record. Press any key and your record definition will be saved";
inline constexpr const char* kHintTooMany1 =
    "This last field takes up to much space, you can try it again with";
inline constexpr const char* kHintTooMany2 =
    "\"R\" = redo it, or press \"S\" to save the record without the last field";
inline constexpr const char* kHintNoName1 = "You have entered no field name";
inline constexpr const char* kHintNoName2 =
    "You can still save the record so far by pressing \"Y\". \"N\"=cancel";

}  // namespace filora
