// A record together with its definition: the first two bytes give the
// length of the definition (little-endian), the rest is the data file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  if (size < 2) return 0;
  const std::string_view input = bytesOf(data + 2, size - 2);
  const size_t definitionBytes = std::min<size_t>(data[0] | data[1] << 8, input.size());
  writeGoodDatabase();
  writeFile("file1.def", input.substr(0, definitionBytes));
  writeFile("file1.dat", input.substr(definitionBytes));
  runRecordJourney();
  return 0;
}
