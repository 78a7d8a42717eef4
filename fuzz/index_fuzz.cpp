// An index file of any content over a good definition and data file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  writeGoodDatabase();
  writeFile("file1.idx", bytesOf(data, size));
  runRecordJourney();
  return 0;
}
