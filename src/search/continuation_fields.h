// A search field goes on in the fields after it that are named exactly
// "same"; searches look at the whole run.
#pragma once

#include "model/workspace.h"

namespace filora {

// The number of the last field of the run that starts at `field` (field
// itself when no "same" follows); fields beyond fieldCount never count.
int lastContinuationField(FileSlot slot, int field);

}  // namespace filora
