// Texts of the Oracle error numbers the sessions answer, and the site's engine choice.
#include "platform/db/db.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

// Looks the number up in a fixed table and formats it as one line. The table also names a few
// numbers that have no DBE_ constant (4, 1000, 1007), since callers may answer them as bare
// values.
std::string db_error_text(int number) {
    static const struct {
        int n;
        const char* text;
    } texts[] = {
        {DBE_UNIQUE, "unique constraint violated"},
        {4, "sequence does not exist"},
        {DBE_BUSY, "resource busy and acquire with NOWAIT specified"},
        {DBE_DEADLOCK, "deadlock detected while waiting for resource"},
        {DBE_SYNTAX, "invalid SQL statement"},
        {DBE_NO_USER, "user does not exist"},
        {DBE_ROLE_NOT_GRANTED, "role not granted"},
        {DBE_BAD_COLUMN, "invalid identifier"},
        {DBE_NO_TABLE, "table or view does not exist"},
        {DBE_NAME_USED, "name is already used by an existing object"},
        {1000, "maximum open cursors exceeded"},
        {DBE_FETCH_SEQUENCE, "fetch out of sequence"},
        {1007, "variable not in select list"},
        {DBE_NOT_BOUND, "not all variables bound"},
        {DBE_NOT_LOGGED_ON, "not logged on"},
        {DBE_CANCELLED, "user requested cancel of current operation"},
        {DBE_LOGON_DENIED, "invalid username/password; logon denied"},
        {DBE_NO_PRIVILEGE, "insufficient privileges"},
        {DBE_NOT_NULL, "cannot insert NULL"},
        {DBE_NO_DATA, "no data found"},
        {DBE_TOO_LARGE, "value larger than specified precision allowed for this column"},
        {DBE_UNIQUE_INDEX, "cannot CREATE UNIQUE INDEX; duplicate keys found"},
        {DBE_BAD_NUMBER, "invalid number"},
        {DBE_LOST, "end-of-file on communication channel"},
        {DBE_NO_SERVER, "TNS:no listener"},
        {DBE_OTHER, "database error"},
    };
    // Stays in place for a number the table does not list, so the caller gets a usable line in
    // every case.
    const char* t = "unknown database error";
    for (auto& x : texts)
        if (x.n == number) t = x.text;
    char b[160];
    // Pads the number with zeros to five digits: 54 gives "ORA-00054", 12541 gives "ORA-12541". A
    // text too long for the buffer would be cut, not overrun it.
    std::snprintf(b, sizeof b, "ORA-%05d: %s", number, t);
    return b;
}

db_options db_site_options(const std::string& install_root) {
    db_options o;
    const char* e = std::getenv("TVXDBENGINE");
    // The null test comes first because strcasecmp needs a string. Case does not matter; an unset
    // or unrecognised value silently keeps the SQLite default.
    if (e && (strcasecmp(e, "postgres") == 0 || strcasecmp(e, "postgresql") == 0))
        o.engine = db_engine::postgres;
    // Set whichever engine was chosen; an empty root gives "/data".
    o.data_dir = install_root + "/data";
    return o;
}
