// Help files of any content: every topic of both files shown.
#include "fuzz_support.h"
#include "screen/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace filora::fuzz;
  writeFile("filora.hlp", bytesOf(data, size));
  writeFile("define.hlp", bytesOf(data, size));
  for (int topic = 0; topic <= 21; ++topic) {
    runWithKeys({keys::Esc}, [topic] { filora::showHelp(topic); });
    runWithKeys({keys::Esc}, [topic] { filora::showDefineHelp(topic); });
  }
  return 0;
}
