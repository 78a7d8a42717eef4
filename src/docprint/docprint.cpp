#include "docprint/docprint.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/program_exit.h"

namespace docprint {
namespace {

constexpr int kTextLinesPerPage = 60;
constexpr int kEmptyLinesAfterPage = 6;
constexpr const char* kFileFailure = "Unable to access file";
constexpr const char* kPrinterFailure = "Printer not ready";

void writeLine(std::string_view text) {
  platform::writeText(text);
  platform::writeLineEnd();
}

// One key; an extended key is read with its scan code. True for Y or y.
bool readYes() {
  const int key = platform::readKey();
  if (key == 0) {
    platform::readKey();
    return false;
  }
  return key == 'Y' || key == 'y';
}

void report(const char* message) {
  writeLine(message);
  writeLine("press any key...");
  readYes();
}

// The failure message of the step that failed, or nullptr when all was
// printed. The output goes out in large blocks, each byte with the message
// its own write would have given (the empty lines after a page report the
// file), and everything gathered is sent before a failed read is reported.
const char* printManual(const std::string& manualPath) {
  platform::TextFile manual;
  if (platform::openTextForReading(manual, manualPath) != platform::kIoOk) return kFileFailure;
  platform::PrinterOutput out;
  const auto endWith = [&](const char* failure) {
    platform::closeText(manual);
    const char* unsent = out.send();
    return unsent ? unsent : failure;
  };
  int pageLines = 0;
  std::string line;
  while (!platform::textAtEnd(manual)) {
    if (pageLines == kTextLinesPerPage) {
      for (int i = 0; i < kEmptyLinesAfterPage; ++i) out.add("\r\n", kFileFailure);
      pageLines = 0;
    }
    if (platform::readTextLine(manual, line) != platform::kIoOk) return endWith(kFileFailure);
    out.add(line, kPrinterFailure);
    out.add("\r\n", kPrinterFailure);
    if (out.size() >= platform::PrinterOutput::kBlockBytes) {
      if (const char* failure = out.send()) return endWith(failure);
    }
    ++pageLines;
  }
  if (const char* failure = out.send()) return endWith(failure);
  if (platform::closeText(manual) != platform::kIoOk) return kFileFailure;
  // Writes go straight to the device, so a successful write is flushed; a
  // spooler job is flushed by handing it over whole.
  out.add("\f", kPrinterFailure);
  if (const char* failure = out.send()) return failure;
  return platform::finishPrint() == 0 ? nullptr : kPrinterFailure;
}

}  // namespace

int runDocprint(const std::string& manualPath) {
  int code = platform::kExitSuccess;
  try {
    platform::wholeScreenWindow();
    platform::clearScreen();
    writeLine("Are you ready to Print Filora.doc at 66 lines per page?");
    writeLine("  <Y>es      <N>o");
    if (readYes()) {
      const char* failure = nullptr;
      {
        const platform::PrintJob job(std::string("Filora: ") + kManualFile);
        failure = printManual(manualPath);
      }
      if (failure) {
        code = platform::kExitFailure;
        report(failure);
      }
    }
  } catch (const platform::ProgramExit& e) {
    // A termination signal while waiting for a key: end like any other path;
    // a failure already reported stays a failure.
    if (code == platform::kExitSuccess) code = e.code;
  }
  return code;
}

}  // namespace docprint
