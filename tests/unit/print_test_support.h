// Shared by the printing tests: a sandbox with a fresh printer file, the
// listed set, and the message a print showed when it stopped.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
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

// The printer fails after taking n bytes, for every n from 0 to the length
// of the whole output, also in the middle of a block: the print stops with
// messageAt(n), and the printer holds exactly the first n bytes of what a
// print that goes through prints.
inline void expectFailureAtEveryByte(const std::function<void()>& print,
                                     const std::function<std::string(size_t)>& messageAt) {
  platform::setPrinterFailure(false);
  print();
  const std::string whole = readFileBytes("LPT1");
  ASSERT_FALSE(whole.empty());
  for (size_t n = 0; n <= whole.size(); ++n) {
    std::remove("LPT1");
    platform::setPrinterFailureAfterBytes(static_cast<int64_t>(n));
    const std::string shown = messageShownBy(print);
    platform::setPrinterFailure(false);
    EXPECT_EQ(shown, n < whole.size() ? messageAt(n) : "(no message)") << n << " bytes taken";
    EXPECT_EQ(readFileBytes("LPT1"), whole.substr(0, n)) << n << " bytes taken";
  }
}

inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace filora::test
