/*
 * Compiles a line-based help source into fixed-size topic records, and writes a file through a
 * temporary name and a rename. Compiler::run splits the source into lines for takeLine, which
 * skips comments, passes "@" lines to takeDirective and adds text to the open topic. takeDirective
 * and startTopic check the count and numbering against declared_, expected_ and firstLine_, and
 * finishTopic trims and checks each page before keeping it in topics_. Problems are gathered
 * rather than stopping the read, then sorted by line; any problem means no output, otherwise
 * encode lays out the records.
 */
#include "help_compiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace helpc {

namespace {

// Keeps the source line so a page-level error can point at the exact line, such as the first line
// too many.
struct PageLine {
  std::string text;
  int sourceLine = 0;
};

struct Topic {
  int number = 0;
  int sourceLine = 0;  // of its "@topic" line
  std::vector<PageLine> lines;
};

class Compiler {
 public:
  Compiler(std::string_view sourceName, std::string& errors)
      : sourceName_(sourceName), errors_(errors) {}

  // Splits on LF only. A last line without LF is still taken, and a trailing LF adds no empty
  // line: "a\nb\n" gives two lines and lineNumber 2, so end-of-source errors point at the last
  // real line.
  std::optional<std::vector<std::uint8_t>> run(std::string_view source) {
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < source.size()) {
      std::size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      takeLine(source.substr(start, end - start), ++lineNumber);
      start = end + 1;
    }
    finishTopic();
    // expected_ is one past the highest topic started, so with 5 declared and topics 1..3 seen it
    // is 4 and the message reads "topics 4..5 are missing". An @topics line with a bad count sets
    // sawTopicsLine_ but leaves declared_ at 0, so only its own error is shown.
    if (declared_ == 0 && !sawTopicsLine_) {
      error(lineNumber, "no \"@topics N\" line: the source must say how many topics it holds");
    } else if (declared_ > 0 && expected_ <= declared_) {
      error(lineNumber, "end of source: " + range(expected_, declared_) +
                            " missing (\"@topics\" declares " + std::to_string(declared_) + ")");
    }
    if (!problems_.empty()) {
      // A stable sort keeps several messages for one line in the order they were found.
      std::stable_sort(problems_.begin(), problems_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [line, message] : problems_) {
        errors_ += std::string(sourceName_) + ":" + std::to_string(line) + ": " + message + "\n";
      }
      return std::nullopt;
    }
    return encode();
  }

 private:
  // Problems are gathered and reported in source order once the whole source is read.
  void error(int line, const std::string& message) { problems_.emplace_back(line, message); }

  // Gives the phrase its verb: range(4, 4) is "topic 4 is" and range(4, 5) is "topics 4..5 are".
  static std::string range(int from, int to) {
    if (from == to) return "topic " + std::to_string(from) + " is";
    return "topics " + std::to_string(from) + ".." + std::to_string(to) + " are";
  }

  // The first byte that is not printable ASCII (32..126), as a message, or empty.
  static std::string badByte(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte >= 32 && byte <= 126) continue;
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", byte);
      std::string what = "column " + std::to_string(i + 1) + ": byte " + hex;
      // CR and tab are tested before the general cases so they get their specific advice.
      if (byte == '\r') return what + " (carriage return): save the source with LF line ends";
      if (byte == '\t') return what + " (tab): use blanks";
      if (byte > 126) return what + " is not plain ASCII";
      return what + " is a control character";
    }
    return {};
  }

  // Reads a whole number of 1..3 digits after "@topic"/"@topics"; 0 when there is none.
  static int parseNumber(std::string_view text, std::string_view& rest) {
    // Example: "  20 Files" gives 20 with rest " Files". "12a" and "1234" give 0 because the
    // digits must end at a blank or the end, and "0" also gives 0, so callers treat 0 as no
    // number.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == i || digits - i > 3) return 0;
    if (digits < text.size() && text[digits] != ' ') return 0;
    rest = text.substr(digits);
    return std::stoi(std::string(text.substr(i, digits - i)));
  }

  void takeLine(std::string_view line, int lineNumber) {
    // A bad byte is reported, and the line still counts where it stands.
    if (std::string bad = badByte(line); !bad.empty()) error(lineNumber, bad);
    // badByte has already run, so comment lines are still checked for bad bytes. A "#" line never
    // becomes page text, even inside a page.
    if (!line.empty() && line[0] == '#') return;
    if (!line.empty() && line[0] == '@') {
      takeDirective(line, lineNumber);
      return;
    }
    // Blank lines outside a topic, for example between "@topics" and the first "@topic", pass
    // without error.
    if (!current_) {
      if (line.find_first_not_of(' ') != std::string_view::npos) {
        error(lineNumber, "text outside a topic: a page starts with an \"@topic N\" line");
      }
      return;
    }
    if (line.size() > kMaxLineLength) {
      error(lineNumber, "line is " + std::to_string(line.size()) +
                            " characters long; a help line holds at most " +
                            std::to_string(kMaxLineLength));
    }
    // An overlong line is still stored so the page-length checks in finishTopic stay accurate.
    current_->lines.push_back({std::string(line), lineNumber});
  }

  void takeDirective(std::string_view line, int lineNumber) {
    std::size_t wordEnd = line.find(' ');
    std::string_view word = line.substr(0, wordEnd);
    // args keeps its leading blank, which parseNumber skips.
    std::string_view args = wordEnd == std::string_view::npos ? "" : line.substr(wordEnd);
    std::string_view rest;
    if (word == "@topics") {
      // A second "@topics", or one after any topic, is refused. The first one sets sawTopicsLine_
      // even when its count is bad, so the missing-count error never doubles it.
      if (sawTopicsLine_ || current_ || !topics_.empty()) {
        error(lineNumber, "\"@topics\" must stand once, before the first topic");
        return;
      }
      sawTopicsLine_ = true;
      int count = parseNumber(args, rest);
      // Unlike "@topic", nothing but blanks may follow the count: "@topics 20 x" is refused.
      if (count < 1 || count > kMaxTopics ||
          rest.find_first_not_of(' ') != std::string_view::npos) {
        error(lineNumber, "\"@topics\" needs a topic count of 1.." + std::to_string(kMaxTopics));
        return;
      }
      declared_ = count;
    } else if (word == "@topic") {
      // The previous page is closed first, even when this "@topic" turns out to be bad.
      finishTopic();
      int number = parseNumber(args, rest);
      if (number < 1) {
        error(lineNumber, "\"@topic\" needs a topic number of 1.." + std::to_string(kMaxTopics));
        // An open topic numbered 0 keeps the following lines from being reported as text outside a
        // topic, while finishTopic drops it.
        current_ = Topic{};  // number 0: its page lines are still checked, then dropped
        return;
      }
      startTopic(number, lineNumber);
    } else {
      error(lineNumber, "unknown directive \"" + std::string(word) +
                            "\"; only \"@topics N\" and \"@topic N name\" are known");
    }
  }

  // expected_ only moves forward. With 3 expected, "@topic 5" reports 3..4 missing and sets
  // expected_ to 6, so a later "@topic 3" reads "topic 6 comes next". emplace keeps the first line
  // of a duplicate.
  void startTopic(int number, int lineNumber) {
    if (!sawTopicsLine_) {
      error(lineNumber, "\"@topic\" before the \"@topics N\" line that declares the count");
      // Setting the flag also suppresses the end-of-source "no @topics N line" error.
      sawTopicsLine_ = true;  // said once is enough
    }
    if (auto seen = firstLine_.find(number); seen != firstLine_.end()) {
      error(lineNumber, "topic " + std::to_string(number) + " appears twice (first at line " +
                            std::to_string(seen->second) + ")");
    } else if (number < expected_) {
      error(lineNumber, "topic " + std::to_string(number) + " out of order: topic " +
                            std::to_string(expected_) + " comes next");
    } else if (number > expected_) {
      error(lineNumber, "topic " + std::to_string(number) + " out of order: " +
                            range(expected_, number - 1) + " missing before it");
    }
    if (declared_ > 0 && number > declared_) {
      error(lineNumber, "topic " + std::to_string(number) + " beyond the " +
                            std::to_string(declared_) + " topics declared by \"@topics\"");
    }
    firstLine_.emplace(number, lineNumber);
    if (number >= expected_) expected_ = number + 1;
    current_ = Topic{number, lineNumber, {}};
  }

  // Trailing blank lines are dropped before the checks, so "has no text" means the page is empty
  // or all blanks. A page over 20 lines is reported at its 21st line, lines[kShownLines].
  void finishTopic() {
    if (!current_) return;
    Topic topic = std::move(*current_);
    current_.reset();
    auto& lines = topic.lines;
    while (!lines.empty() && lines.back().text.find_first_not_of(' ') == std::string::npos) {
      lines.pop_back();
    }
    if (topic.number == 0) return;
    const std::string name = "topic " + std::to_string(topic.number);
    if (lines.empty()) {
      error(topic.sourceLine, name + " has no text");
    } else if (lines.front().text.find_first_not_of(' ') == std::string::npos) {
      error(lines.front().sourceLine, name + " starts with an empty line; a page starts with text");
    }
    if (lines.size() > kShownLines) {
      const std::string message = name + " has " + std::to_string(lines.size()) +
                                  " lines; a page shows at most " + std::to_string(kShownLines);
      error(lines[kShownLines].sourceLine, message + " (the first line too many is here)");
    }
    topics_.push_back(std::move(topic));
  }

  std::vector<std::uint8_t> encode() const {
    std::vector<std::uint8_t> file(static_cast<std::size_t>(declared_) * kTopicBytes, 0);
    for (const Topic& topic : topics_) {
      std::size_t record = static_cast<std::size_t>(topic.number - 1) * kTopicBytes;
      for (std::size_t i = 0; i < topic.lines.size(); ++i) {
        const std::string& text = topic.lines[i].text;
        std::size_t at = record + i * kLineBytes;
        file[at] = static_cast<std::uint8_t>(text.size());
        for (std::size_t k = 0; k < text.size(); ++k) {
          file[at + 1 + k] = static_cast<std::uint8_t>(text[k]);
        }
      }
    }
    return file;
  }

  std::string_view sourceName_;
  std::string& errors_;
  std::vector<std::pair<int, std::string>> problems_;
  bool sawTopicsLine_ = false;
  int declared_ = 0;
  int expected_ = 1;
  std::vector<Topic> topics_;
  std::map<int, int> firstLine_;  // topic number -> line of its first "@topic"
  std::optional<Topic> current_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> compileHelp(std::string_view source,
                                                     std::string_view sourceName,
                                                     std::string& errors) {
  // A fresh Compiler for each call, so no state carries from one compilation to the next.
  return Compiler(sourceName, errors).run(source);
}

bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string& error) {
  // An existing file named path plus ".tmp" is truncated and reused.
  const std::string temporary = path + ".tmp";
  std::error_code ignored;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temporary;
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The check comes after close, because close flushes the stream and a failed flush shows only
    // then.
    out.close();
    if (!out) {
      error = "cannot write " + temporary;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  // A separate error_code keeps the rename's message for the report, while errors from removing
  // the temporary file are ignored.
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace helpc
