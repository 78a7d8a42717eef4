// A comment file of any content: the record's page loaded and both comment
// screens drawn.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  filora::fuzz::runRecordJourneyWith("comment1.dat", filora::fuzz::bytesOf(data, size));
  return 0;
}
