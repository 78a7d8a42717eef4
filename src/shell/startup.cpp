/*
 * Brings the program up and takes it down. startUp finishes or undoes any interrupted change
 * first. It then loads every slot's definition, then every index, then makes sure each data and
 * comment file exists. After that it shows the splash and applies the saved colour scheme. The
 * colour file doubles as the marker that the splash has been shown. exitHandler and
 * outOfMemoryHandler handle the program's end, using the state startUp recorded.
 */
#include "shell/startup.h"

#include <array>
#include <string>

#include "model/color_schemes.h"
#include "model/workspace.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "screen/message.h"
#include "screen/primitives.h"
#include "store/commit.h"

namespace filora {
namespace {

using platform::kIoNotFound;
using platform::kIoOk;

// Set by startUp and cleared on first use, so exitHandler restores the screen at most once, and
// only after start-up began.
bool exitHandlerInstalled = false;
// The console's text attribute as found at start-up; exitHandler puts it back.
uint8_t startAttribute = 7;

[[noreturn]] void stop(const char* message) {
  showMessage(message);
  platform::endProgram(platform::kExitFailure);
}

// A missing definition file is created, so read is then 0. A short file is accepted, and the
// number of records actually read is handed to adoptDefinition.
void loadDefinition(int slot) {
  Workspace& w = ws();
  platform::RecordFile f;
  platform::bindFile(f, definitionFileName(slot), sizeof(FieldDef));
  int code = platform::openForReading(f);
  if (code != kIoOk && code != kIoNotFound) stop("Cannot access disk");
  if (code == kIoNotFound && platform::createFile(f) != kIoOk) stop("Cannot access disk");
  int read = 0;
  code = platform::readSomeRecords(f, w.db[slot].fieldDefs.data(), kDefinitionRecords, read);
  if (code != kIoOk) {
    platform::closeFile(f);
    platform::runtimeError(code, "reading " + definitionFileName(slot));
  }
  if (platform::closeFile(f) != kIoOk) stop("cannot access disk");
  adoptDefinition(slot, read);
}

// Index entries are stored from position 1, leaving entry 0 unused, and recordCount becomes the
// number of entries read. The fieldCount tested here is whatever adoptDefinition left, because
// every definition is loaded before any index.
void loadIndex(int slot) {
  Workspace& w = ws();
  platform::RecordFile f;
  platform::bindFile(f, indexFileName(slot), 2);
  int code = platform::openExisting(f);
  if (code != kIoOk && code != kIoNotFound) stop("Cannot access disk");
  if (code == kIoNotFound || w.db[slot].fieldCount == 0) {
    if (platform::createFile(f) != kIoOk) stop("Cannot access disk");
  }
  int read = 0;
  code = platform::readSomeRecords(f, &w.db[slot].recordIndex[1], kMaxRecords, read);
  if (code != kIoOk) {
    platform::closeFile(f);
    platform::runtimeError(code, "reading " + indexFileName(slot));
  }
  w.db[slot].recordCount = static_cast<int16_t>(read);
  if (platform::closeFile(f) != kIoOk)
    stop(slot == 0 || slot == 3 ? "Cannot access disk" : "cannot access disk");
}

// Only checks that the data file can be opened, creating it when it is missing or the slot is
// undefined; nothing is read.
void checkDataFile(int slot) {
  platform::RecordFile f;
  platform::bindFile(f, dataFileName(slot), 1);
  int code = platform::openForReading(f);
  if (code != kIoOk && code != kIoNotFound) stop("cannot access disk");
  if (code == kIoNotFound || ws().db[slot].fieldCount == 0) {
    if (platform::createFile(f) != kIoOk) stop("cannot access disk");
  }
  code = platform::closeFile(f);
  if (code != kIoOk) platform::runtimeError(code, "closing " + dataFileName(slot));
}

// Only a missing file that then cannot be created stops the program; other open results are passed
// over. The file is closed only if a descriptor was opened.
void checkCommentFile(int slot) {
  platform::RecordFile f;
  platform::bindFile(f, commentFileName(slot), sizeof(CommentPage));
  if (platform::openForReading(f) == kIoNotFound && platform::createFile(f) != kIoOk) {
    platform::wholeScreenWindow();
    platform::clearScreen();
    writeLine("disk not ready");
    writeLine("press any key...");
    readKeyPress();
    platform::endProgram(platform::kExitFailure);
  }
  if (f.fd >= 0) platform::closeFile(f);
}

// Two tones of 300 for 300 ms each, with a 200 ms pause between them.
void beeps() {
  for (int i = 0; i < 2; ++i) {
    platform::sound(300);
    platform::delayMs(300);
    platform::noSound();
    if (i == 0) platform::delayMs(200);
  }
}

}  // namespace

void startUp() {
  Workspace& w = ws();
  exitHandlerInstalled = true;
  setCursor(false);
  w.insertMode = 1;
  startAttribute = platform::textAttr();

  if (platform::isMonochrome()) {
    w.splashLargeBoxColor = w.splashSmallBoxColor = w.lineColor = 15;
  } else {
    w.splashLargeBoxColor = 10;
    w.splashSmallBoxColor = 13;
    w.lineColor = 11;
  }
  w.lastFileChoice = w.lastMainChoice = w.lastSearchChoice = 1;
  // All counts start at 0 so that a slot whose definition yields nothing stays undefined.
  for (Database& db : w.db) db.fieldCount = 0;

  // A change cut short by the end of the last run is finished or undone
  // before any file is read.
  const store::RecoveryResult recovered = store::recoverInterruptedChanges();
  if (!recovered.ok) {
    // The box is small; the line on stderr once the screen is given back
    // says why and what the user can do.
    showMessage(recovered.message());
    platform::clearFailureNote();  // the advice names the file and the reason already
    // Caught in runFilora, which then runs exitHandler, since it was installed above, and hands
    // the advice to main for stderr.
    throw platform::ProgramExit{platform::kExitFailure, recovered.advice()};
  }

  // Each phase covers all four slots before the next begins; loadIndex and checkDataFile depend on
  // the field counts the definitions set.
  for (int s = 0; s < kSlots; ++s) loadDefinition(s);
  for (int s = 0; s < kSlots; ++s) loadIndex(s);
  for (int s = 0; s < kSlots; ++s) checkDataFile(s);
  for (int s = 0; s < kSlots; ++s) checkCommentFile(s);
  // Leaves exactMatch as 0 or 1 for every defined field; any larger stored value becomes 0.
  for (int s = 0; s < kSlots; ++s)
    for (int i = 1; i <= w.db[s].fieldCount; ++i)
      if (w.db[s].fieldDefs[i].exactMatch > 1) w.db[s].fieldDefs[i].exactMatch = 0;

  showSplash();
  loadColorSettings();
}

// The colour file doubles as a marker: if it can be opened, the splash is skipped. It is created
// after the splash, so the splash appears only once per directory. Failing to create it ends the
// program.
void showSplash() {
  Workspace& w = ws();
  platform::TextFile probe;
  if (platform::openTextForReading(probe, kColorFileName) == kIoOk) {
    platform::closeText(probe);
    return;
  }
  beeps();

  platform::wholeScreenWindow();
  setColors(15, 0);
  platform::clearScreen();
  drawBox(w.splashLargeBoxColor, 25, 10, 70, 18);
  platform::setWindow(26, 11, 69, 18);
  platform::setBackground(platform::isMonochrome() ? 0 : 1);
  platform::clearScreen();
  platform::gotoXY(5, 3);
  writeLine("  The flat-file database for Linux");
  platform::gotoXY(5, 5);
  writeLine("              FILORA!");
  platform::gotoXY(5, 7);
  writeLine("    DERUDE");

  platform::setBackground(0);
  platform::wholeScreenWindow();
  for (int x : {27, 32, 42, 44}) drawBox(w.splashSmallBoxColor, x, 19, x + 2, 21);
  drawBox(w.splashLargeBoxColor, 10, 14, 24, 18);
  platform::setWindow(9, 13, 25, 19);
  platform::setBackground(5);
  platform::clearScreen();
  platform::setForeground(15);
  writeLine("");
  writeLine("");
  writeLine("READ THE");
  writeLine(" MANUAL");

  platform::wholeScreenWindow();
  platform::TextFile marker;
  if (platform::createTextFile(marker, kColorFileName) != kIoOk)
    platform::endProgram(platform::kExitFailure);
  platform::closeText(marker);

  // The splash stays on screen for about six seconds.
  platform::delayMs(6010);
  setColors(15, 0);
  platform::clearScreen();
  beeps();
  // Keys pressed during the splash are dropped so they do not reach the opening menu.
  discardWaitingKeys();
}

// On a monochrome screen the default colours are kept. A missing file is created, and an empty
// file selects scheme '1'. On the first run, the empty marker showSplash just made therefore gives
// scheme '1'. Otherwise only a first line of exactly one character picks a scheme; any other line
// leaves the colours as they are.
void loadColorSettings() {
  if (platform::isMonochrome()) return;
  platform::TextFile f;
  int code = platform::openTextForReading(f, kColorFileName);
  if (code == kIoNotFound) code = platform::createTextFile(f, kColorFileName);
  if (code != kIoOk) ioErrorExit();
  if (platform::textAtEnd(f)) {
    applyColorScheme('1');
    platform::closeText(f);
    return;
  }
  std::string line;
  if (platform::readTextLine(f, line, platform::LongLine::kLeaveRest) != kIoOk) {
    platform::closeText(f);
    ioErrorExit();
  }
  if (platform::closeText(f) != kIoOk) ioErrorExit();
  if (line.size() == 1) applyColorScheme(line[0]);
}

// Restores the cursor, the start-up attribute and the whole-screen window, then leaves the banner
// on a cleared screen.
void exitHandler() {
  if (!exitHandlerInstalled) return;
  exitHandlerInstalled = false;
  setCursor(true);
  platform::setTextAttr(startAttribute);
  platform::wholeScreenWindow();
  platform::clearScreen();
  writeLine(kProductBanner);
}

void outOfMemoryHandler() {
  platform::clearScreen();
  writeLine("Not enough memory to continue");
}

}  // namespace filora
