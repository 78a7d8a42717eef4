#include "data/export.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/table_text.h"
#include "data/text_codec.h"
#include "model/workspace.h"
#include "platform/files.h"
#include "store/record_store.h"

namespace filora::data {
namespace {

using platform::kIoNotFound;
using platform::kIoOk;

// The comment pages of records, read from the comment file without
// creating it; a page the file does not hold whole is empty, as on the form.
class CommentReader {
 public:
  explicit CommentReader(FileSlot slot) : comments_(commentFileName(slot), sizeof(CommentPage)) {
    const int code = platform::openForReading(comments_.file);
    if (code != kIoOk && code != kIoNotFound) cannotRead(comments_.file.name);
  }

  CommentPage page(int recordNumber) {
    CommentPage page;
    if (comments_.file.fd < 0) return page;
    int pages = 0;
    int code = platform::seekRecord(comments_.file, recordNumber - 1);
    if (code == kIoOk) code = platform::readSomeRecords(comments_.file, &page, 1, pages);
    if (code != kIoOk) cannotRead(comments_.file.name);
    return pages == 1 ? page : CommentPage{};
  }

 private:
  ClosingFile comments_;
};

// The 21 lines of comment screen `screen` (0 or 1), as the screen shows them.
std::vector<std::string> screenLines(const CommentPage& page, int screen) {
  std::vector<std::string> lines;
  for (int l = 0; l < kCommentLines; ++l) {
    const auto& line = page.lines[static_cast<size_t>(screen * kCommentLines + l)];
    const size_t length = std::min<size_t>(line[0], kCommentLineBytes - 1);
    lines.push_back(cp437ToUtf8({reinterpret_cast<const char*>(&line[1]), length}));
  }
  return lines;
}

// The lines joined with LF, without the empty lines at the end.
std::string joinedScreen(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> items;
  for (const std::string& t : texts) items.push_back(jsonString(t));
  return jsonList(items);
}

}  // namespace

bool exportRecords(FileSlot slot, ExportFormat format, bool withComments, std::FILE* out) {
  const Database& db = ws().db[slot];
  const TableFormat table = format == ExportFormat::kTsv ? TableFormat::kTsv : TableFormat::kCsv;
  // The whole output is made before any of it is written: a record that
  // cannot be read ends the program with nothing on the output.
  std::string text;
  if (format != ExportFormat::kJsonl) {
    // Continuation fields get names of their own, so readers that key a row
    // by its header keep every value.
    std::vector<std::string> header = columnNames(slot);
    if (withComments) {
      header.emplace_back("comments 1");
      header.emplace_back("comments 2");
    }
    text = tableRow(header, table);
  }
  const int count = db.fieldCount > 0 ? std::clamp<int>(db.recordCount, 0, kMaxRecords) : 0;
  if (count > 0) {
    ClosingFile data(dataFileName(slot), 1);
    const int opened = platform::openForReading(data.file);
    if (opened != kIoOk) cannotRead(data.file.name);
    CommentReader comments(slot);
    for (int p = 1; p <= count; ++p) {
      const int r = db.recordIndex[p];
      readRecordFields(data.file, slot, r);  // a record beyond the file ends the program
      std::vector<std::string> values;
      for (int i = 1; i <= db.fieldCount; ++i) values.push_back(cp437ToUtf8(db.fieldValues[i]));
      const CommentPage page = withComments ? comments.page(r) : CommentPage{};
      if (format == ExportFormat::kJsonl) {
        text += "{\"record\": " + std::to_string(r) + ", \"fields\": " + jsonStrings(values);
        if (withComments)
          text += ", \"comments\": " +
                  jsonList({jsonStrings(screenLines(page, 0)), jsonStrings(screenLines(page, 1))});
        text += "}\n";
        continue;
      }
      if (withComments) {
        values.push_back(joinedScreen(screenLines(page, 0)));
        values.push_back(joinedScreen(screenLines(page, 1)));
      }
      text += tableRow(values, table);
    }
  }
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace filora::data
