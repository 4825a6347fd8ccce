// Rows of a result that had to be read to its end before the caller fetched them (a write or a
// commit ended the statement that gave them): the first ones in memory, the rest in a
// temporary file, so that setting aside a long result costs a bounded amount of memory.
#pragma once

#include "platform/db/engine.h"

#include <cstddef>
#include <cstdio>
#include <deque>

class db_spool {
public:
    // Rows beyond this many bytes of values go to the file.
    static constexpr size_t memory_budget = 256 * 1024;

    db_spool() = default;
    ~db_spool();
    db_spool(const db_spool&) = delete;
    db_spool& operator=(const db_spool&) = delete;

    // Keeps a row after those already kept. When no temporary file can be made or written, the
    // row stays in memory: rows are never lost.
    void put(const db_row& row);
    // The first row kept and not yet taken: 0, DBE_NO_DATA when none is left, or DBE_OTHER
    // when the file cannot be read back.
    int take(db_row& row);
    bool empty() const { return memory_.empty() && file_rows_ == 0; }

private:
    bool to_file(const db_row& row);
    int from_file(db_row& row);

    std::deque<db_row> memory_;
    size_t memory_bytes_ = 0;
    std::deque<db_row> late_;  // rows kept in memory after the file failed, after its rows
    FILE* file_ = nullptr;     // unlinked at once: it goes with its descriptor
    bool file_failed_ = false;
    bool writing_ = true;      // the file's position is at its end
    long long read_at_ = 0;    // where the next row to take starts
    size_t file_rows_ = 0;     // rows in the file not yet taken
};
