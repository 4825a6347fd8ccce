// The report writer's entries before it is installed: each ends the program, so that no report
// line is lost unseen.
#include "engine/report_ops.h"

#include "foundation/hooks.h"

namespace {

[[noreturn]] void none(const char* what) { fatal_msg("Internal error - no report writer for %s", what); }

}  // namespace

report_operations report_ops = {
    [](uint32_t, int, int, int) -> int { none("activate_report"); },
    [](uint32_t) { none("end_report"); },
    [](uint32_t, uint32_t) { none("report_layout"); },
    [](uint32_t, uint32_t) { none("print_section"); },
    [](uint32_t, uint32_t, int) { none("report_skip"); },
    [](uint32_t, uint32_t) { none("report_need"); },
    [](uint32_t, int, int, int) { none("report_page"); },
    [](uint32_t, uint32_t, int) { none("set_report"); },
};
