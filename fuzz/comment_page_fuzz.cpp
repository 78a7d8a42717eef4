// A comment file of any content: the record's page loaded and both comment
// screens drawn.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  writeGoodDatabase();
  writeFile("comment1.dat", bytesOf(data, size));
  runRecordJourney();
  return 0;
}
