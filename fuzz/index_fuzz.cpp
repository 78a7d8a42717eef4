// An index file of any content over a good definition and data file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  filora::fuzz::runRecordJourneyWith("file1.idx", filora::fuzz::bytesOf(data, size));
  return 0;
}
