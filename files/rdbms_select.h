// A select of the caller's own over tables that the relational driver has open, run on the
// driver's database session: the names its text needs, values bound by placeholder (":1", ":2",
// ... in order, never written into the text), and each column of a row stored as the driver
// stores a field of the given form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The table of an open handle as the statements name it; empty when the handle is no open
// table of this process's session (another driver, a file server's, or one found missing).
std::string rdbms_table_of(int handle);
// The column of the field occurrence at record offset rec_off of the handle's table (desc: the
// object's record descriptor); empty when no column starts there.
std::string rdbms_column_at(int handle, unsigned char* desc, int rec_off);
// Whether a field of this size word and type letter is held in a date column.
bool rdbms_date_column(uint16_t size, uint16_t type);

// A value in a field form: bound for a placeholder, or where a fetched column goes.
struct rdbms_value {
    uint16_t size = 0;            // size word
    uint16_t type = 'A';          // type letter
    unsigned char* at = nullptr;  // the field's bytes
};

// Runs the select with the binds, storing each fetched row's columns into the outs (one a
// column, in order) and calling row() after each. 0 after the last row, or -1 with iserrno
// (the statement failed, possibly after some rows, or a transaction is open: a failure would
// end it on some engines).
int rdbms_select_rows(const std::string& sql, const std::vector<rdbms_value>& binds,
                      const std::vector<rdbms_value>& outs, const std::function<void()>& row);

// A condition told to the engine as holding for about `share` of the rows it tests, where the
// engine takes such an estimate (SQLite: likelihood()); elsewhere the condition as it is.
std::string rdbms_likely(const std::string& condition, double share);
