// Create table, split into a create and add-columns statements where one statement would
// pass the 4096-character limit.
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/sql_build.h"
#include "foundation/iserrno.h"

#include <cerrno>

std::vector<std::string> sql_create_table_texts(const sql_table& t, const std::string& clause) {
    std::vector<std::string> out;
    const int limit = clause.empty() ? 4096 : 4096 - static_cast<int>(clause.size() + 1);
    auto open = [&](bool first) {
        sql_start();
        return first ? sql_append("create ") || sql_append("table ") ||
                           sql_append(t.name.c_str()) || sql_append(" (")
                     : sql_append("alter table ") || sql_append(t.name.c_str()) ||
                           sql_append(" add ") || sql_append("(");
    };
    // closes the statement in the buffer: ")" and, on the create statement, the clause
    auto close = [&](bool first) {
        if (sql_append(")")) return -1;
        if (first && !clause.empty() && (sql_append(" ") || sql_append(clause.c_str())))
            return -1;
        out.push_back(sql_text());
        return 0;
    };
    bool first = true;
    if (open(true)) return {};
    int in_statement = 0;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const sql_column& c = t.columns[i];
        std::string text = (in_statement ? "," : "") + c.name + " " + sql_type_text(c.type, c.size);
        int mark = sql_length();
        if (sql_append(text.c_str())) return {};
        if (sql_length() >= limit && in_statement > 0) {
            sql_cut(mark);
            if (close(first) || open(false)) return {};
            first = false;
            in_statement = 0;
            --i;  // the column that did not fit starts the next statement
            continue;
        }
        ++in_statement;
    }
    if (close(first)) return {};
    return out;
}

int sql_create_table(int cursor, const sql_table& t, const std::string& clause) {
    auto texts = sql_create_table_texts(t, clause);
    if (texts.empty()) {
        iserrno = ENOMEM;
        return -1;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ora_run(cursor, texts[i].c_str(), nullptr, 0, nullptr, 0) == 0) continue;
        int err = iserrno;
        if (i > 0 && sql_drop_table(t) == 0) sql_execute(cursor);
        iserrno = err;
        return -1;
    }
    return 0;
}
