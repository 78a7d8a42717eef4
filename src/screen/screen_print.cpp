/*
 * Prints the screen as plain text from kFirstRow to the last row. A cell keeps its character only
 * when its attribute is the bar attribute, the text colour or the label colour. printScreen holds
 * one spooler job, named by printJobTitle, for the whole call. It writes four blank lines,
 * "Filora!" and two line ends, then each row, a blank line and a form feed. Printing stops at the
 * first nonzero printer status.
 */
#include "screen/screen_print.h"

#include <string>

#include "model/workspace.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "screen/message.h"
#include "screen/primitives.h"

namespace filora {
namespace {

// Rows above this (1..3) are never printed.
constexpr int kFirstRow = 4;

// Only what the user typed or labelled is worth paper: field values (112)
// and cells in the text or label colour; everything else prints blank.
std::string printableRow(int y) {
  const uint8_t textAttr = ws().textColor, labelAttr = ws().labelColor;
  std::string row(platform::kScreenCols, ' ');
  for (int x = 1; x <= platform::kScreenCols; ++x) {
    const uint8_t a = platform::cellAttr(x, y);
    // x is a 1-based column, so it fills string index x - 1.
    if (a == kBarAttr || a == textAttr || a == labelAttr)
      row[static_cast<size_t>(x - 1)] = static_cast<char>(platform::cellChar(x, y));
  }
  return row;
}

}  // namespace

std::string printJobTitle(FileSlot slot, std::string_view layout) {
  // A blank title falls back to the slot number plus one. Example: slot 0 with a blank title gives
  // "Filora: File 1, Screen".
  std::string title = ws().db[slot].fileTitle;  // stored with blanks around it
  trimBlanks(title);
  return "Filora: " + (title.empty() ? "File " + std::to_string(slot + 1) : title) + ", " +
         std::string(layout);
}

void printScreen() {
  const platform::PrintJob job(printJobTitle(ws().currentSlot, "Screen"));
  bool ok = true;
  // Every later step is skipped once a call returns nonzero.
  for (int i = 0; i < 4 && ok; ++i) ok = platform::printerLineEnd() == 0;
  if (ok) ok = platform::printerWrite("Filora!") == 0;
  if (ok) ok = platform::printerLineEnd() == 0;
  if (ok) ok = platform::printerLineEnd() == 0;
  if (!ok) {
    // A failure in the header shows this message before any screen row is sent.
    showMessage("Printer not Ready");
    return;
  }
  for (int y = kFirstRow; y <= platform::kScreenRows && ok; ++y)
    ok = platform::printerWrite(printableRow(y)) == 0 && platform::printerLineEnd() == 0;
  if (ok) ok = platform::printerLineEnd() == 0;
  if (ok) ok = platform::printerFormFeed() == 0;
  // finishPrint runs only when the rows and the form feed all succeeded.
  if (ok) ok = platform::finishPrint() == 0;
  if (!ok) showMessage("Printer not ready");
}

}  // namespace filora
