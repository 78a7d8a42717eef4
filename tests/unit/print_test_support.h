// Shared by the printing tests: a sandbox with a fresh printer file, the
// listed set, and the message a print showed when it stopped.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/headless_backend.h"
#include "platform/printer.h"
#include "support/fixtures.h"

namespace filora::test {

class PrintTest : public ::testing::Test {
 protected:
  static std::string printed() { return readFileBytes("LPT1"); }
  fixture::Sandbox box;
};

// The record list shows the slot's index, in index order.
inline void listWholeIndex(FileSlot slot) {
  ws().displayList = ws().db[slot].recordIndex;
  ws().displayCount = ws().db[slot].recordCount;
}

inline std::string line(const std::string& text = "") {
  return text + "\r\n";
}

// Runs a print whose failure message waits for Enter with no key to give:
// the message box is still on the screen when the print stops there.
inline std::string messageShownBy(const std::function<void()>& print) {
  try {
    print();
  } catch (const platform::ScriptEnded&) {
    std::string shown;
    for (int x = 27; x < 27 + 17; ++x) shown += static_cast<char>(platform::cellChar(x, 11));
    return shown;
  }
  return "(no message)";
}

inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace filora::test
