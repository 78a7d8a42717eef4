// import: rows of csv or tsv added to a slot as new records, in one change.
#pragma once

#include <cstdio>
#include <string_view>

#include "data/table_text.h"
#include "model/formats.h"

namespace filora::data {

// Adds the rows of `input` to the slot of the loaded workspace
// (data/data_files.h) as records stored with Add would be, all in one commit.
// A refusal ("LINE:COLUMN: reason") or a failure is written to `err` and
// nothing changes; returns the exit code.
int importRecords(FileSlot slot, TableFormat format, std::string_view input, std::FILE* err);

}  // namespace filora::data
