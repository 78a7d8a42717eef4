/*
 * Stores a field name in the fixed name buffer, cut to 255 bytes, with the unused bytes zeroed.
 */
#include "model/formats.h"

#include <algorithm>
#include <cstring>

namespace filora {

void FieldDef::setName(const std::string& text) {
  nameLength = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof nameChars));
  std::memset(nameChars, 0, sizeof nameChars);
  std::memcpy(nameChars, text.data(), nameLength);
}

}  // namespace filora
