#include "platform/help_location.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#ifndef FILORA_SHARE_DIR
#define FILORA_SHARE_DIR "/usr/local/share/filora"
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

std::string locateHelpFile(const std::string& name) {
  if (isFile(name)) return name;
  const std::string exeDir = executableDir();
  if (!exeDir.empty() && isFile(exeDir + "/" + name)) return exeDir + "/" + name;
  const std::string shared = std::string(FILORA_SHARE_DIR) + "/" + name;
  if (isFile(shared)) return shared;
  return name;
}

}  // namespace platform
