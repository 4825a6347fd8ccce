// The relational driver (file type I) beyond its driver entry io_rdbms (files/io.h).
#pragma once

// -1 when handle is not an open table slot or its table was found missing; 1 while the table
// was opened without a probe and no position has succeeded yet; 0 otherwise.
int rdbms_table_flag(int handle);

// Opens the database session when it is still pending: 1 when that fails, else 0.
int rdbms_connect_pending();

// True once when the last database failure was a lock wait that the database ended as a
// deadlock (or as too long a wait while the transaction held locks): the operation then fails
// with the lock error at once instead of waiting for the lock again. Reading it clears it.
bool rdbms_take_deadlock();
