// The help compiler: turns a readable help source into the records of a help file.
//
// Source format (plain ASCII, LF line ends):
//   # a comment            lines starting with "#" are skipped wherever they stand
//   @topics 20             how many topics the file holds; comes before the first topic
//   @topic 1 Files Menu    starts topic 1; the name after the number is only for the reader
//   text ...               the page: the lines up to the next "@topic"
// Topics come in order 1, 2, 3, ... up to the declared count, each exactly once. A page has at
// most 20 lines of at most 79 characters, and its first line holds text. Empty or blank lines
// at the end of a page are dropped, so a blank line may separate the topics.
//
// Help file: one 2000-byte record per topic, record n - 1 holding topic n; a record is 25 lines
// of 80 bytes, each a length byte and up to 79 characters. Unused bytes are zero; the viewer
// shows lines 1..20, so lines 21..25 stay empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpc {

inline constexpr std::size_t kTopicBytes = 2000;
inline constexpr std::size_t kLinesPerTopic = 25;
inline constexpr std::size_t kLineBytes = 80;
inline constexpr std::size_t kMaxLineLength = kLineBytes - 1;
inline constexpr std::size_t kShownLines = 20;
inline constexpr int kMaxTopics = 999;

// The help file for source, or nothing when the source breaks a rule; then errors holds one
// "sourceName:line: message" line per problem found.
std::optional<std::vector<std::uint8_t>> compileHelp(std::string_view source,
                                                     std::string_view sourceName,
                                                     std::string& errors);

// Writes bytes to path through "path.tmp" and a rename, so path holds either its old content
// or all of the new one. On failure error says why and no temporary file is left.
bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string& error);

}  // namespace helpc
