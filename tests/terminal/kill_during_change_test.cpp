// The real program killed (SIGKILL) at a random moment while Longer Field
// rewrites 1000 records, then started again: the definition and the data
// must agree on one layout, old or new, and every record keep its values.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

// One thousand records, so the rewrite takes long enough for a random kill to land inside it.
constexpr int kRecords = 1000;
// Each definition record is 264 bytes: a length byte and the name, the width as two little-endian
// bytes at 256 and 257, then the label column, the rows and the value column at 258 to 261.
constexpr size_t kDefRecord = 264;
const int kOldWidths[] = {20, 12, 40};
// Only the city field, the second one, is lengthened, from 12 to 30.
constexpr int kNewCityWidth = 30;

// Reads the whole file; a file that cannot be opened gives an empty string, which the size checks
// then reject.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A length-prefixed field of width + 1 bytes, with the text padded by NULs; for example "name7" at
// width 20 gives 21 bytes with byte 0 set to 5. The text must fit in the width.
std::string fieldText(const std::string& s, int width) {
  std::string f(static_cast<size_t>(width) + 1, '\0');
  f[0] = static_cast<char>(s.size());
  s.copy(f.data() + 1, s.size());
  return f;
}

std::string defRecord(const std::string& name, int width, int row) {
  std::string r(kDefRecord, '\0');
  r[0] = static_cast<char>(name.size());
  name.copy(r.data() + 1, name.size());
  // The width is stored low byte first, so 300 would be stored as 0x2C and 0x01.
  r[256] = static_cast<char>(width & 0xFF);
  r[257] = static_cast<char>(width >> 8);
  r[258] = 1;                                // label column
  r[259] = r[261] = static_cast<char>(row);  // label and value row
  r[260] = 19;                               // value column
  return r;
}

std::string name(int r) {
  return "name" + std::to_string(r);
}
std::string city(int r) {
  // City values repeat every 97 records, so record 98 reads "city1" like record 1.
  return "city" + std::to_string(r % 97);
}

// File 1 of three fields with 1000 records, index in record order.
void writeDatabase(const std::string& dir) {
  std::ofstream def(dir + "/file1.def", std::ios::binary);
  // The first record carries the file's title with width 0, and the three fields follow on screen
  // rows 4, 5 and 6.
  def << defRecord(" People    ", 0, 0) << defRecord("Name", kOldWidths[0], 4)
      << defRecord("City", kOldWidths[1], 5) << defRecord("Note", kOldWidths[2], 6);
  std::ofstream data(dir + "/file1.dat", std::ios::binary);
  std::string idx;
  // Each data record is 20 + 12 + 40 + 3 length bytes = 75 bytes, so the file holds 75000 bytes.
  for (int r = 1; r <= kRecords; ++r) {
    data << fieldText(name(r), kOldWidths[0]) << fieldText(city(r), kOldWidths[1])
         << fieldText("n", kOldWidths[2]);
    // The index holds the record numbers 1 to 1000 as two-byte little-endian values, 2000 bytes in
    // all.
    idx += std::string{static_cast<char>(r & 0xFF), static_cast<char>(r >> 8)};
  }
  std::ofstream(dir + "/file1.idx", std::ios::binary) << idx;
  std::ofstream(dir + "/comment1.dat", std::ios::binary).close();
  // An empty file10.dat, which the other tests write so that the program shows no splash.
  std::ofstream(dir + "/file10.dat").close();
}

// The files agree on one layout and hold every record's values.
testing::AssertionResult wholeAndConsistent(const std::string& dir) {
  const std::string def = fileBytes(dir + "/file1.def");
  if (def.size() != 4 * kDefRecord)
    return testing::AssertionFailure() << "definition of " << def.size();
  std::vector<int> widths;
  // Widths come from records 1 to 3, because record 0 is the title.
  for (int i = 1; i <= 3; ++i)
    widths.push_back(static_cast<uint8_t>(def[i * kDefRecord + 256]) |
                     static_cast<uint8_t>(def[i * kDefRecord + 257]) << 8);
  // A width that is neither old nor new means the definition was torn part way through the change.
  if (widths[1] != kOldWidths[1] && widths[1] != kNewCityWidth)
    return testing::AssertionFailure() << "city width " << widths[1];
  // The record length follows the definition's widths: 75 with the old layout and 93 with the new,
  // so the data must be 75000 or 93000 bytes.
  const size_t length = static_cast<size_t>(widths[0] + widths[1] + widths[2] + 3);
  const std::string data = fileBytes(dir + "/file1.dat");
  if (data.size() != length * kRecords)
    return testing::AssertionFailure()
           << "data of " << data.size() << " bytes for records of " << length;
  for (int r = 1; r <= kRecords; ++r) {
    const size_t at = (r - 1u) * length;
    const std::string n = data.substr(at + 1, static_cast<uint8_t>(data[at]));
    // The city field starts after the name field's width + 1 bytes; in record 1 that is byte 21.
    const size_t c = at + static_cast<size_t>(widths[0]) + 1;
    const std::string ct = data.substr(c + 1, static_cast<uint8_t>(data[c]));
    if (n != name(r) || ct != city(r))
      return testing::AssertionFailure() << "record " << r << " reads " << n << " / " << ct;
  }
  if (fileBytes(dir + "/file1.idx").size() != 2 * kRecords)
    return testing::AssertionFailure() << "index changed";
  // Any of these working files still present after a restart means recovery left the change
  // unfinished.
  for (const char* left : {"/file1.jnl", "/file1.out", "/file1.def.new"})
    if (std::ifstream(dir + left).good()) return testing::AssertionFailure() << left << " left";
  return testing::AssertionSuccess();
}

bool openingMenu(const std::vector<std::string>& rows) {
  // Checks the 11 cells from column 32 of row 16 for the "Quit" item of the opening menu.
  return rows.size() > 16 && columns(rows[16], 32, 11) == " Quit      ";
}

TEST(KillDuringLayoutChange, RestartFindsOldOrNewLayoutWhole) {
  if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  // A fresh seed each run, so the kill moments differ between runs.
  std::mt19937 random(std::random_device{}());
  for (int kill = 0; kill < 6; ++kill) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    writeDatabase(dir.path());
    TmuxSession tmux(dir.path());
    ASSERT_TRUE(tmux.ok());
    // The shell notes the program's process number before it becomes it.
    tmux.type("sh -c 'echo $$ > pid; exec " FILORA_BINARY
              "'; stty sane; clear; echo KILLED-$((1+1))");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitFor(openingMenu)) << tmux.screenText();
    // File 1, Define, Longer Field, the second field, its new width.
    tmux.keys({"Enter", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Define File Menu")) << tmux.screenText();
    tmux.keys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText("LONGER FIELD")) << tmux.screenText();
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Enter new length")) << tmux.screenText();
    tmux.type(std::to_string(kNewCityWidth));
    // The pid file is read only after the menu has shown, so the shell has surely written it by
    // then.
    const pid_t pid = std::stoi(fileBytes(dir.path() + "/pid"));
    tmux.keys({"Enter"});
    // The kill lands between 0 and 30 ms after the new width is accepted.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(tmux.waitForText("KILLED-2")) << tmux.screenText();
    // For the log: where the kill landed.
    const bool midway = std::ifstream(dir.path() + "/file1.out").good() ||
                        std::ifstream(dir.path() + "/file1.jnl").good();

    // Started again, the program recovers before it shows its menu.
    tmux.type(FILORA_BINARY "; echo FILORA-EXIT=$?");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitFor(openingMenu)) << tmux.screenText();
    // Four Downs move the cursor from File 1 to Quit.
    tmux.keys({"Down", "Down", "Down", "Down", "Enter"});  // Quit
    ASSERT_TRUE(tmux.waitForText("FILORA-EXIT=0")) << tmux.screenText();
    EXPECT_TRUE(wholeAndConsistent(dir.path())) << "kill " << kill;
    const std::string def = fileBytes(dir.path() + "/file1.def");
    // The size check guards the index; the low width byte of the city record reads 30 only in the
    // new layout.
    const bool changed = def.size() > 2 * kDefRecord + 256 &&
                         static_cast<uint8_t>(def[2 * kDefRecord + 256]) == kNewCityWidth;
    std::printf("[ kill     ] %s; after restart the %s layout\n",
                midway ? "killed in the middle of the change" : "killed before or after the change",
                changed ? "new" : "old");
  }
}

}  // namespace
}  // namespace terminal_test
