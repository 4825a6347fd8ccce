// The process's database session: log-on from TVXDATABASE, a pool of 250 cursors, parse,
// bind, execute and fetch with arrays, transactions, and the translation of the database's
// error numbers into the system's status codes. Every failure returns -1 with iserrno set.
#pragma once

#include "files/ora_bind.h"
#include "platform/db/db.h"

#include <string>
#include <vector>

constexpr int ORA_CURSORS = 250;

extern char ora_db_name[80];       // the database part of the connect string
extern char ora_rollback_seg[40];  // TVXRBS, empty when unset
extern int ora_logon_error;        // 0 after a successful log-on, else its translated error

// Called by ora_close_all to end the schema owners' session, when one is installed.
extern void (*ora_schema_end)();

// The connect string for a log-on given connect (usually empty: TVXDATABASE decides); sets
// ora_db_name. A password taken from TVXDATABASE is removed from the environment so that
// child processes never see it. Without with_password the system's own account goes without
// its derived password (for an engine that checks none).
std::string ora_logon_string(const char* connect, bool with_password = true);

int ora_connect(const char* connect);
db_engine ora_engine();  // the engine of the last log-on
void ora_disconnect();  // logs the session off (end of program)

int ora_cursor_open();                   // cursor number, or -1 (104 when all are in use)
int ora_cursor_close(int cursor, int full);
void ora_close_all();

int ora_parse(int cursor, const char* statement);
int ora_bind(int cursor, const ora_bind_desc* in, int n_in, const ora_bind_desc* out, int n_out,
             int step);
int ora_execute(int cursor, const ora_bind_desc* binds, int rows, int offset);
int ora_exec_fetch(int cursor, const ora_bind_desc* in, int n_in, const ora_bind_desc* out,
                   int n_out, int* out_rows, int rows);
int ora_fetch(int cursor, const ora_bind_desc* binds, int* out_rows, int rows);
// One row straight into a record: the plan of where and how each output column but the row
// id goes (kept until the next parse), whether the session's engine has such a fetch,
// and the fetch (0 or -1 as ora_fetch of one row). With *done set every planned column is in
// buf and the defined row waits for ora_complete_row; with it clear the defines hold the row.
int ora_plan_direct(int cursor, std::vector<db_direct> plan);
bool ora_direct_capable(int cursor);
int ora_fetch_direct(int cursor, unsigned char* buf, bool* done);
// The engine's cursor of a session cursor in use, or null: a caller that fetches straight into
// records one row a call may keep it and call its fetch_direct itself while the session cursor
// stays open (ora_error_map then makes its answer the status ora_fetch_direct would set).
db_cursor* ora_engine_cursor(int cursor);
void ora_complete_row(int cursor);
// Rows fetched since the cursor's execute, or rows changed by it (also up to a failing array row).
long ora_rows_processed(int cursor);
int ora_run(int cursor, const char* statement, const ora_bind_desc* in, int n_in,
            const ora_bind_desc* out, int n_out);

int ora_begin();
int ora_commit();
int ora_rollback();
void ora_set_rollback_segment();

// The system's status code of a database error number.
int ora_error_map(int oracle_error);

// The database's text of an error number (at most size - 1 characters); its length.
int ora_error_text(int oracle_error, char* buf, int size);
