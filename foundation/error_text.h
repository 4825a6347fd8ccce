// Texts of file, system and database error numbers as shown to users.
#pragma once

// "File error 111 - Record not found", "TALVEX error 10006 - ...", "System error 2 - ...", or
// the database's own message; -1 stands for iserrno, else the system error number. The result
// lives in a static buffer overwritten by the next call.
const char* file_error_report(int error);

// The built-in English text of a file status 100-149 or of the system's own codes
// 10000-10011; null for other numbers.
const char* file_error_text(int error);
