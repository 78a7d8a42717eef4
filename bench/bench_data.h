// The largest databases a user can make, for the benchmarks: four files of
// 1000 records each, every layout filling the entry form's 21 lines with
// the widest fields the placement rules allow, texts of words and numbers
// as people type them (never longer than their field), and every comment
// page full. The same seed gives the same bytes.
#pragma once

#include <string>

namespace benchdata {

constexpr int kRecords = 1000;

// Writes file1..4.def/.dat/.idx, comment1..4.dat and file10.dat into the
// current directory, replacing what is there.
void writeLargestDatabases(int records = kRecords);

// A word that the generated texts hold in about one record in `every`, for
// searches that find a part of the file.
inline constexpr const char* kRareWord = "harbour";

}  // namespace benchdata
