// The rewriting of the system's statements, one function per engine.
#pragma once

#include "platform/db/engine.h"
#include "platform/db/sql_lex.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What both engines read first of a statement: its tokens, the index of its first word and of
// the word after it (t.size() when absent).
struct rewrite_start {
    std::vector<sql_token> t;
    size_t first = 0, second = 0;
    bool second_is(std::string_view word) const { return second < t.size() && t[second].is(word); }
};

// Tokenises sql into s and fills what does not depend on the engine into p: the placeholders,
// whether it is a query and whether it asks not to wait. False for a statement without words,
// which p then marks as nothing to run.
bool rewrite_begin(std::string_view sql, db_prepared& p, rewrite_start& s);

db_prepared sqlite_rewrite(std::string_view sql);

// columns_of gives the columns of a table in their order (empty when it has none or does
// not exist).
db_prepared postgres_rewrite(std::string_view sql,
                             const std::function<std::vector<std::string>(const std::string&)>&
                                 columns_of);

// The account, role and view statements for PostgreSQL: true when sql is one (p then holds it).
bool postgres_rewrite_account(
    std::string_view sql, db_prepared& p,
    const std::function<std::vector<std::string>(const std::string&)>& columns_of);
