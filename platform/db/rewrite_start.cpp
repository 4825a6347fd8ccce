/*
 * Reads an SQL text into tokens and notes, from its first words and its semicolons, what kind of
 * statement it is. rewrite_begin makes the tokens first, since the words it keeps are indexes into
 * them; when there are only spaces and comments it stops early and marks a no-op.
 * rewrite_inverted_column works on a token list by itself.
 */
#include "platform/db/rewrite.h"

bool rewrite_begin(std::string_view sql, db_prepared& p, rewrite_start& s) {
    s.t = sql_tokens(sql);
    p.params = sql_placeholders(s.t);
    s.first = sql_next(s.t, 0);
    if (s.first >= s.t.size()) {
        p.noop = true;
        return false;
    }
    s.second = sql_next(s.t, s.first + 1);
    p.query = s.t[s.first].is("select") || s.t[s.first].is("with");
    s.create_table = s.starts("create", "table");
    s.alter_table = s.starts("alter", "table");
    s.drop_table = s.starts("drop", "table");
    // The token count stands for "no index word"; only create index and create unique index
    // replace it.
    s.index_word = s.t.size();
    if (s.t[s.first].is("create")) {
        bool unique = s.second_is("unique");
        size_t j = unique ? sql_next(s.t, s.second + 1) : s.second;
        if (j < s.t.size() && s.t[j].is("index")) {
            s.index_word = j;
            p.unique_index = unique;
        }
    }
    for (auto& x : s.t) p.nowait = p.nowait || x.is("nowait");
    // a statement after a semicolon: one call runs one statement, never some of a text
    for (size_t i = s.first; i < s.t.size(); i = sql_next(s.t, i + 1))
        if (s.t[i].kind == sql_tok::punct && s.t[i].text == ";") {
            // Closing semicolons are skipped, so "select 1;;" stays one statement, while "select
            // 1; select 2" sets several.
            size_t k = sql_next(s.t, i + 1);
            while (k < s.t.size() && s.t[k].kind == sql_tok::punct && s.t[k].text == ";") k = sql_next(s.t, k + 1);
            if (k < s.t.size()) p.several = true;
        }
    return true;
}

bool rewrite_inverted_column(const std::vector<sql_token>& t, size_t i) {
    while (i > 0 && (t[i - 1].kind == sql_tok::space || t[i - 1].kind == sql_tok::comment)) --i;
    if (i == 0) return false;
    std::string name = t[i - 1].text;
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '`') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    // Only the first five characters count, so a quoted "DESC$ab" matches too.
    return sql_token{sql_tok::word, name.substr(0, 5)}.is("desc$");
}
