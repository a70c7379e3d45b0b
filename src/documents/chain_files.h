#pragma once
// Typed files of chained records shared by several owners (per-client price lists, bills of
// materials): record 0 is a header whose first int32 heads the chain of free records; every record
// starts with the int32 number of the next record of its chain (99999999 at the end).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_records.h"

namespace documents {

// The record numbers of the chain starting at head, in order; stops outside 1..count-1, at a record
// seen before (a loop) and after `count` steps.
std::vector<int32_t> WalkChain(const RecordFile& file, size_t recordSize, int32_t head);

// Rewrites the chain at `head` with the given records (bytes after the link field filled by the
// caller; the link is set here), reusing the old chain first, then free records, then the end of the
// file. What is left of the old chain goes to the free chain, each record made free by `makeFree`.
// `head` becomes the new first record (99999999 for no records). False when a write failed.
bool RewriteChain(RecordFile& file, size_t recordSize, int32_t& head, const std::vector<std::vector<uint8_t>>& records,
                  const std::function<void(uint8_t* record)>& makeFree);

int32_t ReadInt32At(const uint8_t* p);
void WriteInt32At(uint8_t* p, int32_t value);

// A file of int32 records indexed by internal code (record 0 a filler).
int32_t ReadIndexEntry(const std::string& path, int32_t code, bool reportRange, const std::string& logContext);
// Writes record `code` = value, filling the records between with 99999999; false when the code lies
// more than 119999 records past the end ("Codice interno fuori intervallo") or the file failed.
bool WriteIndexEntry(const std::string& path, int32_t code, int32_t value, const std::string& label);

}  // namespace documents
