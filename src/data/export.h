// export: a slot's records on the output, in index order, as csv, tsv or
// one JSON object per line.
#pragma once

#include <cstdio>

#include "model/formats.h"

namespace filora::data {

enum class ExportFormat { kCsv, kTsv, kJsonl };

// Writes the records of a loaded workspace's slot (data/data_files.h) to
// `out`. A failed read ends the program with its report before anything is
// written; true unless the output could not be written.
bool exportRecords(FileSlot slot, ExportFormat format, bool withComments, std::FILE* out);

}  // namespace filora::data
