// import: rows of csv or tsv added to a slot as new records, in one change.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "data/table_text.h"
#include "model/formats.h"

namespace filora::data {

// Adds the rows of `input` to the slot of the loaded workspace
// (data/data_files.h) as records stored with Add would be, all in one commit.
// A refusal ("filora-data: INPUT:LINE:COLUMN: reason", the place where the
// input has one; INPUT is `inputName`) or a failure is written to `err` and
// nothing changes; returns the exit code.
int importRecords(FileSlot slot, TableFormat format, std::string_view input,
                  const std::string& inputName, std::FILE* err);

}  // namespace filora::data
