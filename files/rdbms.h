// The relational driver (file type I) beyond its driver entry io_rdbms (files/io.h).
#pragma once

// -1 when handle is not an open table slot or its table was found missing; 1 while the table
// was opened without a probe and no position has succeeded yet; 0 otherwise.
int rdbms_table_flag(int handle);

// Opens the database session when it is still pending: 1 when that fails, else 0.
int rdbms_connect_pending();
