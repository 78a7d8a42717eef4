// Alt-P: what reaches the printer for a screen, and the printer messages.
#include "screen/screen_print.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/printer.h"
#include "screen/primitives.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace filora {
namespace {

class ScreenPrintTest : public ::testing::Test {
 protected:
  static void put(int x, int y, uint8_t attr, std::string_view text) {
    platform::setTextAttr(attr);
    writeAt(x, y, text);
  }
  static std::string padded(std::string row) {
    row.resize(80, ' ');
    return row + "\r\n";
  }
  test::fixture::Sandbox box;
};

TEST_F(ScreenPrintTest, PrintsValueTextAndLabelCellsOfRows4To25) {
  ws().textColor = 15;
  ws().labelColor = 14;
  put(1, 1, 15, "Header not printed");
  put(1, 3, 14, "Row three not printed");
  put(1, 4, 14, "Name: ");
  put(7, 4, 112, "Bob");
  put(20, 4, 15, "plain");
  put(1, 5, 0x1F, "white on blue");  // a background: blank
  put(1, 6, 7, "grey");              // neither colour: blank
  put(1, 7, 15 | 0x80, "blinking");  // the blink bit makes it another attribute
  put(73, 25, 14, "Bottom!");
  printScreen();

  std::string expected = "\r\n\r\n\r\n\r\nFilora!\r\n\r\n";
  expected += padded("Name: Bob" + std::string(10, ' ') + "plain");  // plain from column 20
  for (int y = 5; y <= 24; ++y) expected += padded("");
  expected += padded(std::string(72, ' ') + "Bottom!");
  expected += "\r\n\f";
  EXPECT_EQ(test::readFileBytes("LPT1"), expected);
}

TEST_F(ScreenPrintTest, AppendsToEarlierOutput) {
  printScreen();
  printScreen();
  const std::string out = test::readFileBytes("LPT1");
  ASSERT_EQ(out.size() % 2, 0u);
  EXPECT_EQ(out.size(), 2 * (19 + 22 * 82 + 3));
  EXPECT_EQ(out.substr(0, out.size() / 2), out.substr(out.size() / 2));
}

struct FailureCase {
  int goodWrites;  // printer writes that succeed before the failure
  const char* message;
};

class PrinterFailure : public ScreenPrintTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrinterFailure, ShowsMessageAndStops) {
  platform::setPrinterFailure(true, GetParam().goodWrites);
  std::string shownWhileWaiting;
  struct Capture : platform::HeadlessBackend {
    std::string* out;
    void present(const uint8_t* cells, int, int, bool) override {
      out->clear();
      for (int x = 27; x < 27 + 17; ++x) *out += static_cast<char>(cells[10 * 160 + (x - 1) * 2]);
    }
  } backend;
  backend.out = &shownWhileWaiting;
  platform::attachBackend(&backend);
  backend.pushKey(test::keys::Esc);  // the message waits for Enter only
  backend.pushKey(test::keys::Enter);
  printScreen();
  EXPECT_EQ(shownWhileWaiting, GetParam().message);
  EXPECT_EQ(backend.keysLeft(), 0u);
  // Nothing after the failed write reached the printer.
  platform::setPrinterFailure(false);
  const std::string out = test::readFileBytes("LPT1");
  EXPECT_LT(out.size(), 19u + 22 * 82 + 3);
  EXPECT_EQ(out.find('\f'), std::string::npos);
}

// The heading is seven writes: four line ends, the name, two line ends.
INSTANTIATE_TEST_SUITE_P(ScreenPrint, PrinterFailure,
                         ::testing::Values(FailureCase{0, "Printer not Ready"},
                                           FailureCase{4, "Printer not Ready"},
                                           FailureCase{6, "Printer not Ready"},
                                           FailureCase{7, "Printer not ready"},
                                           FailureCase{20, "Printer not ready"}));

}  // namespace
}  // namespace filora
