// The names of a database's files, and of the colour file.
#pragma once

#include <array>
#include <string>

#include "model/formats.h"

namespace filora {

std::string definitionFileName(FileSlot slot);
std::string dataFileName(FileSlot slot);
std::string indexFileName(FileSlot slot);
std::string commentFileName(FileSlot slot);
// All four of a database's files: definition, data, index, comments.
std::array<std::string, 4> slotFileNames(FileSlot slot);
inline constexpr const char* kColorFileName = "file10.dat";

}  // namespace filora
