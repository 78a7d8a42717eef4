// Add Field: the new-file wizard and appending fields, run through the real
// main menu (File 1, Define, Add Field) on the headless console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/workspace.h"
#include "support/scenario.h"

namespace filora::test {
namespace {

// One definition record as the files hold it.
struct Rec {
  // Brace initialisation fills the members in declaration order, so {"Name", 20, 4, 19, 4, 1}
  // means width 20, label row 4, value column 19, value row 4 and search on. labelColumn keeps 1
  // unless given.
  std::string name;
  int width = 0;
  int labelRow = 0, valueColumn = 0, valueRow = 0;
  int search = 0;
  int labelColumn = 1;
};

// Serialises a Rec into one raw FieldDef. labelColumn is written only when the width is above 0,
// so a title record of width 0 keeps the FieldDef default in that byte.
std::string recordBytes(const Rec& r) {
  FieldDef d;
  d.setName(r.name);
  d.width = static_cast<uint16_t>(r.width);
  if (r.width > 0) d.labelColumn = static_cast<uint8_t>(r.labelColumn);
  d.labelRow = static_cast<uint8_t>(r.labelRow);
  d.valueColumn = static_cast<uint8_t>(r.valueColumn);
  d.valueRow = static_cast<uint8_t>(r.valueRow);
  d.searchField = static_cast<uint8_t>(r.search);
  return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

// The title record comes first, built from the name alone, then one record per field. storedTitle
// must carry the padding the file holds, such as " People    " with a leading blank and 11
// characters in all.
std::string definitionBytes(const std::string& storedTitle, const std::vector<Rec>& fields) {
  std::string bytes = recordBytes({storedTitle});
  for (const Rec& f : fields) bytes += recordBytes(f);
  return bytes;
}

// Fields of width 5 beside their labels, one per row from row 4: the layout
// then uses count + 1 lines.
std::vector<Rec> oneRowFields(int count, int searchFields = 0) {
  std::vector<Rec> fields;
  // Field i gets label and value row 3 + i and value column 19. The first searchFields fields are
  // searchable, so oneRowFields(3, 1) makes rows 4, 5 and 6, with only F1 searchable.
  for (int i = 1; i <= count; ++i)
    fields.push_back({"F" + std::to_string(i), 5, 3 + i, 19, 3 + i, i <= searchFields ? 1 : 0});
  return fields;
}

// Main menu: File 1, Define; define menu: Add Field.
Scenario& openAddField(Scenario& s) {
  // Enter opens File 1, three Downs and Enter pick Define, and Down and Enter pick Add Field.
  return s.press(
      {keys::Enter, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter});
}

// Screen row of dialog row y (the dialog starts at screen row 6, column 11).
int dialogRow(int y) {
  // Dialog row 1 is screen row 6, and dialog row 5 is screen row 10.
  return 5 + y;
}
std::string dialogText(const Scenario& s, int y) {
  // The 59 cells from column 11 cover dialog columns 1 to 59.
  return s.text(11, dialogRow(y), 59);
}

bool rowStartsWith(const Scenario& s, int y, const std::string& text) {
  return s.text(1, y, static_cast<int>(text.size())) == text;
}

bool backInDefineMenu(const Scenario& s) {
  // The define-menu heading on row 6 is the sign that the wizard has returned.
  return s.text(29, 6, 21) == "Define File Menu for ";
}

struct WidthCase {
  const char* answer;
  int width;  // 0: refused, the question comes again
};

// Keys with character 0 and only a scan code. The save-changes test recognises ShiftF6 by its scan
// code 89.
constexpr platform::Key F9{0, 67}, ShiftF6{0, 89}, AltF7{0, 110};

TEST(WizardNewFile, CompleteNewFileIsWrittenByteExact) {
  Scenario s;
  // Name, width 20, search Y, another field y; Street, width 30, same line Y, search N, another Y;
  // Notes, width 100, same line n, search y, another Y; then "same", which gets no questions; then
  // N ends the run.
  openAddField(s).press({"People", keys::Enter,                        // title
                         "Name", keys::Enter, "20", keys::Enter, "Y",  // field 1, search
                         "y", "Street", keys::Enter, "30", keys::Enter, "Y", "N", "Y", "Notes",
                         keys::Enter, "100", keys::Enter, "n", "y", "Y", "same",
                         keys::Enter,  // continuation of Notes: no
                                       // questions
                         "N"});
  s.run();
  ASSERT_TRUE(backInDefineMenu(s)) << s.screen();
  EXPECT_EQ(s.text(29, 6, 32), "Define File Menu for  People    ");
  const std::string expected = definitionBytes(
      " People    ", {{"Name", 20, 4, 19, 4, 1},
                      {"Street", 30, 5, 19, 5, 0},
                      {"Notes", 100, 6, 1, 7, 1},
                      {"same", 100, 6, 1, 9, 1}});  // label row 3 above its value row
  EXPECT_EQ(s.fileBytes("file1.def"), expected);
  EXPECT_EQ(s.fileBytes("file1.dat"), "");  // no records: untouched
}

// The first field gets no same-line question, so after the width only search (N) and another field
// (N) follow. Part is placed beside its label on row 4.
TEST(WizardNewFile, NoToTheFirstAnotherFieldSavesOneField) {
  Scenario s;
  openAddField(s).press({"Stock", keys::Enter, "Part", keys::Enter, "50", keys::Enter, "N", "N"});
  s.run();
  EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" Stock     ", {{"Part", 50, 4, 19, 4, 0}}));
}

TEST(WizardNewFile, EmptyTitleOrFirstNameOrFirstWidthCancelsAndWritesNothing) {
  // "\r" stands for Enter, "\x1b" for Esc.
  const std::vector<std::vector<const char*>> scripts = {
      {"\r"},
      {"\x1b"},
      {"T", "\r", "\r"},
      {"T", "\r", "Name", "\r", "\r"},
      {"T", "\r", "Name", "\r", "\x1b"},
  };
  // Each script starts in a fresh Scenario with no files written beforehand.
  for (size_t i = 0; i < scripts.size(); ++i) {
    Scenario s;
    // The define menu is opened first so that its row 6 can be captured before Add Field starts.
    s.press({keys::Enter, keys::Down, keys::Down, keys::Down, keys::Enter}).run();
    const std::string menuTitle = s.row(6);
    s.press({keys::Down, keys::Enter});
    for (const char* step : scripts[i]) s.press({step});
    s.run();
    EXPECT_TRUE(backInDefineMenu(s)) << "script " << i << "\n" << s.screen();
    EXPECT_EQ(s.row(6), menuTitle) << "script " << i;  // the old title stays
    EXPECT_EQ(s.fileBytes("file1.def"), "") << "script " << i;
  }
}

// "SAME" is refused whatever its case. The name question comes back with an empty bar, and no
// width question appears.
TEST(WizardNewFile, FirstFieldRefusesSame) {
  Scenario s;
  openAddField(s).press({"T", keys::Enter, "SAME", keys::Enter});
  s.run();
  EXPECT_EQ(dialogText(s, 2).substr(0, 8), "Field #1");
  EXPECT_EQ(dialogText(s, 4).substr(0, 14), "Record Title: ");
  EXPECT_EQ(s.text(25, dialogRow(4), 4), "    ");  // an empty bar again
  EXPECT_EQ(s.attr(25, dialogRow(4)), 112);
  EXPECT_FALSE(s.screenContains("Field Length:"));
}

TEST(WizardNewFile, FirstFieldWidthMustBeTwoToFifty) {
  // Whole numbers in every form count: a sign, or "$" and hex digits.
  const WidthCase cases[] = {{"1", 0},  {"51", 0}, {"0", 0},   {"5x", 0}, {"$", 0},   {"-5", 0},
                             {"$1", 0}, {"2", 2},  {"50", 50}, {"+9", 9}, {"$A", 10}, {"$f", 15}};
  // A refused answer brings the question back with its two-cell bar empty. An accepted width lands
  // in fieldDefs[1]; "$A" gives 10 and "$f" gives 15.
  for (const WidthCase& c : cases) {
    Scenario s;
    openAddField(s).press({"T", keys::Enter, "Key", keys::Enter, c.answer, keys::Enter}).run();
    const bool accepted = c.width != 0;
    EXPECT_EQ(s.screenContains("Search on this Field?"), accepted) << c.answer;
    if (accepted) {
      EXPECT_EQ(ws().db[0].fieldDefs[1].width, c.width) << c.answer;
    } else {
      EXPECT_EQ(dialogText(s, 5).substr(0, 26), "Field Length:    (2 to 50)") << c.answer;
      EXPECT_EQ(s.text(25, dialogRow(5), 2), "  ") << c.answer;
    }
  }
}

// At field 2 a note warns against "same", and "sAmE" is refused. At field 3, "Same" is stored in
// lower case and copies Town's width 12 and its search flag, one row lower.
TEST(WizardNewFile, FieldTwoRefusesSameAndFieldThreeCopiesFieldTwo) {
  Scenario s;
  openAddField(s).press({"T", keys::Enter, "Name", keys::Enter, "10", keys::Enter, "N", "Y"});
  s.run();
  // With only the title and Name given, the line count shows 19.
  EXPECT_EQ(dialogText(s, 1).substr(0, 14), "Lines left: 19");
  EXPECT_EQ(dialogText(s, 2).substr(0, 8), "Field #2");
  EXPECT_EQ(dialogText(s, 3).substr(0, 35), "[Cannot use \"same\" in second field]");
  s.press({"sAmE", keys::Enter}).run();
  EXPECT_EQ(dialogText(s, 2).substr(0, 8), "Field #2");
  EXPECT_EQ(dialogText(s, 4).substr(0, 12), "Field Name: ");
  EXPECT_FALSE(s.screenContains("Field Length:"));

  s.press({"Town", keys::Enter, "12", keys::Enter, "Y", "Y", "Y"}).run();
  EXPECT_EQ(dialogText(s, 2).substr(0, 8), "Field #3");
  // At field 3 the warning row is blank again.
  EXPECT_EQ(dialogText(s, 3), std::string(59, ' '));
  s.press({"Same", keys::Enter}).run();
  // No width, placement or search question for a continuation.
  EXPECT_TRUE(s.screenContains("Add a field?  <Y>es   <N>o <C>ancel")) << s.screen();
  EXPECT_FALSE(s.screenContains("Field Length:"));
  s.press({"N"}).run();
  EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" T         ", {{"Name", 10, 4, 19, 4, 0},
                                                                      {"Town", 12, 5, 19, 5, 1},
                                                                      {"same", 12, 6, 19, 6, 1}}));
}

// ---- Appending to a defined file ----

TEST(WizardWidth, ZeroTooLargeAndNonNumbersRepeatTheQuestion) {
  // Appended fields accept widths 1 to 255. "-0" and "256" are refused, while "$FF" gives 255 and
  // "$1e" gives 30.
  const WidthCase cases[] = {{"0", 0},    {"256", 0},   {"12a", 0}, {"a", 0},
                             {"-1", 0},   {"-0", 0},    {"1", 1},   {"255", 255},
                             {"+12", 12}, {"$FF", 255}, {"$1e", 30}};
  for (const WidthCase& c : cases) {
    Scenario s;
    s.writeFile("file1.def", definitionBytes(" Base      ", oneRowFields(1)));
    // For a file that already has fields, the first question is "Add a field?", answered here with
    // Y.
    openAddField(s).press({"Y", "Extra", keys::Enter, c.answer, keys::Enter}).run();
    const bool accepted = c.width != 0;
    // The same-line question appears only after the width has been accepted.
    EXPECT_EQ(s.screenContains("Field on same line?"), accepted) << c.answer << "\n" << s.screen();
    if (accepted) {
      EXPECT_EQ(ws().db[0].fieldDefs[2].width, c.width) << c.answer;
    } else {
      EXPECT_EQ(dialogText(s, 5).substr(0, 27), "Field Length:    (1 to 255)") << c.answer;
      EXPECT_EQ(s.text(25, dialogRow(5), 3), "   ") << c.answer;
    }
  }
}

// The empty width drops field A as well: the definition bytes are unchanged and fieldCount stays
// 1.
TEST(WizardWidth, EmptyWidthCancelsTheWholeRun) {
  Scenario s;
  const std::string before = definitionBytes(" Base      ", oneRowFields(1));
  s.writeFile("file1.def", before);
  openAddField(s).press({"Y", "A", keys::Enter, "5", keys::Enter, "Y", "N",  // completed
                         "Y", "B", keys::Enter, keys::Enter});               // empty width
  s.run();
  EXPECT_TRUE(backInDefineMenu(s)) << s.screen();
  EXPECT_EQ(s.fileBytes("file1.def"), before);
  EXPECT_EQ(ws().db[0].fieldCount, 1);
}

TEST(WizardLineLimit, FullLayoutEndsAtTheFirstQuestionWithoutChange) {
  Scenario s;
  const std::string before = definitionBytes(" Base      ", oneRowFields(20));  // 21 lines
  s.writeFile("file1.def", before);
  // With 20 one-row fields the limit message shows before any question. Any key returns to the
  // define menu and leaves the file unchanged.
  openAddField(s).run();
  EXPECT_EQ(dialogText(s, 2).substr(0, 35), "additional line space not available");
  EXPECT_EQ(dialogText(s, 3).substr(0, 25), "Press any key to continue");
  EXPECT_TRUE(rowStartsWith(s, 24, " You have reached your limit of the number of fields allowed"));
  EXPECT_FALSE(s.screenContains("Add a field?"));
  s.press({"x"}).run();
  EXPECT_TRUE(backInDefineMenu(s));
  EXPECT_EQ(s.fileBytes("file1.def"), before);
}

TEST(WizardLineLimit, LayoutFilledInTheLoopSavesWhatWasAdded) {
  Scenario s;
  s.writeFile("file1.def", definitionBytes(" Base      ", oneRowFields(19)));  // 20 lines
  // Nineteen fields use rows 4 to 22, so Last goes beside its label on row 23. After the Y to
  // another field, the line-full message appears and the record is kept.
  openAddField(s).press({"Y", "Last", keys::Enter, "5", keys::Enter, "Y", "N", "Y"}).run();
  EXPECT_EQ(dialogText(s, 1).substr(0, 35), "additional line space not available");
  EXPECT_EQ(dialogText(s, 2).substr(0, 20), "Record will be saved");
  EXPECT_EQ(dialogText(s, 3).substr(0, 16), "press any key...");
  // F10 works as the any key here, and the fields added so far are saved.
  s.press({keys::F10}).run();
  std::vector<Rec> fields = oneRowFields(19);
  fields.push_back({"Last", 5, 23, 19, 23, 0});
  EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" Base      ", fields));
}

struct TooManyCase {
  const char* label;
  platform::Key answer;
  int fieldsSaved;  // beyond the 17 already there
};

// 17 fields use 18 lines; "A" takes line 19; a 255-wide field on its own
// rows needs 5 more and does not fit.
TEST(WizardTooManyLines, RedoSaveAndCancel) {
  // Each outcome has a letter and a key that act alike: R or Ins redoes the field, s or Del saves
  // A alone, and C or F9 cancels both new fields.
  const TooManyCase cases[] = {{"R", {'R', 0}, 2},    {"Ins", keys::Ins, 2}, {"s", {'s', 0}, 1},
                               {"Del", keys::Del, 1}, {"C", {'C', 0}, 0},    {"F9", F9, 0}};
  for (const TooManyCase& c : cases) {
    Scenario s;
    const std::string before = definitionBytes(" Base      ", oneRowFields(17));
    s.writeFile("file1.def", before);
    openAddField(s).press({"Y", "A", keys::Enter, "5", keys::Enter, "Y", "N", "Y", "Long",
                           keys::Enter, "255", keys::Enter, "N"});
    s.run();
    EXPECT_TRUE(s.screenContains("[TOO MANY LINES]")) << c.label << "\n" << s.screen();
    EXPECT_TRUE(s.screenContains("<R>edo field <S>ave record <C>ancel")) << c.label;
    EXPECT_TRUE(rowStartsWith(s, 25, "\"R\" = redo it, or press \"S\" to save")) << c.label;
    s.press({c.answer}).run();

    std::vector<Rec> fields = oneRowFields(17);
    // A follows the 17 fields on rows 4 to 20 and takes row 21.
    if (c.fieldsSaved >= 1) fields.push_back({"A", 5, 21, 19, 21, 0});
    if (c.fieldsSaved == 2) {
      // Asked again with the line count from before the long field.
      EXPECT_EQ(dialogText(s, 1).substr(0, 13), "Lines left: 2") << c.label;
      EXPECT_EQ(dialogText(s, 2).substr(0, 9), "Field #19") << c.label;
      s.press({"B", keys::Enter, "5", keys::Enter, "Y", "N", "N"}).run();
      // B goes to row 22, the row the refused long field would have started at.
      fields.push_back({"B", 5, 22, 19, 22, 0});
    }
    EXPECT_TRUE(backInDefineMenu(s)) << c.label << "\n" << s.screen();
    EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" Base      ", fields)) << c.label;
  }
}

// All ten existing fields are searchable. The Y to the search question for More shows the limit,
// and after any key More is stored as not searchable.
TEST(WizardSearchLimit, EleventhSearchFieldIsRefused) {
  Scenario s;
  s.writeFile("file1.def", definitionBytes(" Base      ", oneRowFields(10, 10)));
  openAddField(s).press({"Y", "More", keys::Enter, "5", keys::Enter, "Y", "Y"}).run();
  EXPECT_TRUE(s.screenContains("Only 10 search fields allowed")) << s.screen();
  EXPECT_TRUE(s.screenContains("press any key.."));
  EXPECT_TRUE(rowStartsWith(
      s, 24, "You are up to the limit of how many search fields allowed for this file"));
  s.press({"q", "N"}).run();
  std::vector<Rec> fields = oneRowFields(10, 10);
  fields.push_back({"More", 5, 14, 19, 14, 0});
  EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" Base      ", fields));
}

// The limit also counts fields added in this run: Tenth takes the tenth search slot and Eleventh
// is refused. Enter dismisses the message and N ends the run.
TEST(WizardSearchLimit, NinthAndTenthAreTakenCountingWithinTheRun) {
  Scenario s;
  s.writeFile("file1.def", definitionBytes(" Base      ", oneRowFields(9, 9)));
  openAddField(s).press({"Y", "Tenth", keys::Enter, "5", keys::Enter, "Y", "Y", "Y", "Eleventh",
                         keys::Enter, "5", keys::Enter, "Y", "Y"});
  s.run();
  EXPECT_TRUE(s.screenContains("Only 10 search fields allowed")) << s.screen();
  s.press({keys::Enter, "N"}).run();
  std::vector<Rec> fields = oneRowFields(9, 9);
  fields.push_back({"Tenth", 5, 13, 19, 13, 1});
  fields.push_back({"Eleventh", 5, 14, 19, 14, 0});
  EXPECT_EQ(s.fileBytes("file1.def"), definitionBytes(" Base      ", fields));
}

// With nothing added yet, an empty name returns straight to the define menu without asking to
// save.
TEST(WizardEmptyName, CancelsSilentlyWithoutChanges) {
  Scenario s;
  const std::string before = definitionBytes(" Base      ", oneRowFields(2));
  s.writeFile("file1.def", before);
  openAddField(s).press({"Y", keys::Enter}).run();
  EXPECT_TRUE(backInDefineMenu(s)) << s.screen();
  EXPECT_EQ(s.fileBytes("file1.def"), before);
  EXPECT_EQ(ws().db[0].fieldCount, 2);
}

TEST(WizardEmptyName, AfterACompletedFieldAsksSaveChanges) {
  for (platform::Key answer : {platform::Key{'y', 0}, ShiftF6, platform::Key{'N', 0}, AltF7}) {
    // Saves when the character is 'y' or the scan code is 89; N and AltF7 discard field A.
    const bool saves = answer.ch == 'y' || answer.scan == 89;
    Scenario s;
    const std::string before = definitionBytes(" Base      ", oneRowFields(2));
    s.writeFile("file1.def", before);
    // A is answered N to the same-line question, so its label sits on row 6 and its value starts
    // on row 7 at column 1. Y then asks for another field, and the empty name ends the run.
    openAddField(s).press({"Y", "A", keys::Enter, "5", keys::Enter, "N", "N", "Y", keys::Enter});
    s.run();
    EXPECT_TRUE(s.screenContains("            Save changes?")) << s.screen();
    EXPECT_TRUE(s.screenContains("           <Y>es  <N>o"));
    EXPECT_TRUE(rowStartsWith(s, 24, "You have entered no field name"));
    s.press({answer}).run();
    EXPECT_TRUE(backInDefineMenu(s)) << s.screen();
    std::vector<Rec> fields = oneRowFields(2);
    fields.push_back({"A", 5, 6, 1, 7, 0});
    EXPECT_EQ(s.fileBytes("file1.def"), saves ? definitionBytes(" Base      ", fields) : before);
  }
}

// Both hint rows are painted across the whole width, as columns 1, 40 and 80 show.
TEST(WizardScreen, HintLinesStandOnRowsTwentyFourAndTwentyFive) {
  Scenario s;
  openAddField(s).run();
  EXPECT_EQ(s.text(20, 2, 43), "Filora!       ADD FIELDS        (F1 = Help)");
  EXPECT_EQ(s.text(20, 4, 8), "NEW FILE");
  EXPECT_EQ(s.row(24), std::string(" Enter the name of your file.") + std::string(51, ' '));
  EXPECT_TRUE(rowStartsWith(s, 25, " This is the main title of the file you are defining"));
  for (int x : {1, 40, 80}) {
    EXPECT_EQ(s.attr(x, 24), 0x70) << x;
    EXPECT_EQ(s.attr(x, 25), 0x70) << x;
  }
  EXPECT_EQ(dialogText(s, 2).substr(0, 18), "Enter file Title: ");
  // The title bar spans screen columns 29 to 38, which are dialog columns 19 to 28; column 39 lies
  // outside it.
  EXPECT_EQ(s.attr(29, dialogRow(2)), 112);  // the 10-cell bar: dialog columns 19..28
  EXPECT_EQ(s.attr(38, dialogRow(2)), 112);
  EXPECT_NE(s.attr(39, dialogRow(2)), 112);

  s.press({"T", keys::Enter, "Name", keys::Enter}).run();
  EXPECT_TRUE(rowStartsWith(s, 24, "How many letters long can this record field be?"));
  EXPECT_TRUE(rowStartsWith(s, 25, "-how many characters the user of Filora! is allowed"));
}

TEST(WizardScreen, AnsweredQuestionsTurnToTheLabelColour) {
  Scenario s;
  openAddField(s).press({"T", keys::Enter, "Name", keys::Enter}).run();
  const uint8_t label = 0x0E, text = 0x0F;  // yellow / white on black
  // Name question and its answer: answered.
  EXPECT_EQ(s.attr(11, dialogRow(4)), label);
  EXPECT_EQ(s.attr(25, dialogRow(4)), label);  // where the bar was
  EXPECT_EQ(s.attr(69, dialogRow(1)), label);
  // The width question being asked: text colour, then its bar.
  EXPECT_EQ(dialogText(s, 5).substr(0, 13), "Field Length:");
  EXPECT_EQ(s.attr(11, dialogRow(5)), text);
  EXPECT_EQ(s.attr(25, dialogRow(5)), 112);
  // Below the cursor nothing is repainted; the frame keeps its colour.
  EXPECT_EQ(s.attr(10, dialogRow(4)), 0x0B);

  s.press({"20", keys::Enter}).run();
  EXPECT_EQ(s.attr(25, dialogRow(5)), label);
  EXPECT_EQ(dialogText(s, 6).substr(0, 34), "Search on this Field?: <Y>es  <N>o");
  EXPECT_EQ(s.attr(11, dialogRow(6)), text);
  s.press({"y"}).run();
  EXPECT_EQ(s.text(50, dialogRow(6), 1), "Y");  // dialog column 40
  EXPECT_EQ(s.attr(50, dialogRow(6)), label);
}

struct HelpCase {
  const char* where;
  std::vector<const char*> toQuestion;  // "\r" stands for Enter
  const char* topicLine;                // a line of the define-help topic it must show
};

// Each case replays keys up to one question. F1 must show the matching help topic, and Space must
// restore the exact screen that was there before.
TEST(WizardHelp, FOneShowsTheTopicOfTheQuestion) {
  const HelpCase cases[] = {
      {"title", {}, "Type the title of the new file"},
      {"first name", {"T", "\r"}, "Type the name of the field"},
      {"width", {"T", "\r", "Name", "\r"}, "Type how many characters"},
      {"first search", {"T", "\r", "Name", "\r", "20", "\r"}, "keep it an ordinary field"},
      {"another", {"T", "\r", "Name", "\r", "20", "\r", "N"}, "add another field"},
      {"same line",
       {"T", "\r", "Name", "\r", "20", "\r", "N", "Y", "Addr", "\r", "10", "\r"},
       "Where the value of this field goes"},
      {"search",
       {"T", "\r", "Name", "\r", "20", "\r", "N", "Y", "Addr", "\r", "10", "\r", "Y"},
       "keep it an ordinary field"},
  };
  for (const HelpCase& c : cases) {
    Scenario s;
    openAddField(s);
    for (const char* step : c.toQuestion) {
      // "\r" entries are sent as the Enter key; every other string is typed as text.
      if (std::string(step) == "\r")
        s.press({keys::Enter});
      else
        s.press({step});
    }
    s.run();
    const std::string before = s.screen();
    s.press({keys::F1}).run();
    EXPECT_TRUE(s.screenContains("Filora! Help System:")) << c.where << "\n" << s.screen();
    EXPECT_TRUE(s.screenContains(c.topicLine)) << c.where << "\n" << s.screen();
    s.press({keys::Space}).run();
    EXPECT_EQ(s.screen(), before) << c.where;  // back at the same question
  }
}

TEST(WizardHelp, FOneAtTooManyLinesAndSaveChanges) {
  Scenario s;
  s.writeFile("file1.def", definitionBytes(" Base      ", oneRowFields(17)));
  // A 255-wide field on its own rows after 17 fields triggers the too-many-lines prompt, and F1 is
  // pressed there.
  openAddField(s).press({"Y", "Long", keys::Enter, "255", keys::Enter, "N", keys::F1}).run();
  EXPECT_TRUE(s.screenContains("holds fields on rows 4 to 23 only")) << s.screen();
  // Space leaves help, R redoes the field as A, and Y then an empty name reaches the save-changes
  // question, where F1 is pressed again.
  s.press(
       {keys::Space, "R", "A", keys::Enter, "5", keys::Enter, "Y", "N", "Y", keys::Enter, keys::F1})
      .run();
  EXPECT_TRUE(s.screenContains("You left the field name empty")) << s.screen();
}

TEST(WizardAppend, AddFieldWidensStoredRecords) {
  Scenario s;
  s.writeFile("file1.def", definitionBytes(" Base      ", {{"Name", 4, 4, 19, 4, 1}}));
  // Each stored record is a length byte followed by the characters, padded to width 4: "Ann" takes
  // five bytes with one zero byte, and "Bert" fills all five.
  const std::string rec1 = std::string(
                        "\x03"
                        "Ann"
                        "\0",
                        5),
                    rec2 = std::string(
                        "\x04"
                        "Bert",
                        5);
  s.writeFile("file1.dat", rec1 + rec2);
  s.writeFile("file1.idx", std::string("\x01\x00\x02\x00", 4));
  openAddField(s).press({"Y", "Age", keys::Enter, "3", keys::Enter, "Y", "N", "N"}).run();
  ASSERT_TRUE(backInDefineMenu(s)) << s.screen();
  const std::string filler(4, '\0');  // the new field: length byte and 3 characters
  EXPECT_EQ(s.fileBytes("file1.dat"), rec1 + filler + rec2 + filler);
  EXPECT_EQ(s.fileBytes("file1.def"),
            definitionBytes(" Base      ", {{"Name", 4, 4, 19, 4, 1}, {"Age", 3, 5, 19, 5, 0}}));
  // 9 is (1 + 4) for Name plus (1 + 3) for Age.
  EXPECT_EQ(ws().db[0].recordLength, 9);
  // Widening the records leaves no file1.out behind.
  EXPECT_FALSE(s.fileExists("file1.out"));
}

}  // namespace
}  // namespace filora::test
