// The two help files as built, and the rules of the help compiler that builds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "help_compiler.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, so the
// callers' size checks fail instead of anything throwing.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line `line` (1..25) of topic `topic` (1..n): its length byte and the 79 bytes after it.
struct HelpLine {
  // Taken from one unsigned byte, so 0..255; the line test asserts it is at most 79 before
  // trusting the text and unused split.
  int length;
  std::string text;    // the first `length` characters
  std::string unused;  // the bytes past the length
};

HelpLine lineOf(const std::vector<std::uint8_t>& file, int topic, int line) {
  const std::size_t at = (topic - 1) * helpc::kTopicBytes + (line - 1) * helpc::kLineBytes;
  HelpLine result{file[at], {}, {}};
  for (std::size_t k = 1; k < helpc::kLineBytes; ++k) {
    (static_cast<int>(k) <= result.length ? result.text : result.unused) += char(file[at + k]);
  }
  return result;
}

// One built help file and the number of topic records it must hold.
struct BuiltFile {
  const char* name;
  int topics;
};

class BuiltHelpFile : public ::testing::TestWithParam<BuiltFile> {};

// A size equal to topics times the record size means no cut-off last record and nothing appended.
TEST_P(BuiltHelpFile, HoldsOneWholeRecordPerTopic) {
  const auto file = readBytes(fs::path(FILORA_BUILD_DIR) / GetParam().name);
  EXPECT_EQ(file.size(), GetParam().topics * helpc::kTopicBytes);
}

TEST_P(BuiltHelpFile, EveryLineIsALengthAndPrintableText) {
  const auto file = readBytes(fs::path(FILORA_BUILD_DIR) / GetParam().name);
  // ASSERT rather than EXPECT, because lineOf below indexes without checking bounds.
  ASSERT_EQ(file.size(), GetParam().topics * helpc::kTopicBytes);
  for (int topic = 1; topic <= GetParam().topics; ++topic) {
    for (int line = 1; line <= 25; ++line) {
      SCOPED_TRACE("topic " + std::to_string(topic) + " line " + std::to_string(line));
      const HelpLine l = lineOf(file, topic, line);
      // Checked first, and as an ASSERT: a larger length would make 79 - length negative, an
      // invalid size for the padding string below.
      ASSERT_LE(l.length, 79);
      for (char c : l.text) {
        EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << int(static_cast<unsigned char>(c));
      }
      EXPECT_EQ(l.unused, std::string(79 - l.length, '\0'));
      if (line > 20) {
        EXPECT_EQ(l.length, 0) << "the viewer shows lines 1..20 only";
      }
    }
  }
}

TEST_P(BuiltHelpFile, EveryTopicStartsWithText) {
  const auto file = readBytes(fs::path(FILORA_BUILD_DIR) / GetParam().name);
  ASSERT_EQ(file.size(), GetParam().topics * helpc::kTopicBytes);
  for (int topic = 1; topic <= GetParam().topics; ++topic) {
    const HelpLine first = lineOf(file, topic, 1);
    // npos when the line is empty or only spaces, so each topic must open with visible text.
    EXPECT_NE(first.text.find_first_not_of(' '), std::string::npos) << "topic " << topic;
    int linesWithText = 0;
    // The comparison adds 1 or 0, counting the non-empty lines among the 20 shown.
    for (int line = 1; line <= 20; ++line) linesWithText += lineOf(file, topic, line).length > 0;
    EXPECT_GE(linesWithText, 5) << "topic " << topic << " is too thin to help";
  }
}

// Test names must be identifiers, so only the first six characters of each name, "filora" and
// "define", are used and ".hlp" is dropped.
INSTANTIATE_TEST_SUITE_P(HelpFiles, BuiltHelpFile,
                         ::testing::Values(BuiltFile{"filora.hlp", 20},
                                           BuiltFile{"define.hlp", 11}),
                         [](const auto& info) { return std::string(info.param.name, 6); });

// --- The compiler ---

std::vector<std::uint8_t> compileOk(const std::string& source) {
  // Fails the calling test on any error text, yet still returns an empty vector then, so the
  // caller's size ASSERT reports the failure instead of a crash.
  std::string errors;
  auto help = helpc::compileHelp(source, "test.txt", errors);
  EXPECT_TRUE(help.has_value()) << errors;
  EXPECT_EQ(errors, "");
  return help.value_or(std::vector<std::uint8_t>{});
}

TEST(HelpCompiler, EncodesTopicsAsRecordsOfLengthPrefixedLines) {
  // Comments, blank lines between directives and the title after the topic number leave no bytes
  // in the output; leading spaces on a text line are kept.
  const auto file = compileOk(
      "# a comment\n"
      "@topics 2\n"
      "\n"
      "@topic 1 First\n"
      "Hello\n"
      "\n"
      "  indented line\n"
      "\n"
      "@topic 2 Second\n"
      "Two\n");
  ASSERT_EQ(file.size(), 4000u);
  // Built by hand: all zeros, then each non-empty line written as its length byte followed by its
  // characters.
  std::vector<std::uint8_t> expected(4000, 0);
  auto put = [&](std::size_t at, const std::string& text) {
    expected[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), expected.begin() + at + 1);
  };
  put(0, "Hello");
  put(160, "  indented line");  // line 2 is empty: length 0
  put(2000, "Two");
  EXPECT_EQ(file, expected);
}

TEST(HelpCompiler, AcceptsFullPagesCommentsAndNoFinalLineEnd) {
  std::string source = "@topics 1\n@topic 1\n";
  for (int i = 0; i < 20; ++i) {
    source += std::string(79, char('a' + i)) + "\n";
    if (i == 10) source += "# a comment inside a page is not a line\n";
  }
  source += "\n   \n\n";  // empty and blank lines at the end of a page are dropped
  const auto file = compileOk(source);
  ASSERT_EQ(file.size(), 2000u);
  EXPECT_EQ(lineOf(file, 1, 20).text, std::string(79, 't'));
  EXPECT_EQ(lineOf(file, 1, 12).text, std::string(79, 'l'));

  // A final line without a newline still becomes text, and the output is still one record.
  EXPECT_EQ(compileOk("@topics 1\n@topic 1\nno line end").size(), 2000u);
}

struct Refusal {
  // The test name, given by the instantiation below.
  const char* what;
  std::string source;
  std::string message;  // must appear in the errors, with its "file:line: " prefix
};

class HelpCompilerRefuses : public ::testing::TestWithParam<Refusal> {};

// The compiler must give no output and must name the problem. The expected message need only be a
// substring, so shorter table entries also match longer messages, such as the one that goes on
// with "; a page starts with text".
TEST_P(HelpCompilerRefuses, WithFileAndLine) {
  std::string errors;
  const auto help = helpc::compileHelp(GetParam().source, "test.txt", errors);
  EXPECT_FALSE(help.has_value());
  EXPECT_NE(errors.find(GetParam().message), std::string::npos) << "errors were:\n" << errors;
}

// n lines of `width` 'x' characters each, for building full pages and overlong lines.
std::string lines(int n, std::size_t width = 10) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(width, 'x') + "\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HelpCompilerRefuses,
    ::testing::Values(
        Refusal{"PageOf21Lines", "@topics 1\n@topic 1\n" + lines(21),
                "test.txt:23: topic 1 has 21 lines; a page shows at most 20"},
        Refusal{"LineOf80Characters", "@topics 1\n@topic 1\nok\n" + lines(1, 80),
                "test.txt:4: line is 80 characters long; a help line holds at most 79"},
        Refusal{"TopicWithoutNumber", "@topics 1\n@topic\nx\n",
                "test.txt:2: \"@topic\" needs a topic number"},
        Refusal{"TopicNumberNotANumber", "@topics 1\n@topic one\nx\n",
                "test.txt:2: \"@topic\" needs a topic number"},
        Refusal{"TopicZero", "@topics 1\n@topic 0\nx\n",
                "test.txt:2: \"@topic\" needs a topic number"},
        Refusal{"DuplicateTopic", "@topics 2\n@topic 1\nx\n@topic 1\ny\n@topic 2\nz\n",
                "test.txt:4: topic 1 appears twice (first at line 2)"},
        Refusal{"TopicsOutOfOrder", "@topics 2\n@topic 2\nx\n@topic 1\ny\n",
                "test.txt:2: topic 2 out of order: topic 1 is missing before it"},
        Refusal{"EarlierTopicAfterLater", "@topics 3\n@topic 1\na\n@topic 3\nx\n@topic 2\ny\n",
                "test.txt:6: topic 2 out of order: topic 4 comes next"},
        Refusal{"GapBetweenTopics", "@topics 4\n@topic 1\na\n@topic 4\nb\n",
                "test.txt:4: topic 4 out of order: topics 2..3 are missing before it"},
        Refusal{"LastTopicMissing", "@topics 3\n@topic 1\na\n@topic 2\nb\n",
                "test.txt:5: end of source: topic 3 is missing (\"@topics\" declares 3)"},
        Refusal{"TopicBeyondCount", "@topics 1\n@topic 1\na\n@topic 2\nb\n",
                "test.txt:4: topic 2 beyond the 1 topics declared"},
        Refusal{"NoTopicCount", "@topic 1\na\n",
                "test.txt:1: \"@topic\" before the \"@topics N\" line"},
        Refusal{"EmptySource", "", "no \"@topics N\" line"},
        Refusal{"BadTopicCount", "@topics many\n@topic 1\na\n",
                "test.txt:1: \"@topics\" needs a topic count"},
        Refusal{"SecondTopicCount", "@topics 1\n@topic 1\na\n@topics 1\n",
                "test.txt:4: \"@topics\" must stand once, before the first topic"},
        Refusal{"UnknownDirective", "@topics 1\n@topic 1\na\n@include x\n",
                "test.txt:4: unknown directive \"@include\""},
        Refusal{"TextBeforeFirstTopic", "@topics 1\nstray\n@topic 1\na\n",
                "test.txt:2: text outside a topic"},
        Refusal{"EmptyTopic", "@topics 2\n@topic 1\n\n@topic 2\nb\n",
                "test.txt:2: topic 1 has no text"},
        Refusal{"PageStartsEmpty", "@topics 1\n@topic 1\n\ntext\n",
                "test.txt:3: topic 1 starts with an empty line"},
        Refusal{"NonAsciiByte", "@topics 1\n@topic 1\ncaf\xc3\xa9\n",
                "test.txt:3: column 4: byte 0xC3 is not plain ASCII"},
        Refusal{"ControlByte", "@topics 1\n@topic 1\nbell\x07\n",
                "test.txt:3: column 5: byte 0x07 is a control character"},
        Refusal{"Tab", "@topics 1\n@topic 1\n\tindented\n",
                "test.txt:3: column 1: byte 0x09 (tab)"},
        Refusal{"CarriageReturn", "@topics 1\r\n@topic 1\r\na\r\n",
                "test.txt:1: column 10: byte 0x0D (carriage return)"},
        Refusal{"NulByte", "@topics 1\n@topic 1\na\0b\n"s,
                "test.txt:3: column 2: byte 0x00 is a control character"}),
    [](const auto& info) { return std::string(info.param.what); });

// Compilation goes on after an error: all three problems appear, each on its own line and in the
// order met, and still no output is produced.
TEST(HelpCompiler, ReportsEveryProblemInSourceOrder) {
  std::string errors;
  const auto help = helpc::compileHelp(
      "@topics 2\n@topic 1\n\nx\n" + lines(1, 81) + "@topic 2\n" + lines(1, 90), "s.txt", errors);
  EXPECT_FALSE(help.has_value());
  EXPECT_EQ(errors,
            "s.txt:3: topic 1 starts with an empty line; a page starts with text\n"
            "s.txt:5: line is 81 characters long; a help line holds at most 79\n"
            "s.txt:7: line is 90 characters long; a help line holds at most 79\n");
}

// --- Writing the output ---

class HelpOutput : public ::testing::Test {
 protected:
  // One directory per test, named after it and cleared first, so leftovers from an earlier run
  // cannot break the emptiness checks.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("filora_helpc_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HelpOutput, ReplacesTheOldFileWhole) {
  const fs::path out = dir_ / "x.hlp";
  // The temporary stream closes at the end of this statement, so the old file is on disk before
  // the call.
  std::ofstream(out) << "an older, longer file that must not shine through";
  const std::vector<std::uint8_t> bytes(2000, 7);
  std::string error;
  ASSERT_TRUE(helpc::writeFileReplacing(out.string(), bytes, error)) << error;
  EXPECT_EQ(readBytes(out), bytes);
  // No file may be left under the x.hlp.tmp name after a successful replace.
  EXPECT_FALSE(fs::exists(dir_ / "x.hlp.tmp"));
}

TEST_F(HelpOutput, LeavesNothingWhenItCannotWrite) {
  // The parent directory does not exist, so nothing can be created there.
  const fs::path out = dir_ / "missing" / "x.hlp";
  std::string error;
  EXPECT_FALSE(helpc::writeFileReplacing(out.string(), std::vector<std::uint8_t>(2000, 1), error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  // Neither a temporary nor a partial file may remain in the test directory.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(HelpOutput, LeavesNoTemporaryWhenTheRenameFails) {
  const fs::path out = dir_ / "x.hlp";
  fs::create_directories(out / "in_the_way");  // a non-empty directory cannot be replaced
  std::string error;
  EXPECT_FALSE(helpc::writeFileReplacing(out.string(), std::vector<std::uint8_t>(2000, 1), error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  // The temporary is removed even though the rename failed, and the directory in the way stays as
  // it was.
  EXPECT_FALSE(fs::exists(dir_ / "x.hlp.tmp"));
  EXPECT_TRUE(fs::is_directory(out));
}

}  // namespace
