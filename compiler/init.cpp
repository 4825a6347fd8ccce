/*
 * Starts the file layer, then passes the expression compiler its look-ups by position, so their
 * order counts.
 */
#include "compiler/init.h"

#include "compiler/control.h"
#include "compiler/fields.h"
#include "compiler/lookups.h"
#include "compiler/modes.h"
#include "files/init.h"
#include "frontend/expr_hooks.h"

void compiler_init() {
    files_init();
    expr_lookups_install({put_field_ref, find_field, find_mode, find_object, find_report, put_aggr, add_field});
}
