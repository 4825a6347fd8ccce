// The rewriting of the system's statements, one function per engine.
#pragma once

#include "platform/db/engine.h"
#include "platform/db/sql_lex.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What both engines read first of a statement: its tokens, the index of its first word and of
// the word after it (t.size() when absent), and the shapes both rewrite.
struct rewrite_start {
    std::vector<sql_token> t;
    size_t first = 0, second = 0;
    bool create_table = false, alter_table = false, drop_table = false;
    size_t index_word = 0;  // "create [unique] index": the word index (t.size() for other statements)
    bool second_is(std::string_view word) const { return second < t.size() && t[second].is(word); }
    // Whether the statement starts with the two words.
    bool starts(std::string_view a, std::string_view b) const { return t[first].is(a) && second_is(b); }
};

// Tokenises sql into s and fills what does not depend on the engine into p: the placeholders,
// whether it is a query, whether it asks not to wait and whether it makes a unique index. False
// for a statement without words, which p then marks as nothing to run.
bool rewrite_begin(std::string_view sql, db_prepared& p, rewrite_start& s);

// Where a statement names tables (the first token of each name) and columns (rewrite_names.cpp
// says which places count), as token indexes in order.
struct rewrite_names {
    std::vector<size_t> tables;
    std::vector<size_t> columns;
};
rewrite_names rewrite_find_names(const std::vector<sql_token>& t);
// Replaces each name found by its quoted form: table gets a name as written ("schema.table" or
// "table"), column a column word. The first table's name as written ("" when none).
std::string rewrite_quote_names(std::vector<sql_token>& t, const rewrite_names& n,
                                const std::function<std::string(const std::string&)>& table,
                                const std::function<std::string(const std::string&)>& column);

// True when the column defined just before token i (its type) is a desc$ column: its values are
// inverted bytes, valid in no character set and no date.
bool rewrite_inverted_column(const std::vector<sql_token>& t, size_t i);

db_prepared sqlite_rewrite(std::string_view sql);

// columns_of gives the columns of a table in their order (empty when it has none or does
// not exist); it is given the table's name quoted as PostgreSQL reads it (postgres_table).
// password_form gives what an account statement sends for a role's password (user,
// password): the engine's verifier of it, empty when it cannot be made (the statement then
// fails without sending anything of the password); without one the password goes as it is.
using password_form_fn = std::function<std::string(const std::string&, const std::string&)>;
db_prepared postgres_rewrite(std::string_view sql,
                             const std::function<std::vector<std::string>(const std::string&)>&
                                 columns_of,
                             const password_form_fn& password_form = {});

// A table name as written ("schema.table" or "table") quoted for PostgreSQL: "schema"."table",
// lower case as PostgreSQL folds names that are not quoted; a column name likewise.
std::string postgres_table(const std::string& name);
std::string postgres_column(const std::string& name);

// The account, role and view statements for PostgreSQL: true when sql is one (p then holds it).
bool postgres_rewrite_account(
    std::string_view sql, db_prepared& p,
    const std::function<std::vector<std::string>(const std::string&)>& columns_of,
    const password_form_fn& password_form = {});
