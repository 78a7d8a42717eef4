// Shared pieces of the commit sweeps: what recovery must leave after a cut
// short change, a power-cut state put in place, and the operations a failure
// sweep fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "support/database_state.h"
#include "support/file_model.h"

namespace filora::test {

// Recovery as at start-up, then the files must hold `before` or `after`,
// indexes in key order, and no journal or temporary file may be left.
testing::AssertionResult recoversOldOrNew(const DatabaseState& before, const DatabaseState& after);

// Recovery as at start-up, then the files must hold exactly `expected`, and
// no journal or temporary file may be left.
testing::AssertionResult recoversTo(const DatabaseState& expected);

// What a power cut once a change has ended may leave (`powerCuts`, from
// powerCutStates; the first drops every unsynced change): no journal comes
// back, and each state recovers to exactly `expected`.
testing::AssertionResult everyPowerCutKeeps(const std::vector<DirectoryState>& powerCuts,
                                            const DatabaseState& expected);

// The current directory's files replaced by `state`.
void replaceDirectory(const DirectoryState& state);

// Long runs of reads of one file fail in a sample; everything else always.
// FILORA_FULL_SWEEP=1 chooses every operation.
std::vector<int64_t> operationsToFail(const std::vector<FileOpRecord>& trace);

}  // namespace filora::test
