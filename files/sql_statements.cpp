// The statements of the relational driver, built in the statement buffer.
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/sql_build.h"
#include "foundation/hooks.h"
#include "screen/msg.h"

#include <string>

namespace {

// Appends every text; -1 as soon as one could not be appended.
int put(std::initializer_list<std::string> texts) {
    for (auto& p : texts)
        if (sql_append(p.c_str()) != 0) return -1;
    return 0;
}

int put_list_end() {  // drops the list's last ","
    int n = sql_length();
    if (n < 0) return -1;
    if (n > 0 && sql_text()[n - 1] == ',') sql_cut(n - 1);
    return 0;
}

std::string part_column(const sql_key_part& p) {
    return (p.descending ? "desc$" : "") + p.column;
}

int column_list(const sql_table& t) {
    if (t.all_columns) return put({"tbl_alias.*"});
    for (auto& c : t.columns)
        if (put({c.name, ","})) return -1;
    for (auto& c : t.desc_cols)
        if (put({"desc$", c.name, ","})) return -1;
    return put_list_end();
}

int column_count(const sql_table& t) {
    return static_cast<int>(t.columns.size() + t.desc_cols.size());
}

}  // namespace

int sql_select_hints(const sql_table& t, const sql_key* key, bool backward) {
    sql_start();
    if (put({"select "})) return -1;
    if (key && !key->parts.empty() &&
        put({backward ? "/*+ INDEX_DESC(tbl_alias " : "/*+ INDEX_ASC(tbl_alias ",
             sql_hint_index_name(t.name.c_str(), key->number), ") */ "}))
        return -1;
    if (column_list(t)) return -1;
    return put({t.has_rowid ? ", rowid from " : " from ", t.name, " tbl_alias"});
}

int sql_where(const sql_key& key, const sql_scan& scan) {
    int parts = static_cast<int>(key.parts.size());
    int bound = scan.bound < parts ? scan.bound : parts;
    if (bound > 0 && put({" where "})) return -1;
    for (int i = 0; i < bound; ++i) {
        std::string cmp = "=";
        if (i == bound - 1 && !scan.exact) {
            cmp = scan.backward ? "<" : ">";
            if (i == parts - 1 && !scan.strict) cmp += "=";
        }
        if (put({i ? " and " : "", part_column(key.parts[i]), cmp, sql_placeholder(i + 1)}))
            return -1;
    }
    if (parts > 0) {
        if (put({" order by "})) return -1;
        for (int i = 0; i < parts; ++i)
            if (put({i ? "," : "", part_column(key.parts[i]), scan.backward ? " desc" : ""}))
                return -1;
    }
    return 0;
}

int sql_select_rowid(const sql_table& t, bool lock) {
    sql_start();
    if (put({"select ", "/*+ ROWID(tbl_alias) */"}) || column_list(t)) return -1;
    if (put({" from ", t.name, " tbl_alias", " where rowid = ", ":1"})) return -1;
    return lock ? put({" for update", " nowait"}) : 0;
}

int sql_insert(const sql_table& t) {
    sql_start();
    if (put({"insert into ", t.name, " values ("})) return -1;
    for (int i = 1; i <= column_count(t); ++i)
        if (put({i > 1 ? "," : "", sql_placeholder(i)})) return -1;
    return put({")"});
}

int sql_update(const sql_table& t) {
    sql_start();
    if (put({"update ", t.name, " set "})) return -1;
    int n = 0;
    for (auto& c : t.columns)
        if (put({c.name, "=", sql_placeholder(++n), ","})) return -1;
    for (auto& c : t.desc_cols)
        if (put({"desc$", c.name, "=", sql_placeholder(++n), ","})) return -1;
    if (put_list_end()) return -1;
    return put({" where rowid=", sql_placeholder(n + 1)});
}

int sql_delete_row(const sql_table& t) {
    sql_start();
    return put({"delete from ", t.name, " where rowid=", ":1"});
}

int sql_lock_table(const sql_table& t) {
    sql_start();
    return put({"lock table ", t.name, " in exclusive mode", " nowait"});
}

int sql_drop_table(const sql_table& t) {
    sql_start();
    return put({"drop table ", t.name});
}

int sql_empty_table(const sql_table& t) {
    sql_start();
    return put({"delete from ", t.name});
}

int sql_add_desc_columns(const sql_table& t) {
    sql_start();
    if (put({"alter table ", t.name, " add ", "("})) return -1;
    for (auto& c : t.desc_cols)
        if (put({"desc$", c.name, " ", sql_type_text(c.type, c.size), " null", ","})) return -1;
    if (put_list_end()) return -1;
    return put({")"});
}

int sql_create_index(const sql_table& t, const sql_key& key, int k, const std::string& clause,
                     bool without_storage) {
    sql_start();
    if (put({"create ", key.unique ? "unique " : "", "index ", sql_index_name(t.name.c_str(), k),
             " on ", t.name, " ("}))
        return -1;
    for (auto& p : key.parts)
        if (put({part_column(p), ","})) return -1;
    if (put_list_end() || put({" )"})) return -1;
    if (!without_storage && !clause.empty()) return put({" ", clause});
    return 0;
}

void sql_key_bind(ora_bind_desc* binds, int capacity, int index, int16_t type, int16_t size,
                  unsigned char* key_values, int offset, int16_t* indicator) {
    if (index < 0 || index >= capacity) {
        msg_printf("Internal error - io_rdbms: key bind overflow");
        status_flush();
        tidy_up(-1);
    }
    binds[index].type = type;
    binds[index].size = size;
    binds[index].data = key_values + offset;
    binds[index].indicator = indicator;
}
