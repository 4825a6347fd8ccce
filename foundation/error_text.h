// Texts of file, system and database error numbers as shown to users.
#pragma once

// "File error 111 - Record not found", "TALVEX error 10006 - ...", "System error 2 - ...", or
// the database's own message; -1 stands for iserrno, else the system error number. The result
// lives in a static buffer overwritten by the next call.
const char* file_error_report(int error);

// The system's error numbers overlap the file statuses (100-149: a refused connection is 111)
// and may reach the system's own codes. Where a system error number is passed on as a status it
// carries this mark, so that its text is the system's.
constexpr int SYSTEM_ERROR_MARK = 0x40000000;
inline int system_error_status(int err) { return err > 0 ? (err | SYSTEM_ERROR_MARK) : err; }
// The current error as a status: iserrno when set, else the marked system error number, else 0.
int current_error_status();

// The built-in English text of a file status 100-149 or of the system's own codes
// 10000-10011; null for other numbers.
const char* file_error_text(int error);

// The database client's message texts for the database's error numbers: the file layer, which
// holds the database session, installs their source (files_init). The source fills buf with the
// text of the error number (at most size - 1 characters) and returns the length, 0 when it has
// no text. Null: none.
using db_message_fn = int (*)(int code, char* buf, int size);
void db_message_install(db_message_fn source);
