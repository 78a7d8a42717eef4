// A colour settings file of any content, read at start-up.
#include "fuzz_support.h"
#include "shell/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  writeGoodDatabase();
  writeFile("file10.dat", bytesOf(data, size));
  runWithKeys({keys::Esc}, [] { filora::runFilora(); });
  return 0;
}
