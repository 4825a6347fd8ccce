// The system's statements as PostgreSQL runs them. Every change made for PostgreSQL is here:
// - placeholders ":n" become "$k" (k in order of first appearance);
// - table and column names are quoted, in lower case as PostgreSQL reads names that are not
//   quoted ("sales"."cust", "f_1"; rewrite_names.cpp finds them);
// - tables created here get a row-id column "rowid bigserial" as their primary key (ctid
//   changes on update), and a schema named in the table's name is created first; storage
//   clauses are dropped; varchar2 becomes varchar compared bytewise (collate "C"), number
//   numeric, and date timestamp (the session binds and reads dates as their text); a desc$
//   column of varchar2 or date holds its inverted bytes, which are no text and no date, as
//   bytea;
// - index names lose their schema (an index lives in its table's) and keep their case quoted;
// - "alter table t add (a, b)" becomes "alter table t add column a, add column b";
// - "rowid" in a select list shows as 18 digits; "alias.*" and "insert into t values" name the
//   table's columns without the row-id column;
// - table locks run inside a transaction of their own when none is open (the connection does
//   that); "for update nowait" and "lock table ... nowait" stay as they are; hints stay as
//   comments;
// - session statements (alter session, set transaction use rollback segment) are dropped;
// - account, role and view statements: rewrite_pg_accounts.cpp.
#include "platform/db/rewrite.h"
#include "platform/db/sql_lex.h"

#include <cctype>


// The column types of tokens [from, to); to moves with the tokens that a type takes up.
static void map_types(std::vector<sql_token>& t, size_t from, size_t& to) {
    for (size_t i = from; i < to && i < t.size(); ++i) {
        if (t[i].is("varchar2")) {
            size_t end = i + 1;  // after the type and its length
            size_t open = sql_next(t, i + 1);
            if (open < t.size() && t[open].text == "(") {
                size_t close = sql_close_paren(t, open);
                if (close < t.size()) end = close + 1;
            }
            std::string text;
            if (rewrite_inverted_column(t, i)) {
                text = "bytea";
            } else {
                // texts compare bytewise whatever the database's own collation
                std::vector<sql_token> length(t.begin() + i + 1, t.begin() + end);
                text = "varchar" + sql_join(length) + (end > i + 1 ? " collate \"C\"" : "");
            }
            sql_replace(t, i, end, text);
            to -= end - i - 1;
        }
        if (t[i].is("number")) t[i].text = "numeric";
        if (t[i].is("date")) t[i].text = rewrite_inverted_column(t, i) ? "bytea" : "timestamp";
    }
}

static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string postgres_column(const std::string& name) { return "\"" + lower(name) + "\""; }

std::string postgres_table(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return postgres_column(name);
    return postgres_column(name.substr(0, dot)) + "." + postgres_column(name.substr(dot + 1));
}

static std::vector<std::string> without_rowid(const std::vector<std::string>& cols, bool* had) {
    std::vector<std::string> r;
    *had = false;
    for (auto& c : cols) {
        if (c == "rowid")
            *had = true;
        else
            r.push_back(c);
    }
    return r;
}

db_prepared postgres_rewrite(
    std::string_view sql,
    const std::function<std::vector<std::string>(const std::string&)>& columns_of,
    const password_form_fn& password_form) {
    db_prepared p;
    rewrite_start s;
    if (!rewrite_begin(sql, p, s)) return p;
    auto& t = s.t;
    size_t f = s.first, w1 = s.second;
    if (s.starts("alter", "session") ||
        (s.starts("set", "transaction") && sql_find(t, w1, "rollback") < t.size())) {
        p.noop = true;
        return p;
    }
    if (postgres_rewrite_account(sql, p, columns_of, password_form)) return p;
    // a table lock, or a select that locks its rows
    p.lock = t[f].is("lock");
    if (t[f].is("select")) {
        size_t fr = sql_find(t, f, "for");
        size_t up = sql_next(t, fr + 1);
        p.lock = fr < t.size() && up < t.size() && t[up].is("update");
    }

    for (auto& x : t)
        if (x.kind == sql_tok::placeholder)
            for (size_t k = 0; k < p.params.size(); ++k)
                if (p.params[k] == x.text) x.text = "$" + std::to_string(k + 1);

    std::string first_table =
        rewrite_quote_names(t, rewrite_find_names(t), postgres_table, postgres_column);
    // the table as the catalogue reads it, which is also the key of its columns
    std::string table_key = first_table.empty() ? "" : postgres_table(first_table);
    if (s.create_table || s.alter_table || s.drop_table) p.changes_table = table_key;

    if (s.index_word < t.size()) {
        size_t n = sql_next(t, s.index_word + 1), e;
        std::string name = sql_table_at(t, n, &e);
        size_t dot = name.find('.');
        if (dot != std::string::npos) name = name.substr(dot + 1);
        sql_replace(t, n, e, "\"" + name + "\"");
        size_t open = sql_find(t, n, "(");
        size_t close = sql_close_paren(t, open);
        if (close < t.size()) t.erase(t.begin() + close + 1, t.end());
    }
    if (s.create_table) {
        size_t dot = first_table.find('.');
        if (dot != std::string::npos)
            p.texts.push_back("create schema if not exists " + postgres_column(first_table.substr(0, dot)));
        size_t open = sql_find(t, f, "(");
        size_t close = sql_close_paren(t, open);
        if (close < t.size()) {
            t.erase(t.begin() + close + 1, t.end());
            map_types(t, open, close);
            // the row id finds its row through an index; the index's name cannot be a table's
            std::string base = lower(first_table.substr(first_table.rfind('.') + 1)).substr(0, 57);
            sql_replace(t, close, close + 1,
                        ",rowid bigserial constraint \"" + base + ":rowid\" primary key)");
        }
    }
    if (s.alter_table) {
        size_t add = sql_find(t, f, "add");
        size_t open = sql_next(t, add + 1);
        if (add < t.size() && open < t.size() && t[open].text == "(") {
            size_t close = sql_close_paren(t, open);
            map_types(t, open, close);
            std::string text = sql_join({t.begin(), t.begin() + add});
            size_t b = open + 1;
            bool more = false;
            while (b < close) {
                size_t c = sql_find(t, b, ",");
                if (c > close) c = close;
                text += std::string(more ? ", " : "") + "add column " +
                        sql_join({t.begin() + b, t.begin() + c});
                more = true;
                b = c + 1;
            }
            p.texts.push_back(text);
            return p;
        }
    }
    if (p.query) {
        size_t from = sql_find(t, f, "from");
        for (size_t i = f + 1; i < from && i < t.size(); ++i) {
            if (t[i].is("rowid") && !(i > 0 && t[i - 1].text == "."))
                t[i].text = "lpad(rowid::text,18,'0')";
            // alias.* names the columns, leaving out the row-id column
            if (t[i].text == "*" && i >= 2 && t[i - 1].text == "." &&
                t[i - 2].kind == sql_tok::word && !first_table.empty()) {
                bool had;
                auto cols = without_rowid(columns_of(table_key), &had);
                if (had && !cols.empty()) {
                    std::string alias = t[i - 2].text, list;
                    for (size_t k = 0; k < cols.size(); ++k)
                        list += (k ? "," : "") + alias + "." + postgres_column(cols[k]);
                    sql_replace(t, i - 2, i + 1, list);
                    i -= 2;
                    from = sql_find(t, f, "from");
                }
            }
        }
    }
    if (t[f].is("insert") && !first_table.empty()) {
        size_t v = sql_find(t, f, "values");
        size_t before = v;
        while (before > 0 && t[before - 1].kind == sql_tok::space) --before;
        if (v < t.size() && before > 0 && t[before - 1].text != ")") {
            bool had;
            auto cols = without_rowid(columns_of(table_key), &had);
            if (had && !cols.empty()) {
                std::string list = " (";
                for (size_t k = 0; k < cols.size(); ++k) list += (k ? "," : "") + postgres_column(cols[k]);
                t.insert(t.begin() + before, sql_token{sql_tok::word, list + ")"});
            }
        }
    }
    p.texts.push_back(sql_join(t));
    return p;
}
