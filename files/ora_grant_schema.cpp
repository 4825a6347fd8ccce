// Access to a newly created table: its schema's role gets the rights to read and change it and
// the schema gets a read-only view named after the object. The statements run in a session of
// the schema owner, kept open while tables of the same schema are created.
#include "files/db_admin.h"

#include "files/db_password.h"
#include "files/ora_session.h"
#include "foundation/install.h"
#include "platform/db/db.h"
#include "screen/msg.h"

#include <cctype>
#include <set>
#include <string>

namespace {

db_session schema_session;
std::string session_schema;
bool session_failed = false;
std::set<std::string> unreachable;  // schemas whose owner could not log on
bool warning_armed = true;

bool name_chars(const std::string& s, bool dots) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && !(dots && c == '.')) return false;
    return true;
}

void schema_end() {
    schema_session.logoff();
    session_schema.clear();
    session_failed = false;
}

db_options site_options() {
    install_root_once();
    std::string root = tvx_root();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return db_site_options(root);
}

// The schema owner's session, logged on when needed; false when it cannot be had.
bool owner_session(const std::string& schema, const db_options& options) {
    if (schema != session_schema) {
        schema_session.logoff();
        session_schema = schema;
        session_failed = false;
    } else if (schema_session.connected()) {
        return true;
    } else if (session_failed) {
        return false;
    }
    std::string connect = schema + "/" + db_account_password(schema.c_str());
    if (ora_db_name[0]) connect += std::string("@") + ora_db_name;
    if (schema_session.logon(connect, options) != 0) {
        session_failed = true;
        msg_printf("NOTE: Unable to connect to Schema (%s) to grant access", schema.c_str());
        status_flush();
        unreachable.insert(schema);
        return false;
    }
    schema_session.autocommit(true);
    return true;
}

int run(const std::string& statement) {
    db_cursor c;
    if (int e = schema_session.open(c)) return e;
    if (int e = c.parse(statement)) return e;
    return c.execute();
}

}  // namespace

void ora_grant_schema(const char* table, const char* object) {
    std::string name = table ? table : "";
    size_t dot = name.find('.');
    if (dot == std::string::npos) return;
    std::string schema = name.substr(0, dot < 79 ? dot : 79);
    std::string view = object ? object : "";
    for (auto& c : view)
        if (c == '-') c = '_';
    // Names that are not plain identifiers never reach a statement.
    if (!name_chars(schema, false) || !name_chars(name, true) || !name_chars(view, false)) return;
    db_options options = site_options();
    // An embedded database has no accounts, roles or grants.
    if (options.engine != db_engine::postgres) return;
    if (unreachable.count(schema)) return;
    ora_schema_end = schema_end;
    if (!owner_session(schema, options)) return;

    if (int e = run("grant select, insert, update, delete on " + name + " to " + schema + "_role")) {
        if (warning_armed) {
            msg_printf("NOTE: Can't grant access to table %s (err=%d)", name.c_str(), ora_error_map(e));
            status_flush();
            warning_armed = false;
        }
    } else {
        warning_armed = true;
    }
    run("create or replace view " + schema + "." + view + " as select * from " + name +
        " with read only");
}
