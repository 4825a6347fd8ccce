// The system's statements as SQLite runs them. Every change made for SQLite is here:
// - table names are quoted: "schema.table" is one identifier (one database file holds every
//   schema); index names become "ix:name" (indexes share the tables' name space); column names
//   are quoted with grave accents, which never turn into a text as a double-quoted name that
//   matches no column would (rewrite_names.cpp finds the names);
// - storage clauses after create table and create index are dropped; "date" columns are text
//   (the session binds and reads dates as "YYYY-MM-DD HH:MM:SS"), a desc$ one holds its
//   inverted 7 bytes as a blob; "alter table t add (a, b)" becomes one add column statement
//   per column;
// - "rowid" in a select list shows as 18 digits: an item that is "rowid" alone stays the plain
//   integer, marked for the engine to print as it fetches (printing in SQL costs a scan about
//   a third of its time); any other use is printed by printf('%018d',rowid);
// - a scan of one table in a key's order with its row id runs as the table joined to itself by
//   row id, the index's side outside, so that the row id comes from the row found
//   (scan_through_key);
// - table locks and "for update" take the database's write lock by a write that changes
//   nothing ("delete from t where 0"), "nowait" answering busy at once;
// - session statements (alter session, set transaction) have no meaning and are dropped.
#include "platform/db/rewrite.h"
#include "platform/db/sql_lex.h"

#include <algorithm>

static std::string quoted(const std::string& name) { return "\"" + name + "\""; }

static std::string sqlite_name(const std::string& name) { return quoted(name); }

static std::string sqlite_column(const std::string& name) { return "`" + name + "`"; }

// True when the select at f may order, group or compare its columns as their values: a compound
// select, or an order or group by a column's position. An integer row id would sort and compare
// apart from its printed text there (negative ids, ids of 19 digits), so it stays printed.
static bool position_terms(const std::vector<sql_token>& t, size_t f) {
    for (const char* w : {"union", "intersect", "except"})
        if (sql_find(t, f, w) < t.size()) return true;
    for (const char* w : {"order", "group"}) {
        size_t k = sql_find(t, f, w);
        if (k >= t.size()) continue;
        size_t prev = k;
        for (size_t i = sql_next(t, k + 1); i < t.size(); i = sql_next(t, i + 1)) {
            if (t[i].kind == sql_tok::number && (t[prev].is("by") || t[prev].text == ","))
                return true;
            prev = i;
        }
    }
    return false;
}

// A scan of one table in a key's order with its row id, as the relational driver reads a key:
// "select items from T tbl_alias [where c op :n and ...] order by c [desc], ..." (every c a
// column, the items columns, "rowid" or "tbl_alias.*"). SQLite reads the row id of such a scan
// from the index entry twice: once to find the row, once more for the row id column. Joined to
// itself by row id, with the index's side outside ("cross join" keeps it there), the index's
// entries drive the scan in the same order and the row id comes from the row found, at about
// an eighth less of SQLite's work a row. Left alone: a select whose columns are all the order's
// (its index covers them and gives the row id once), one without the row id, and any other
// shape.
static void scan_through_key(std::vector<sql_token>& t, size_t f) {
    std::vector<size_t> s;
    for (size_t i = sql_next(t, f); i < t.size(); i = sql_next(t, i + 1)) s.push_back(i);
    auto tok = [&](size_t k) -> const sql_token* { return k < s.size() ? &t[s[k]] : nullptr; };
    auto column = [&](size_t k) {
        const sql_token* x = tok(k);
        return x && x->kind == sql_tok::quoted && !x->text.empty() && x->text[0] == '`';
    };
    auto punct = [&](size_t k, const char* p) {
        const sql_token* x = tok(k);
        return x && x->kind == sql_tok::punct && x->text == p;
    };
    auto word = [&](size_t k, const char* w) { return tok(k) && tok(k)->is(w); };
    std::vector<size_t> items, keys;  // the columns of the select list, of the condition and order
    std::vector<std::string> ordered;
    size_t rowid = 0, k = 1;
    bool all = false;
    for (;; ++k) {
        if (column(k)) {
            items.push_back(s[k]);
        } else if (word(k, "rowid") && !rowid) {
            rowid = s[k];
        } else if (word(k, "tbl_alias") && punct(k + 1, ".") && punct(k + 2, "*") && !all) {
            all = true;
            k += 2;
        } else {
            return;
        }
        if (!punct(k + 1, ",")) break;
        ++k;
    }
    ++k;
    if (!rowid || !word(k, "from") || !tok(k + 1) || tok(k + 1)->kind != sql_tok::quoted ||
        !word(k + 2, "tbl_alias"))
        return;
    size_t table = s[k + 1], alias = s[k + 2], where = 0;
    k += 3;
    if (word(k, "where")) {
        where = s[k];
        for (++k;; k += 2) {
            if (!column(k)) return;
            keys.push_back(s[k]);
            size_t op = k + 1;
            while (punct(op, "<") || punct(op, ">") || punct(op, "=")) ++op;
            if (op == k + 1 || op > k + 3 || !tok(op) || tok(op)->kind != sql_tok::placeholder)
                return;
            k = op;
            if (!word(k + 1, "and")) break;
        }
        ++k;
    }
    if (!word(k, "order") || !word(k + 1, "by")) return;
    size_t order = s[k];
    for (k += 2;; ++k) {
        if (!column(k)) return;
        keys.push_back(s[k]);
        ordered.push_back(t[s[k]].text);
        if (word(k + 1, "asc") || word(k + 1, "desc")) ++k;
        if (!punct(k + 1, ",")) break;
        ++k;
    }
    if (k + 1 != s.size()) return;
    bool covered = !all;
    for (size_t i : items)
        covered = covered && std::find(ordered.begin(), ordered.end(), t[i].text) != ordered.end();
    if (covered) return;
    for (size_t i : items) t[i].text = "tbl_alias." + t[i].text;
    for (size_t i : keys) t[i].text = "tbl_key." + t[i].text;
    t[rowid].text = "tbl_alias.rowid";
    t[alias].text = "tbl_key cross join " + t[table].text + " tbl_alias";
    const std::string same_row = "tbl_alias.rowid=tbl_key.rowid";
    if (where) t[where].text = "where " + same_row + " and";
    else t[order].text = "where " + same_row + " order";
}

// The type of each date column: text, or a blob for a desc$ column's inverted bytes.
static void date_columns(std::vector<sql_token>& t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].is("date")) t[i].text = rewrite_inverted_column(t, i) ? "blob" : "text";
}

db_prepared sqlite_rewrite(std::string_view sql) {
    db_prepared p;
    rewrite_start s;
    if (!rewrite_begin(sql, p, s)) return p;
    auto& t = s.t;
    size_t f = s.first, w1 = s.second;
    if (s.starts("alter", "session") || s.starts("set", "transaction")) {
        p.noop = true;
        return p;
    }

    if (t[f].is("lock")) {
        std::string table = sql_table_at(t, sql_next(t, w1 + 1), nullptr);
        p.lock = true;
        p.texts.push_back("delete from " + sqlite_name(table) + " where 0");
        return p;
    }

    // The index's name, before the names change.
    bool create_index = s.index_word < t.size();
    if (create_index) {
        size_t n = sql_next(t, s.index_word + 1), e;
        std::string name = sql_table_at(t, n, &e);
        sql_replace(t, n, e, quoted("ix:" + name));
    }
    std::string first_table = rewrite_quote_names(t, rewrite_find_names(t), sqlite_name, sqlite_column);
    if (s.create_table || s.alter_table || s.drop_table) p.changes_table = first_table;

    if (s.create_table || create_index) {
        size_t open = sql_find(t, f, "(");
        size_t close = sql_close_paren(t, open);
        if (close < t.size()) t.erase(t.begin() + close + 1, t.end());
        date_columns(t);
        p.texts.push_back(sql_join(t));
        return p;
    }
    if (s.alter_table) {
        size_t add = sql_find(t, f, "add");
        size_t open = sql_next(t, add + 1);
        if (add < t.size() && open < t.size() && t[open].text == "(") {
            size_t close = sql_close_paren(t, open);
            std::vector<sql_token> head(t.begin(), t.begin() + add);
            std::string prefix = sql_join(head) + "add column ";
            size_t b = open + 1;
            while (b < close) {
                size_t c = sql_find(t, b, ",");
                if (c > close) c = close;
                std::vector<sql_token> col(t.begin() + b, t.begin() + c);
                date_columns(col);
                p.texts.push_back(prefix + sql_join(col));
                b = c + 1;
            }
            return p;
        }
    }
    if (p.query) {
        size_t from = sql_find(t, f, "from");
        if (from > t.size()) from = t.size();
        bool plain = t[f].is("select") && !position_terms(t, f);
        size_t column = 0;
        for (size_t b = f + 1; b < from; ++column) {
            size_t c = sql_find(t, b, ",");
            if (c > from) c = from;
            size_t r = sql_next(t, b);
            if (plain && r < c && t[r].is("rowid") && sql_next(t, r + 1) >= c) {
                p.rowid_columns.resize(column + 1);
                p.rowid_columns[column] = true;
            } else {
                for (size_t i = b; i < c; ++i)
                    if (t[i].is("rowid") && !(i > 0 && t[i - 1].text == "."))
                        t[i].text = "printf('%018d',rowid)";
            }
            b = c + 1;
        }
        size_t fr = sql_find(t, f, "for");
        size_t up = sql_next(t, fr + 1);
        if (fr < t.size() && up < t.size() && t[up].is("update")) {
            t.erase(t.begin() + fr, t.end());
            p.lock = true;
            p.texts.push_back("delete from " + sqlite_name(first_table) + " where 0");
        }
        if (plain && !p.lock) scan_through_key(t, f);
    }
    p.texts.push_back(sql_join(t));
    return p;
}
