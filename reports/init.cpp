/*
 * Connects the report writer to the engine by filling the report_ops table and bi_report_state, so
 * reports_init has to run before the engine can reach these functions through them.
 */
#include "reports/init.h"
#include "reports/rpt_ctx.h"

#include "engine/builtins.h"
#include "engine/report_ops.h"
#include "reports/statements.h"

void reports_init() {
    report_ops.activate_report = activate_report;
    report_ops.end_report = end_report;
    report_ops.report_layout = report_layout;
    report_ops.print_section = print_section;
    report_ops.report_skip = report_skip;
    report_ops.report_need = report_need;
    report_ops.report_page = report_page;
    report_ops.set_report = set_report;
    bi_report_state = report_state;
}

const char* reports_last_spool() { return last_spool_name; }
