/*
 * Stands in for a display and keyboard: keys come from a script queue, each delay advances a
 * virtual clock and records the last presented frame.
 */
#include "platform/headless_backend.h"

namespace platform {

Key HeadlessBackend::readKey() {
  while (script_.empty())
    if (!whenScriptEmpty_ || !whenScriptEmpty_()) throw ScriptEnded{};
  Key k = script_.front().key;
  script_.pop_front();
  return k;
}

void HeadlessBackend::present(const uint8_t* cells, int, int, bool) {
  ++presents_;
  lastFrame_.assign(cells, cells + kCellBytes);
}

void HeadlessBackend::delay(int ms) {
  clockMs_ += ms > 0 ? ms : 0;
  delayFrames_.push_back({lastFrame_, ms});
}

bool HeadlessBackend::keyWaiting() {
  return !script_.empty() && script_.front().typedAhead;
}

}  // namespace platform
