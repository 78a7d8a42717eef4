/*
 * Builds the four file names of a database slot from its zero-based number, so slot 0 names
 * file1.def, file1.dat, file1.idx and comment1.dat; slotFileNames returns them in that fixed
 * order.
 */
#include "model/slot_files.h"

namespace filora {

std::string definitionFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".def";
}
std::string dataFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".dat";
}
std::string indexFileName(FileSlot slot) {
  return "file" + std::to_string(slot + 1) + ".idx";
}
std::string commentFileName(FileSlot slot) {
  return "comment" + std::to_string(slot + 1) + ".dat";
}
std::array<std::string, 4> slotFileNames(FileSlot slot) {
  return {definitionFileName(slot), dataFileName(slot), indexFileName(slot), commentFileName(slot)};
}

}  // namespace filora
