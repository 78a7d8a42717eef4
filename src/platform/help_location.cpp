#include "platform/help_location.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#ifndef FILORA_SHARE_DIR
#define FILORA_SHARE_DIR "/usr/local/share/filora"
#endif
// The share directory relative to the directory of the installed programs.
#ifndef FILORA_SHARE_FROM_BIN
#define FILORA_SHARE_FROM_BIN "../share/filora"
#endif

namespace platform {
namespace {

std::string executableDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return std::filesystem::path(buf).parent_path().string();
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string locateSharedFile(const std::string& name) {
  if (isFile(name)) return name;
  const std::string exeDir = executableDir();
  if (!exeDir.empty()) {
    // An installation moved elsewhere (another prefix, a package) still
    // finds its own files.
    for (const std::string& dir : {exeDir, exeDir + "/" FILORA_SHARE_FROM_BIN}) {
      const std::string path = dir + "/" + name;
      if (isFile(path)) return path;
    }
  }
  const std::string shared = std::string(FILORA_SHARE_DIR) + "/" + name;
  if (isFile(shared)) return shared;
  return name;
}

}  // namespace platform
