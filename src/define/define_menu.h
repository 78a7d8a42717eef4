// The define-file menu of one database: Add Field, the field commands,
// search fields, Remove Base and the colour choice.
#pragma once

#include "model/workspace.h"

namespace filora {

// Runs until Exit or Esc; the slot's search-field list is rebuilt after
// every choice. Called with currentSlot.
void defineFileMenu(FileSlot slot);

}  // namespace filora
