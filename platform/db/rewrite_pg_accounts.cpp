// The account, role and view statements of the system as PostgreSQL runs them:
// - "create user u identified by p" becomes "create role u login password 'p'", "alter user u
//   identified by p" "alter role u password 'p'", "drop user u" "drop role u"; the engine gives
//   the password's verifier (SCRAM-SHA-256, or md5 where the server keeps those) in place of p,
//   so that no statement (nor the server's log of it) holds the password;
// - "alter user u default|temporary tablespace ..." (with quotas) has no meaning: accounts use
//   the database's tablespace;
// - "create role r not identified" loses "not identified";
// - "create or replace view v as select * from t with read only" names t's columns (without
//   the row-id column) and selects them through a subquery, which PostgreSQL never updates
//   through the view; its names are quoted as in every other statement.
// Role grants ("grant r to u", "revoke r from u") and table grants run as they are. The
// callers have checked every name: none holds a quote.
#include "platform/db/rewrite.h"
#include "platform/db/sql_lex.h"

namespace {

// Significant tokens only.
std::vector<const sql_token*> words_of(const std::vector<sql_token>& t) {
    std::vector<const sql_token*> w;
    for (size_t i = sql_next(t, 0); i < t.size(); i = sql_next(t, i + 1)) w.push_back(&t[i]);
    return w;
}

bool word_is(const std::vector<const sql_token*>& w, size_t i, std::string_view s) {
    return i < w.size() && w[i]->is(s);
}

bool plain_word(const std::vector<const sql_token*>& w, size_t i) {
    return i < w.size() && (w[i]->kind == sql_tok::word || w[i]->kind == sql_tok::number);
}

}  // namespace

bool postgres_rewrite_account(
    std::string_view sql, db_prepared& p,
    const std::function<std::vector<std::string>(const std::string&)>& columns_of,
    const password_form_fn& password_form) {
    auto t = sql_tokens(sql);
    auto w = words_of(t);
    if (w.size() < 3) return false;
    bool user_stmt = (word_is(w, 0, "create") || word_is(w, 0, "alter") || word_is(w, 0, "drop")) &&
                     word_is(w, 1, "user");
    if (user_stmt) {
        const std::string& name = w[2]->text;
        if (word_is(w, 0, "drop") && w.size() == 3) {
            p.texts.push_back("drop role " + name);
            p.account = true;
            return true;
        }
        if (word_is(w, 3, "identified") && word_is(w, 4, "by") && plain_word(w, 5) && w.size() == 6) {
            std::string password = w[5]->text;
            if (password_form) {
                password = password_form(name, password);
                if (password.empty() || password.find('\'') != std::string::npos) {
                    p.texts.push_back("do $$ begin raise exception 'the password could not be encrypted'; end $$");
                    p.account = true;
                    return true;
                }
            }
            if (word_is(w, 0, "create"))
                p.texts.push_back("create role " + name + " login password '" + password + "'");
            else
                p.texts.push_back("alter role " + name + " password '" + password + "'");
            p.account = true;
            return true;
        }
        if (word_is(w, 0, "alter") &&
            (word_is(w, 3, "default") || word_is(w, 3, "temporary")) && word_is(w, 4, "tablespace")) {
            p.noop = true;
            p.account = true;
            return true;
        }
        return false;
    }
    if (word_is(w, 0, "create") && word_is(w, 1, "role") && w.size() == 5 &&
        word_is(w, 3, "not") && word_is(w, 4, "identified")) {
        p.account = true;
        p.texts.push_back("create role " + w[2]->text);
        return true;
    }
    if (word_is(w, 0, "create") && word_is(w, 1, "or") && word_is(w, 2, "replace") &&
        word_is(w, 3, "view")) {
        size_t as = sql_find(t, 0, "as");
        size_t from = sql_find(t, as, "from");
        size_t with = sql_find(t, from, "with");
        size_t end;
        std::string table = from < t.size() ? sql_table_at(t, sql_next(t, from + 1), &end) : "";
        size_t star = sql_next(t, sql_next(t, as + 1) + 1);
        if (table.empty() || with >= t.size() || star >= t.size() || t[star].text != "*") return false;
        std::string list;
        for (auto& c : columns_of(postgres_table(table)))
            if (c != "rowid") list += (list.empty() ? "" : ",") + postgres_column(c);
        if (list.empty()) return false;
        size_t view_at = sql_next(t, sql_find(t, 0, "view") + 1), view_end;
        std::string view = sql_table_at(t, view_at, &view_end);
        if (view.empty() || view_end > as) return false;
        std::string head = sql_join({t.begin(), t.begin() + view_at}) + postgres_table(view) +
                           sql_join({t.begin() + view_end, t.begin() + as});
        p.texts.push_back(head + "as select " + list + " from (select " + list + " from " +
                          postgres_table(table) + ") tbl_view");
        return true;
    }
    return false;
}
