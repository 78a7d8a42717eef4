// Data, index and comment records of a slot. The in-memory recordIndex is the
// master copy; the index file is replaced whole after each change. Each
// change reaches the files through one commit (store/commit.h), so a store
// or a delete is on disk whole or not at all. Every file failure ends in
// ioErrorExit, except a failed write of the index, which ends with a
// run-time error report.
#pragma once

#include <cstdint>
#include <vector>

#include "model/workspace.h"
#include "store/commit.h"

namespace filora {

// Lowest record number 1..1000 not in recordIndex[slot][1..recordCount].
int firstFreeRecordNumber(FileSlot slot);

// Reads the record at index position pos into fieldValues[slot] and its
// comment page into commentBuffer.
void loadRecord(FileSlot slot, int pos);

// Reads fields 1..fieldCount of record number r from the open data file into
// fieldValues[slot]. A number outside 1..1000, or a record beyond the end of
// the file, ends in ioErrorExit.
void readRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber);
// The same, for a caller that has to finish something before the program
// ends: a failure is returned as the seam's result code (a number outside
// 1..1000 as a read error) instead of ending in ioErrorExit.
int tryReadRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber);
// For a pass over most records of the open data file (a sort, a print):
// `ahead` becomes the whole file, read in one read, when `records` of the
// slot's records make up at least half of it; else it stays empty. Returns
// the seam's result code: a failed read is a failure like any other.
int readDataFileAhead(platform::RecordFile& data, FileSlot slot, int records,
                      std::vector<uint8_t>& ahead);
// tryReadRecordFields, taking the record from `ahead` when it holds it whole.
int tryReadRecordFields(platform::RecordFile& data, FileSlot slot, int recordNumber,
                        const std::vector<uint8_t>& ahead);

// Stores fieldValues[slot] and commentBuffer. mode 0 adds a record at the
// lowest free number and appends it to the index (pos becomes the new last
// position; the caller passes the old recordCount); modes 1 and 2 rewrite
// the record at position pos; other modes do nothing. The index file is not
// written here except when the data file was empty.
void saveRecord(FileSlot slot, int mode, int& pos);
// The same, with the writes added to `changes` for the caller to commit.
void saveRecord(FileSlot slot, int mode, int& pos, store::ChangeSet& changes);

// Removes the record at index position pos from the index; its bytes and
// comment page stay. Deleting the last record empties the data file.
void deleteRecord(FileSlot slot, int pos);

// Replaces fileN.idx by recordIndex[slot][1..recordCount].
void writeIndexFile(FileSlot slot);
void writeIndexFile(FileSlot slot, store::ChangeSet& changes);

// Commits a slot's changes; a failure ends the program as above.
void commitOrExit(FileSlot slot, store::ChangeSet& changes);

// The record number at index position pos (1-based). A position outside the
// table or an entry that is no record number cannot be served: it ends the
// program like any other failed access instead of reaching a wild place in
// the file.
int recordNumberAt(FileSlot slot, int pos);

// Byte offset of record number r in the slot's data file.
int64_t recordOffset(FileSlot slot, int recordNumber);

}  // namespace filora
