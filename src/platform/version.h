// The version of the programs, from the build (the project's version).
#pragma once

namespace platform {

#ifndef FILORA_VERSION
#error "FILORA_VERSION comes from the build"
#endif
inline constexpr const char* kVersion = FILORA_VERSION;

}  // namespace platform
