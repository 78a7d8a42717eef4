// A definition file of any content, then the screens that read it: the
// opening menu, the record list, the entry form and the comment pages.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  filora::fuzz::runRecordJourneyWith("file1.def", filora::fuzz::bytesOf(data, size));
  return 0;
}
