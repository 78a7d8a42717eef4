// Writing one record of a slot's definition file.
#pragma once

#include "model/workspace.h"

namespace filora {

// Rewrites record i of the slot's definition file in place from the workspace.
void writeDefinitionRecord(FileSlot slot, int i);

}  // namespace filora
