// Which fields a print takes: all of them for whole records, or those the
// user answers Yes for, one question per named field.
#pragma once

#include <array>
#include <cstdint>

#include "model/workspace.h"

namespace filora::print {

enum class Layout { WholeRecords, SelectedFields, Tabular };

struct FieldSelection {
  std::array<bool, kMaxFields + 1> print{};  // [1..fieldCount]
  bool any = false;
};

// Whole records: every field, without a question. Otherwise askYesNo
// "Print <name>?" (help topic 7) for each field that is not a continuation
// field. A continuation field follows the field above it, except in the
// tabular report, where it is never printed.
FieldSelection chooseFields(FileSlot slot, Layout layout);

}  // namespace filora::print
