// Record locks, the wait for a record another process holds, and transactions.
#pragma once

#include <cstdint>

// Codes of the transaction statements.
enum : int {
    ISE_TXN_IN_PROGRESS = 10006,  // BEGIN while a transaction is open
};

// Transaction state: 0 none, 1 every object joins on its first write, -1 a listed set.
extern int16_t txn_state;
// Set by BEGIN flag bit 0: record locks are released during the transaction as outside it.
extern int txn_lock_flag;
// True when objects inside the transaction keep their record locks until it ends.
inline bool txn_keeps_locks() { return !txn_lock_flag; }

// 1 to retry an operation that met a lock, 0 to give up (by the level's lock-wait mode).
int lock_wait(unsigned char* obj);
// The same for an object known by its name, with the lock-wait mode given (0 asks, 1 gives up,
// 2 waits without asking).
int lock_wait_for(const char* name, int mode);
// UNLOCK of one object; always 0.
int unlock_object(unsigned char* obj);
// UNLOCK of every object of the current level that holds a record lock.
void unlock_all();
// unlock_all on every level.
void unlock_levels();

// BEGIN TRANSACTION: object_list is a chain of {next, obj_desc}; flags bit 0 releases locks as
// usual, bit 1 makes every object of the level join except the listed ones.
int begin_trans(uint32_t object_list, int flags);
int commit_trans();
int rollback_trans();
bool in_transaction();

