// What the engine core calls of the report writer (REPORT, PRINT, REPORT SECTION, SKIP, NEED,
// PAGE, REPORT FINISHED and SET ... ON a report). The report writer sits above the engine and
// installs these at start-up; until it has, each entry ends the program with an internal error.
// Reports are named by the offset of their report_desc in the current table (0: the unnamed one).
#pragma once

#include <cstdint>

struct report_operations {
    // REPORT: activates the report and opens its output. 0, or -1 with errno set (only when the
    // statement has an error branch; otherwise a failure ends the program).
    int (*activate_report)(uint32_t report, int show_message, int error_branch, int is_report);
    // REPORT FINISHED, and every report of a table that is unloaded.
    void (*end_report)(uint32_t report);
    // PRINT: one item record.
    void (*report_layout)(uint32_t report, uint32_t item);
    // REPORT SECTION (section record, or 0 for REPORT SECTION FINISHED).
    void (*print_section)(uint32_t report, uint32_t section);
    // SKIP n (count operand) or SKIP TO n.
    void (*report_skip)(uint32_t report, uint32_t count, int to_line);
    // NEED n (count operand).
    void (*report_need)(uint32_t report, uint32_t count);
    // PAGE; soft for the automatic page end.
    void (*report_page)(uint32_t report, int no_header, int no_footer, int soft);
    // SET DEFAULT FONT/PITCH/POINT, PAGE-NUMBER, DRILL-DOWN-LEVEL ... ON report: the value chain
    // and the attribute (SETREP_*).
    void (*set_report)(uint32_t report, uint32_t chain, int attribute);
};

// The entries in force. The report writer sets them all.
extern report_operations report_ops;
