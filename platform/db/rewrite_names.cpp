// Where a statement names its tables and columns, so that each engine can quote them: a name
// quoted is never read as a keyword, may hold '#' and '$', and cannot be anything but a name.
// The places are those where the system's statements put names; a raw statement gets its names
// quoted in the same places:
// - tables: after from, into, update, table, join, a from list's ',', on of create index, and
//   on of a grant or revoke;
// - columns: a select-list item that is a name alone (or alias.name); in select, insert,
//   update and delete statements a name compared or assigned (name=, name<, ...); the items of
//   an order by or group by list; the first word of each column of create table and alter
//   table add; the parts of create index; the column list of insert.
// Words that stand for values (rowid, null, sysdate, user, ...) are never taken for names.
#include "platform/db/rewrite.h"
#include "platform/db/sql_lex.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

bool any_of_words(const sql_token& x, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (x.is(w)) return true;
    return false;
}

// Words that stand for values (or end a case expression) where a column could stand too.
bool value_word(const sql_token& x) {
    return any_of_words(x, {"rowid", "rownum", "null", "true", "false", "sysdate", "systimestamp",
                            "user", "uid", "level", "current_date", "current_time",
                            "current_timestamp", "localtime", "localtimestamp", "current_user",
                            "session_user", "default", "end"});
}

bool comparison(const sql_token& x) {
    return x.kind == sql_tok::punct &&
           (x.text == "=" || x.text == "<" || x.text == ">" || x.text == "!" || x.text == "^");
}

// The significant tokens of t (neither space nor comment), as indexes.
std::vector<size_t> significant(const std::vector<sql_token>& t) {
    std::vector<size_t> s;
    for (size_t i = sql_next(t, 0); i < t.size(); i = sql_next(t, i + 1)) s.push_back(i);
    return s;
}

struct finder {
    const std::vector<sql_token>& t;
    std::vector<size_t> s;  // significant tokens
    rewrite_names out;

    explicit finder(const std::vector<sql_token>& tokens) : t(tokens), s(significant(tokens)) {}

    const sql_token& at(size_t k) const { return t[s[k]]; }
    bool word(size_t k) const { return k < s.size() && at(k).kind == sql_tok::word; }
    bool punct(size_t k, const char* p) const {
        return k < s.size() && at(k).kind == sql_tok::punct && at(k).text == p;
    }
    // A column where a value could stand too; in a list of columns (any_word) every word is one.
    void column(size_t k, bool any_word = false) {
        if (word(k) && (any_word || !value_word(at(k)))) out.columns.push_back(s[k]);
    }

    // A list item [from, to) that is a name, alias.name, or (with trailing words) a name
    // followed by asc or desc: its name.
    void item(size_t from, size_t to, bool ordering, bool any_word = false) {
        if (ordering && to > from + 1 && word(to - 1) && any_of_words(at(to - 1), {"asc", "desc"}))
            --to;
        if (to == from + 1) column(from, any_word);
        else if (to == from + 3 && word(from) && punct(from + 1, ".")) column(from + 2, any_word);
    }

    // Items separated by ',' at depth 0 from k, up to a ')' closing an outer parenthesis, the
    // end, or (at depth 0) a word that stop accepts. Index after the list.
    template <class Stop>
    size_t list(size_t k, bool ordering, Stop stop) {
        int depth = 0;
        size_t b = k;
        for (; k < s.size(); ++k) {
            if (punct(k, "(")) ++depth;
            if (punct(k, ")") && --depth < 0) break;
            if (depth > 0) continue;
            if (word(k) && stop(at(k))) break;
            if (punct(k, ",")) {
                item(b, k, ordering);
                b = k + 1;
            }
        }
        item(b, k, ordering);
        return k;
    }

    // The items of a parenthesised list at k, each taken by first (its first word) or as an item.
    void paren_list(size_t k, bool definitions) {
        if (!punct(k, "(")) return;
        int depth = 0;
        size_t b = k + 1;
        for (size_t j = k; j < s.size(); ++j) {
            if (punct(j, "(")) ++depth;
            bool end = punct(j, ")") && --depth == 0;
            if ((depth == 1 && punct(j, ",")) || end) {
                if (definitions) {
                    if (j > b && word(b) &&
                        !any_of_words(at(b), {"constraint", "primary", "unique", "check",
                                              "foreign", "key", "like"}))
                        column(b, true);
                } else {
                    item(b, j, true, true);
                }
                b = j + 1;
            }
            if (end) return;
        }
    }

    // The index in s of token index i.
    size_t sig(size_t i) const {
        return static_cast<size_t>(std::lower_bound(s.begin(), s.end(), i) - s.begin());
    }

    void find() {
        if (s.empty()) return;
        const sql_token& first = at(0);
        bool dml = any_of_words(first, {"select", "insert", "update", "delete", "with"});
        if (any_of_words(first, {"grant", "revoke"})) {  // its from and to name accounts
            for (size_t k = 1; k < s.size(); ++k)
                if (at(k).is("on") && word(k + 1)) out.tables.push_back(s[k + 1]);
            return;
        }
        out.tables = sql_table_positions(t);
        // create table t (...), alter table t add (...), alter table t add [column] c ...,
        // create [unique] index i on t (...), insert into t (...)
        if (first.is("create") || first.is("alter") || first.is("insert")) {
            size_t k = 1;
            if (first.is("create") && k < s.size() && at(k).is("unique")) ++k;
            bool index = first.is("create") && k < s.size() && at(k).is("index");
            bool table = k < s.size() && at(k).is(first.is("insert") ? "into" : "table");
            if ((index || table) && !out.tables.empty()) {
                size_t e;
                sql_table_at(t, out.tables[0], &e);
                size_t after = sig(e);
                if (index) paren_list(after, false);
                else if (first.is("create")) paren_list(after, true);
                else if (first.is("insert")) paren_list(after, false);
                else if (word(after) && at(after).is("add")) {
                    if (punct(after + 1, "(")) paren_list(after + 1, true);
                    else column(word(after + 1) && at(after + 1).is("column") ? after + 2 : after + 1, true);
                }
            }
        }
        for (size_t k = 0; k < s.size(); ++k) {
            const sql_token& x = at(k);
            // A select after the column list of an insert (insert into t (...) select ...)
            // begins a select list too.
            bool after_insert_list = first.is("insert") && k > 0 && punct(k - 1, ")");
            if (x.is("select") && (k == 0 || punct(k - 1, "(") || after_insert_list ||
                                   any_of_words(at(k - 1), {"union", "all", "intersect", "except",
                                                            "minus", "as"}))) {
                size_t b = k + 1;
                while (word(b) && any_of_words(at(b), {"distinct", "all", "unique"})) ++b;
                list(b, false, [](const sql_token& w) { return w.is("from"); });
            } else if ((x.is("order") || x.is("group")) && word(k + 1) && at(k + 1).is("by")) {
                list(k + 2, true, [](const sql_token& w) {
                    return any_of_words(w, {"having", "limit", "offset", "union", "intersect",
                                            "except", "minus", "for", "order", "fetch", "nulls"});
                });
            } else if (dml && x.kind == sql_tok::word && k + 1 < s.size() && comparison(at(k + 1)) &&
                       !(k > 0 && punct(k - 1, "::"))) {
                column(k);
            }
        }
        std::sort(out.columns.begin(), out.columns.end());
        out.columns.erase(std::unique(out.columns.begin(), out.columns.end()), out.columns.end());
        std::sort(out.tables.begin(), out.tables.end());
        out.tables.erase(std::unique(out.tables.begin(), out.tables.end()), out.tables.end());
    }
};

}  // namespace

rewrite_names rewrite_find_names(const std::vector<sql_token>& t) {
    finder f(t);
    f.find();
    return f.out;
}

std::string rewrite_quote_names(std::vector<sql_token>& t, const rewrite_names& n,
                                const std::function<std::string(const std::string&)>& table,
                                const std::function<std::string(const std::string&)>& column) {
    // from the end, so that the indexes before each replacement stay valid
    std::vector<std::pair<size_t, bool>> at;
    for (size_t i : n.tables) at.push_back({i, true});
    for (size_t i : n.columns) at.push_back({i, false});
    std::sort(at.begin(), at.end());
    std::string first_table;
    for (size_t k = at.size(); k-- > 0;) {
        size_t i = at[k].first;
        if (at[k].second) {
            size_t e;
            std::string name = sql_table_at(t, i, &e);
            if (name.empty()) continue;
            first_table = name;
            sql_replace(t, i, e, table(name));
        } else {
            t[i].text = column(t[i].text);
        }
        t[i].kind = sql_tok::quoted;
    }
    return first_table;
}
