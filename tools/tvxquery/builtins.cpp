// The built-in functions of the runner: a subset of the engine's codes, run by the engine's own
// routines (one body per built-in), so that a query and a program compute them alike.
#include "tools/tvxquery/builtins.h"

#include <cstring>

#include "engine/builtins.h"
#include "format/builtin_codes.h"
#include "foundation/hooks.h"

namespace {

// The functions a query may call, by the first spelling of their code (the aliases compile to
// the same codes). Window, file, directory, mail sending and database functions are not among them.
// The functions given a field itself (size_of, occurrence, smallest_increment, max_value,
// min_value, sum_array) read it through the executor's references (bi_given_field).
const char* const known_names[] = {
    "a_and", "abs", "add_month", "a_not", "a_or", "asc", "ascii_char", "batch", "concat",
    "currency_sign", "date2julian", "date_time", "date_from_date_time", "day", "day_name",
    "days_in_month", "diary", "dow", "format_pic", "fraction", "fstr", "get_env", "gid", "gmt",
    "hour", "idx", "integer", "julian2date", "julian", "leap_year", "left_justify", "login_id",
    "lower_case", "l_shift", "mail", "minute", "month", "month_name", "num", "pattern", "pid",
    "power_of", "justify", "r_shift", "security_level", "second", "sign_of", "square_root", "str",
    "str_concat", "string_length", "sub_string", "system_time", "time_zone", "time_from_date_time",
    "tod", "today", "tty", "uid", "upper_case", "user_group", "valid_num", "year", "zstr",
    "operating_system", "talvex_release", "node_name", "local_no", "local_yes", "talvex_user_flags",
    "sin", "cos", "tan", "size_of", "occurance", "smallest_increment", "max_value", "min_value",
    "sum_array",
};

}  // namespace

bool runner_knows_builtin(int code) {
    const bi_entry* e = bi_code(code);
    if (!e) return false;
    for (const char* name : known_names)
        if (std::strcmp(name, e->name) == 0) return true;
    return false;
}

void call_builtin(int code, int argc) {
    bi_fn f = runner_knows_builtin(code) ? bi_family(code) : nullptr;
    if (!f) fatal_error("Internal error - Function unknown (code = %d)", code);
    f(code, argc);
}

void builtin_texts_release() { tmp_reset(); }
