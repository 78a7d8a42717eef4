// Terminal input of any bytes: whole bursts, and the key-by-key decoding the
// terminal backend does while bytes are still coming.
#include <string>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = filora::fuzz::bytesOf(data, size);
  platform::decodeKeys(bytes);
  for (const bool settled : {false, true}) {
    std::string rest(bytes);
    while (!rest.empty()) {
      const platform::Decoded d = platform::decodeKey(rest, settled);
      if (d.step == platform::DecodeStep::kNeedMore) {
        if (!settled) break;
        __builtin_trap();  // a settled burst never waits for more
      }
      if (d.used > rest.size()) __builtin_trap();
      rest.erase(0, d.used > 0 ? d.used : 1);
    }
  }
  return 0;
}
