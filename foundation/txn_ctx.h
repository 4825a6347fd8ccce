// The transaction context record of the ".tvx_db" symbol file.
#pragma once

struct txn_ctx {
    char* name;      // file name (owned, malloc'd)
    int depth;       // non-zero while a transaction is in progress
    int fd;          // -1 when none
    int temporary;   // the file is removed when the record is freed
};

extern txn_ctx* txn_current;  // the current record, or null

// Frees the record (malloc'd) and what it owns: 0, or -1 when it still had a transaction in
// progress (reported; the record is freed all the same).
int txn_ctx_free(txn_ctx* ctx);
