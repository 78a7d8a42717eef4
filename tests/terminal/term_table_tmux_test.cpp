// The real filora in tmux under ten terminal types at once, a fixed key
// script through the menus, a message box, help, the record list and the
// entry form: at every stop the screen tmux shows equals the cells of the
// same script run in-process on the headless backend, characters everywhere
// and colours where the terminal has them. Then the same under LANG=C and
// LC_ALL=POSIX, where line drawing takes the place of every box character.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen_renderer.h"
#include "platform/terminfo.h"
#include "support/fixtures.h"
#include "support/scenario.h"
#include "terminal/expected_look.h"
#include "terminal/mini_terminal.h"
#include "terminal/temp_dir.h"
#include "terminal/tmux_session.h"

namespace terminal_test {
namespace {

namespace fixture = filora::test::fixture;
namespace keys = filora::test::keys;
namespace fs = std::filesystem;
using filora::test::Scenario;
using platform::kScreenCols;
using platform::kScreenRows;

struct Stop {
  const char* what;
  std::vector<platform::Key> keys;
  std::vector<std::string> tmuxKeys;  // the same keys as tmux names them
};

// From the opening menu: File 2 (not defined) shows a message box; back,
// File 1's main menu with help over it, the record list, the entry form.
const std::vector<Stop> kScript = {
    {"opening menu", {}, {}},
    {"message box", {keys::Down, keys::Enter, keys::Enter}, {"Down", "Enter", "Enter"}},
    {"help over the main menu",
     {keys::Enter, keys::Esc, keys::Up, keys::Enter, keys::F1},
     {"Enter", "Escape", "Up", "Enter", "F1"}},
    {"record list", {keys::Space, keys::Enter}, {"Space", "Enter"}},
    {"entry form", {keys::Enter}, {"Enter"}},
};

struct Cells {
  std::vector<uint8_t> ch, attr;
};

// The screen of each stop, from the headless backend, on the database of
// the table (its files also copied to each of `copies`).
std::vector<Cells> expectedScreens(bool mono, const std::vector<std::string>& copies) {
  Scenario s;  // its directory is the current one while it lives
  if (mono) s.monochrome();
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({"Person " + std::to_string(100 + i), "City " + std::to_string(i)});
  fixture::define(0, "People", {{"Name", 30}, {"City", 20}});
  fixture::addRecords(0, rows);
  for (const std::string& to : copies)
    for (const auto& e : fs::directory_iterator(s.dir()))
      if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(to) / e.path().filename());
  std::vector<Cells> screens;
  for (const Stop& stop : kScript) {
    for (platform::Key k : stop.keys) s.press({k});
    s.run();
    Cells c;
    for (int y = 1; y <= kScreenRows; ++y)
      for (int x = 1; x <= kScreenCols; ++x) {
        c.ch.push_back(static_cast<uint8_t>(s.text(x, y, 1)[0]));
        c.attr.push_back(s.attr(x, y));
      }
    screens.push_back(c);
  }
  return screens;
}

// Cells of a captured row: its characters, escapes left out.
int cellsOf(const std::string& line) {
  int cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    if (b == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7e)) ++i;
    } else if (b >= 0x20 && (b < 0x80 || b >= 0xc0)) {
      ++cells;
    }
  }
  return cells;
}

// "" when tmux shows the screen, else the first differences. tmux reports
// no attributes for a row's erased end (cells never written), whose
// background it keeps to itself: there only the characters are compared.
// Nor does it say which characters are from the line-drawing set: under
// LANG=C the characters are those the terminal's set names ('l', 'q'), and
// the pty test of the same locale reads the switches to the set.
std::string differences(TmuxSession& tmux, const Cells& want, const platform::TermCaps& caps,
                        bool utf8) {
  MiniTerminal got(kScreenCols, kScreenRows, false);
  std::vector<int> reported;
  std::istringstream text(tmux.captureWithAttributes());
  for (std::string line; std::getline(text, line) && reported.size() < kScreenRows;) {
    got.feed("\x1b[" + std::to_string(reported.size() + 1) + "H" + line);
    reported.push_back(cellsOf(line));
  }
  if (!got.error().empty()) return "capture: " + got.error();
  reported.resize(kScreenRows, 0);
  std::string out;
  int count = 0;
  for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
    const int x = i % kScreenCols, y = i / kScreenCols;
    const std::string why = mismatch(got.at(x, y), want.ch[i], want.attr[i], caps, utf8,
                                     {x < reported[static_cast<size_t>(y)], false});
    if (why.empty()) continue;
    if (++count <= 4)
      out += "(" + std::to_string(x + 1) + ", " + std::to_string(y + 1) + ") byte " +
             std::to_string(want.ch[i]) + " attr " + std::to_string(want.attr[i]) + ":" + why +
             "\n";
  }
  return count == 0 ? "" : std::to_string(count) + " cells differ:\n" + out;
}

struct TermRun {
  std::string term;
  bool utf8;
  std::vector<std::string> env;
};

void runTable(const std::vector<TermRun>& runs) {
  if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::string> dirNames;
  std::vector<platform::TermCaps> caps(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    ASSERT_EQ(platform::loadTermCaps(runs[r].term, caps[r]), "") << runs[r].term;
    dirs.push_back(std::make_unique<TempDir>());
    dirNames.push_back(dirs.back()->path());
  }
  // One database for every run, and the screens the headless backend shows.
  const std::vector<Cells> colorScreens = expectedScreens(false, dirNames);
  const std::vector<Cells> monoScreens = expectedScreens(true, {});
  std::vector<std::unique_ptr<TmuxSession>> panes;
  for (size_t r = 0; r < runs.size(); ++r) {
    panes.push_back(std::make_unique<TmuxSession>(dirNames[r], runs[r].env));
    ASSERT_TRUE(panes[r]->ok()) << "tmux did not start";
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    panes[r]->type("TERM=" + runs[r].term + " " FILORA_BINARY "; echo FILORA-EXIT=$?");
    panes[r]->keys({"Enter"});
  }
  for (size_t k = 0; k < kScript.size(); ++k) {
    for (size_t r = 0; r < runs.size(); ++r)
      if (!kScript[k].tmuxKeys.empty()) panes[r]->keys(kScript[k].tmuxKeys);
    for (size_t r = 0; r < runs.size(); ++r) {
      const bool isMono = caps[r].colors == platform::ColorMode::kMono;
      const Cells& want = isMono ? monoScreens[k] : colorScreens[k];
      std::string diff;
      panes[r]->waitFor([&](const std::vector<std::string>&) {
        diff = differences(*panes[r], want, caps[r], runs[r].utf8);
        return diff.empty();
      });
      EXPECT_EQ(diff, "") << runs[r].term << ", " << kScript[k].what << "\n"
                          << panes[r]->screenText();
    }
  }
  for (size_t r = 0; r < runs.size(); ++r) panes[r]->keys({"Escape", "Escape", "Escape", "Escape"});
  for (size_t r = 0; r < runs.size(); ++r)
    EXPECT_TRUE(panes[r]->waitForText("FILORA-EXIT=0")) << runs[r].term << "\n"
                                                        << panes[r]->screenText();
}

TEST(TerminalTypes, TmuxShowsWhatTheCellsHold) {
  std::vector<TermRun> runs;
  for (const char* term : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color",
                           "linux", "vt100", "vt220", "rxvt-unicode-256color", "xterm-mono"})
    runs.push_back({term, true, {}});
  runTable(runs);
}

TEST(TerminalTypes, WithoutUtf8TheBoxesAreLineDrawing) {
  runTable({{"tmux-256color", false, {"LANG=C", "LC_ALL=C"}},
            {"xterm-256color", false, {"LANG=C", "LC_ALL=POSIX"}}});
}

}  // namespace
}  // namespace terminal_test
