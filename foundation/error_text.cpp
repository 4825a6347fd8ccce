/*
 * Turns an error number into the text shown to users. The report first replaces -1 by the current
 * error, then chooses the wording by range, testing marked system numbers before anything else,
 * and turns to the database source only for what is left over. Its result lives in one static
 * buffer, so it must be used or copied before the next report. The plain lookup answers from the
 * two built-in tables alone.
 */
#include "foundation/error_text.h"

#include "foundation/db_message.h"
#include "foundation/iserrno.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Indexed by the number minus 100, so adding or dropping an entry would shift the text of every
// later number: 111 takes entry 11, "Record not found".
static const char* const file_texts[50] = {
    "Record already exists",                    // 100
    "File not open",
    "Bad argument/operation",
    "Bad key description",
    "Too many files open",
    "File corrupt or doesn't match definition",  // 105
    "Exclusive access required",
    "Record or file is locked",
    "Index already exists",
    "Can't delete primary key",
    "End/start of file",  // 110
    "Record not found",
    "No current record",
    "File is exclusively locked",
    "Filename is too long",
    "Can't create lock file",  // 115
    "Can't allocate adequate memory",
    "Bad custom collating",
    "Can't read log file record",
    "Bad transaction log file record",
    "Can't open transaction log file",  // 120
    "Can't write to transaction log file",
    "Not in transaction",
    "No shared memory",
    "Beggining of transaction not found",
    "Cannot use network file server",  // 125
    "Bad record number",
    "No primary key",
    "No logging",
    "Too many users",
    "Dbspace not found",  // 130
    "No free disk space",
    "Record too long",
    "Audit trail exists",
    "No more locks",
    "tblspace does not exist",  // 135
    "No more extents",
    "Chunk table overflow",
    "dbspace table overflow",
    "logfile table overflow",
    "",  // 140
    "tblspace table overflow",
    "Overflow of tblspace page",
    "Deadlock detected",
    "Key value locked",
    "System does not have disk mirroring",  // 145
    "The other copy of this disk is disabled",
    "Archive in progress",
    "dbspace is not empty",
    "Database daemon no longer running",
};

static const char* const own_texts[12] = {
    "Change of index in sequential read",               // 10000
    "Change of direction during sequential read",
    "Current record altered since last FETCH",
    "Record/File not locked",
    "At beginning of list",
    "Object is part of an active transaction set",  // 10005
    "Transaction is in progress",
    "Field/s specified not in original list selected",
    "Server does not provide functionality required",
    "Too many servers active at once",
    nullptr,  // 10010 has no text
    "Record contents changed by another process",
};

const char* file_error_text(int e) {
    if (e >= 100 && e <= 149) return file_texts[e - 100];
    if (e >= 10000 && e <= 10011) return own_texts[e - 10000];
    return nullptr;
}

// A set iserrno wins over errno, which may still hold the number of an earlier failure.
int current_error_status() { return iserrno ? iserrno : system_error_status(errno); }

// The database's error numbers that the file layer keeps as they are (from 200 on; those below
// are negated, apart from the system's own numbers): shown with the database's text.
constexpr int db_status_first = 200;

const char* file_error_report(int e) {
    static char buf[256];
    if (e == -1) e = current_error_status();
    const char* text = nullptr;
    const char* word = nullptr;
    if (e > 0 && (e & SYSTEM_ERROR_MARK)) {
        e &= ~SYSTEM_ERROR_MARK;
        word = "System";
        text = std::strerror(e);
    } else if (e >= 10000 && e <= 10011) {
        word = "TALVEX";
        text = own_texts[e - 10000];
    } else if (e >= 100 && e <= 149) {
        word = "File";
        text = e == 105 ? "File definition incorrect or corrupt" : file_texts[e - 100];
    } else if (e > 0 && !(e >= db_status_first && db_message_available())) {
        // Reached by the remaining positive numbers below 200, and by those from 200 on while no
        // database source is installed, since asking for a database text would then end the
        // program.
        word = "System";
        text = std::strerror(e);
    } else {
        // Negated numbers are looked up by their positive value, -150 as 150.
        if (e < -1) e = -e;
        char db[80];
        int n = db_error_message(e, db, sizeof db);
        if (n > 0) {
            // The text is cut to the buffer and loses its trailing blanks, then is shown as it is,
            // without a word or number in front.
            db[sizeof db - 1] = '\0';
            size_t len = std::strlen(db);
            while (len && db[len - 1] == ' ') db[--len] = '\0';
            std::snprintf(buf, sizeof buf, "%s", db);
            return buf;
        }
    }
    // Without a text only the number is shown: 10010 has a null entry and gives "error = 10010",
    // as does a database number for which the source has nothing.
    if (word && text)
        std::snprintf(buf, sizeof buf, "%s error %d - %s", word, e, text);
    else
        std::snprintf(buf, sizeof buf, "error = %d", e);
    return buf;
}
