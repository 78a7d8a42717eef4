/*
 * Shows one topic of a help file over the whole screen. The file is read as fixed 2000-byte
 * records, one per topic, each holding 20 lines made of a length byte and up to 79 characters.
 * showPage saves all screen cells, the window, the attribute and the cursor position, then draws
 * the page or an error. It waits for one key and puts everything back, leaving the cursor hidden.
 * showHelp and showDefineHelp pick the file, its title column and its colour rule.
 */
#include "screen/help_viewer.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "model/workspace.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/help_location.h"
#include "screen/primitives.h"

namespace filora {
namespace {

// 20 lines of 80 bytes, so topic n starts at byte (n - 1) * 2000.
constexpr int kTopicBytes = 2000;
constexpr int kHelpLines = 20;
constexpr int kLineBytes = 80;

// Index 0 is empty so a topic number indexes its name directly; numbers outside the table get no
// name.
constexpr std::array<const char*, 21> kMainTopicNames = {"",
                                                         "Files Menu",
                                                         "Menu Menu",
                                                         "Record List",
                                                         "Search",
                                                         "Data Entry",
                                                         "Comment Screens",
                                                         "Printing Records",
                                                         "Single Field Search",
                                                         "Regular Conditional Search",
                                                         "Sort List by Field",
                                                         "DEFINE FILE",
                                                         "Define Titles",
                                                         "Remove Base  ",
                                                         "Insert Field ",
                                                         "Delete Field ",
                                                         "Define Searches",
                                                         "Set Colors",
                                                         "Longer Field",
                                                         "Shorter Field",
                                                         "Whole Record Search"};

constexpr std::array<const char*, 12> kDefineTopicNames = {
    "",           "Opening Menu",    "Field Name",           "Field Length",
    "File Title", "Overwrite files", "Add Another Field?",   "Save so far?",
    "Same Line?", "Search field?",   "Redo (to many lines)", "Redo field?"};

struct HelpFile {
  const char* name;
  int headerColumn;
  bool defineFile;
};

// Reads topic `topic` into `record`; false when it cannot be had whole.
bool readTopic(platform::RecordFile& f, const HelpFile& help, int topic,
               std::array<uint8_t, kTopicBytes>& record) {
  // The record size given here makes seekRecord count in whole topics.
  platform::bindFile(f, platform::locateSharedFile(help.name), kTopicBytes);
  if (platform::openForReading(f) != platform::kIoOk) return false;
  // A topic below 1 is refused after the open, so the file still has to be closed; showPage does
  // that through its descriptor check.
  if (topic < 1) return false;
  if (platform::seekRecord(f, topic - 1) != platform::kIoOk) return false;
  return platform::readRecords(f, record.data(), 1) == platform::kIoOk;
}

std::string topicName(const HelpFile& help, int topic) {
  if (help.defineFile)
    return topic >= 1 && topic < static_cast<int>(kDefineTopicNames.size())
               ? kDefineTopicNames[topic]
               : "";
  return topic >= 1 && topic < static_cast<int>(kMainTopicNames.size()) ? kMainTopicNames[topic]
                                                                        : "";
}

void showPage(const HelpFile& help, int topic) {
  Workspace& w = ws();
  auto saved = std::make_unique<std::array<uint8_t, 4000>>();
  // 4000 bytes are the 80 × 25 cells, one character byte and one attribute byte each.
  std::memcpy(saved->data(), platform::cellMemory(), 4000);
  const int keptX = platform::whereX(), keptY = platform::whereY();
  setCursor(false);
  const platform::WindowRect keptWindow = platform::currentWindow();
  const uint8_t keptAttr = platform::textAttr();

  platform::setForeground(w.labelColor);
  // Colour screens get background 1; on a monochrome screen the define file uses the workspace
  // background and the main file uses 0.
  if (!platform::isMonochrome())
    platform::setBackground(1);
  else
    platform::setBackground(help.defineFile ? w.backColor : 0);
  platform::wholeScreenWindow();
  platform::clearScreen();

  platform::RecordFile file;
  std::array<uint8_t, kTopicBytes> record{};
  if (!readTopic(file, help, topic, record)) {
    // Failure still waits for the key below, so the message stays until dismissed.
    writeLine("Cannot access help file");
    writeLine("Press any key to continue...");
  } else {
    writeAt(help.headerColumn, 2, "Filora! Help System:    " + topicName(help, topic));
    platform::writeLineEnd();
    platform::gotoXY(1, 4);
    for (int i = 0; i < kHelpLines; ++i) {
      // Line i starts at byte i * 80: its length byte, then its characters.
      const uint8_t* line = record.data() + i * kLineBytes;
      // A length byte above 79 is cut to the room of the line.
      const int length = line[0] < kLineBytes ? line[0] : kLineBytes - 1;
      writeLine(std::string_view(reinterpret_cast<const char*>(line + 1), length));
    }
    writeAt(20, 25, "Press any key to continue...");
    platform::gotoXY(1, 1);
  }
  readKeyPress();

  std::memcpy(platform::cellMemory(), saved->data(), 4000);
  platform::setWindow(keptWindow.x1, keptWindow.y1, keptWindow.x2, keptWindow.y2);
  platform::setTextAttr(keptAttr);
  platform::gotoXY(keptX, keptY);
  // The close result, or kIoNotOpen when the file never got a descriptor, is left in lastIoError
  // for the caller.
  w.lastIoError = file.fd >= 0 ? platform::closeFile(file) : platform::kIoNotOpen;
}

}  // namespace

void showHelp(int topic) {
  // Topic titles start at column 30 in the main file and at column 25 in the define file.
  showPage({kMainHelpFile, 30, false}, topic);
}
void showDefineHelp(int topic) {
  showPage({kDefineHelpFile, 25, true}, topic);
}

}  // namespace filora
