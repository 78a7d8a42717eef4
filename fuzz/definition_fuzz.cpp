// A definition file of any content, then the screens that read it: the
// opening menu, the record list, the entry form and the comment pages.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  writeGoodDatabase();
  writeFile("file1.def", bytesOf(data, size));
  runRecordJourney();
  return 0;
}
