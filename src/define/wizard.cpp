/*
 * Runs the Add Fields dialog. For an empty slot it first asks the title and the key field, then
 * loops asking whether to add another field and placing each one on the layout. WizardRun.s tracks
 * the first free layout line. Answering Y raises fieldCount at once, so fieldDefs[fieldCount] is
 * the field being asked. Cancel paths put fieldCount back to savedFieldCount, and saves that stop
 * inside an opened field lower it by one. On save, addFields stages the widened records and the
 * definition in one change set and commits them together.
 */
#include "define/wizard.h"

#include <string>

#include "define/define_helpers.h"
#include "define/restructure.h"
#include "platform/console.h"
#include "screen/primitives.h"
#include "store/record_store.h"

namespace filora {
namespace {

enum class Outcome { Save, Cancel };

// State of one wizard run.
struct WizardRun {
  FileSlot slot = 0;
  bool changed = false;  // an empty name then asks "Save changes?"
  int searchCount = 0;   // search fields so far, for the limit of 10
  int s = 0;             // first free layout line
};

std::string linesLeft(int s) {
  return "Lines left: " + std::to_string(kLayoutLines - s);
}

// The title question of a new file; false when it was left empty.
bool askTitle(FileSlot slot) {
  showHintLines(kHintTitle1, kHintTitle2);
  paintAnswered();
  writeAt(1, 2, "Enter file Title: ");
  std::string title = askText(19, 2, 10, 34);
  if (title.empty()) return false;
  title.resize(10, ' ');
  FieldDef& record = ws().db[slot].fieldDefs[0];
  record = FieldDef{};
  record.setName(" " + title);
  return true;
}

// The name question repeats until the name is not a continuation. fieldCount becomes 1 only after
// a width is given, and a width of 0 cancels.
Outcome askFirstField(WizardRun& run) {
  Workspace& w = ws();
  std::string name;
  do {
    platform::clearScreen();
    showHintLines(kHintFirstName1, kHintFirstName2);
    writeLine(linesLeft(0));
    writeLine("Field #1");
    platform::writeLineEnd();
    paintAnswered();
    writeAt(1, 4, "Record Title: ");
    name = askText(15, 4, 16, 32);
    if (name.empty()) return Outcome::Cancel;
  } while (isContinuationName(name));  // the key field cannot continue another

  FieldDef& field = w.db[run.slot].fieldDefs[1];
  field = FieldDef{};
  field.setName(name);
  writeAt(1, 1, linesLeft(0));

  const int width = askFieldWidth(5, 2, 50);
  if (width == 0) {
    w.db[run.slot].fieldCount = static_cast<int16_t>(w.savedFieldCount);
    return Outcome::Cancel;
  }
  field.width = static_cast<uint16_t>(width);
  field.labelColumn = 1;
  field.labelRow = 4;
  field.valueColumn = 19;
  field.valueRow = 4;
  w.db[run.slot].fieldCount = 1;

  platform::gotoXY(1, 6);
  run.searchCount = 0;
  askSearchField(field, run.searchCount);
  platform::writeLineEnd();
  return Outcome::Save;
}

// This puts fieldCount back to its value at the start of the run; it does not clear fieldDefs
// entries above it.
Outcome cancelRun(FileSlot slot) {
  ws().db[slot].fieldCount = static_cast<int16_t>(ws().savedFieldCount);
  return Outcome::Cancel;
}

// Asks Y/N/C after a field; Y opens the next field number.
enum class Next { Another, Save, Cancel };
Next askAnother(FileSlot slot, const char* question) {
  paintAnswered();
  showHintLines(kHintAnother1, kHintAnother2);
  platform::writeLineEnd();
  platform::writeLineEnd();
  platform::writeText(question);
  // Any answer other than Y or N cancels the whole run.
  switch (askKey("YNC", 36)) {
    case 'Y':
      ++ws().db[slot].fieldCount;
      return Next::Another;
    case 'N':
      return Next::Save;
    default:
      cancelRun(slot);
      return Next::Cancel;
  }
}

// fields is the field number about to be used, so the layout is full once it passes kMaxFields.
bool layoutFull(int s, int fields) {
  return s >= kLayoutLines || fields > kMaxFields;
}

// The name of field n; "" when left empty. Refuses a continuation where
// none may stand.
std::string askFieldName(const WizardRun& run, int n) {
  const FieldDef& previous = ws().db[run.slot].fieldDefs[n - 1];
  // The note is non-empty exactly where a continuation is refused: in field 2 and after an
  // exact-match field.
  const char* note = n == 2 ? "[Cannot use \"same\" in second field]"
                     : previous.exactMatch == 1
                         ? "[Cannot use \"same\" after previous \"exact match\"]"
                         : "";
  for (;;) {
    platform::clearScreen();
    writeLine(linesLeft(run.s));
    writeLine("Field #" + std::to_string(n));
    writeLine(note);
    paintAnswered();
    showHintLines(kHintNextName1, kHintNextName2);
    writeAt(1, 4, "Field Name: ");
    std::string name = askText(13, 4, 16, 32);
    // A continuation of an exact-match field would never be searched
    // exactly, so the note above is kept as a rule.
    if (isContinuationName(name) && *note != '\0') continue;
    return name;
  }
}

// After an empty name: keep the fields so far, or drop the whole run.
Outcome endOnEmptyName(const WizardRun& run) {
  // If nothing has changed yet, the run is cancelled without asking.
  char answer = 'N';
  if (run.changed) {
    showHintLines(kHintNoName1, kHintNoName2);
    platform::writeLineEnd();
    platform::writeLineEnd();
    writeLine("            Save changes?");
    platform::writeText("           <Y>es  <N>o");
    answer = askKey("YN", 37);
  }
  if (answer == 'Y') {
    // The field number that was opened but left empty is dropped before saving.
    --ws().db[run.slot].fieldCount;
    return Outcome::Save;
  }
  return cancelRun(run.slot);
}

enum class FieldResult { Done, Save, Cancel };

// One further field, number n, asked again after "[TOO MANY LINES]" R.
FieldResult askOneField(WizardRun& run, int n) {
  Workspace& w = ws();
  // s0 lets Redo put the layout line back to where this field started.
  const int s0 = run.s;
  for (;;) {
    const std::string name = askFieldName(run, n);
    if (name.empty())
      return endOnEmptyName(run) == Outcome::Save ? FieldResult::Save : FieldResult::Cancel;

    FieldDef& field = w.db[run.slot].fieldDefs[n];
    writeAt(1, 1, linesLeft(run.s));
    platform::gotoXY(1, 5);
    const bool continuation = isContinuationName(name);
    if (continuation) {
      placeContinuation(field, w.db[run.slot].fieldDefs[n - 1], run.s);
    } else {
      field = FieldDef{};
      field.setName(name);
      const int width = askFieldWidth(5, 1, 255);
      if (width == 0) {
        cancelRun(run.slot);
        return FieldResult::Cancel;
      }
      field.width = static_cast<uint16_t>(width);
      askPlacement(field, run.s);
    }

    // S keeps the earlier fields and drops this one; R asks this field again from its name.
    if (run.s > kLayoutLines) {
      showHintLines(kHintTooMany1, kHintTooMany2);
      writeLine("[TOO MANY LINES]");
      platform::writeText("<R>edo field <S>ave record <C>ancel");
      const char answer = askKey("RSC", 40);
      if (answer == 'S') {
        --w.db[run.slot].fieldCount;
        return FieldResult::Save;
      }
      if (answer == 'C') {
        cancelRun(run.slot);
        return FieldResult::Cancel;
      }
      run.s = s0;
      continue;
    }
    // Continuation fields are not asked the search question.
    if (!continuation) askSearchField(field, run.searchCount);
    return FieldResult::Done;
  }
}

Outcome askFurtherFields(WizardRun& run) {
  Workspace& w = ws();
  const FileSlot slot = run.slot;
  // The lines already used and the existing search fields are counted first, so the limits cover
  // the fields defined before this run.
  run.s = linesUsed(slot);
  if (layoutFull(run.s, w.db[slot].fieldCount + 1)) {
    showHintLines(kHintLineLimit1, kHintLineLimit2);
    writeLine("additional line space not available");
    platform::writeText("Press any key to continue");
    waitForAnyKey();
    return Outcome::Cancel;
  }
  run.searchCount = countSearchFields(slot);

  Next next = askAnother(slot, "Add a field?  <Y>es   <N>o  <C>ancel");
  while (next == Next::Another) {
    const int n = w.db[slot].fieldCount;
    platform::clearScreen();
    // n is the number just opened by Y; when it no longer fits, it is dropped and the earlier
    // fields are saved.
    if (layoutFull(run.s, n)) {
      showHintLines(kHintLineLimit1, kHintLineLimit2);
      --w.db[slot].fieldCount;
      writeLine("additional line space not available");
      writeLine("Record will be saved");
      platform::writeText("press any key...");
      waitForAnyKey();
      return Outcome::Save;
    }
    switch (askOneField(run, n)) {
      case FieldResult::Save:
        return Outcome::Save;
      case FieldResult::Cancel:
        return Outcome::Cancel;
      case FieldResult::Done:
        break;
    }
    platform::writeLineEnd();
    next = askAnother(slot, "Add a field?  <Y>es   <N>o <C>ancel");
    // changed is set only once a field is finished and another is opened. So on an existing file
    // an empty name in the first new field cancels without the save question.
    if (next == Next::Another) run.changed = true;
  }
  return next == Next::Save ? Outcome::Save : Outcome::Cancel;
}

}  // namespace

void addFields(FileSlot slot) {
  Workspace& w = ws();
  // savedFieldCount serves both the cancel paths and appendFieldsToData, which zero-fills the
  // fields above it.
  w.savedFieldCount = w.db[slot].fieldCount;
  platform::wholeScreenWindow();
  setColors(w.textColor, w.backColor);
  platform::clearScreen();
  drawDialogScreen("Filora!       ADD FIELDS        (F1 = Help)",
                   w.db[slot].fieldCount > 0 ? "For file " + w.db[slot].fileTitle : "NEW FILE");

  WizardRun run;
  run.slot = slot;
  Outcome outcome = Outcome::Save;
  if (w.db[slot].fieldCount == 0) {
    outcome = askTitle(slot) ? askFirstField(run) : Outcome::Cancel;
    run.changed = true;
  }
  if (outcome == Outcome::Save) outcome = askFurtherFields(run);

  if (outcome == Outcome::Save) {
    bool ok = false;
    store::ChangeSet changes(store::journalFileName(slot));
    appendFieldsToData(slot, ok, &changes);
    // The definition is staged only after the data pass succeeds, and nothing is committed unless
    // both steps succeed.
    if (ok && saveDefinition(slot, &changes)) commitOrExit(slot, changes);
    // Also after a failed widening: the definition was reloaded, title too.
    w.db[slot].fileTitle = w.db[slot].fieldDefs[0].name();
  } else {
    w.db[slot].fieldCount = static_cast<int16_t>(w.savedFieldCount);
  }
  platform::wholeScreenWindow();
}

}  // namespace filora
