// The rewriting of the system's statements, one function per engine.
#pragma once

#include "platform/db/engine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
