// The report statements as the engine's interpreter calls them (reports named by their
// report_desc offset in the current table, 0 for the unnamed report).
#pragma once

#include <cstdint>

struct bi_report_info;

int activate_report(uint32_t report, int show_message, int error_branch, int is_report);
void report_layout(uint32_t report, uint32_t item);
void print_section(uint32_t report, uint32_t section);
void report_skip(uint32_t report, uint32_t count, int to_line);
void report_need(uint32_t report, uint32_t count);
void report_page(uint32_t report, int no_header, int no_footer, int soft);
void report_footer(uint32_t report, int no_footer, int soft);
void report_header(uint32_t report, int no_header, int soft);
void end_report(uint32_t report);
void set_report(uint32_t report, uint32_t chain, int attribute);
// The state the built-ins read from a level's report slot.
bool report_state(const void* slot, bi_report_info* info);
