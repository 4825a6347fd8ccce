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
    for (auto& x : s.t) p.nowait = p.nowait || x.is("nowait");
    return true;
}
