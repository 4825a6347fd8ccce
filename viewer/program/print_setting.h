// The viewer's print settings record: the printer, the page layout handed to the browser
// (footer, header, margins), the print stylesheet's font, the page scaling, how the job is split
// and routed, and the current job's page range and copies. The setters keep each rule and bound
// each text to its stored width. The layout persists per user in default keys chosen by report
// title, printer name or report width; four job-routing values live in the settings key itself.
#pragma once

#include <string>

struct print_setting {
    std::string printer;                   // at most 511 characters; may be "DEFAULTPRINTER"
    std::string footer, header;            // at most 79 characters each
    std::string top, bottom, left, right;  // margins in the current unit, at most 79 characters
    int orientation = 1;                   // 1 portrait, 2 landscape
    std::string font_name, font_size, line_height;
    int unit = 0;    // 1 inches, 0 millimetres
    int colour = 0;  // 1 colour printing allowed
    int page_fit = 2;     // 0 none, 1 fit to paper, 2 shrink large report
    int page_option = 0;  // 0 direct, 1 split report, 2 through a local port
    int pages_per_job = 20;
    int monitor = 0;
    int report_queue = 1;
    std::string busy;  // "ON" while a job is being handed over; at most 511 characters
    int first_page = 0, last_page = 0, copies = 1;
};

// Every field to its starting value; inch_units chooses the margins and the unit.
void print_setting_init(print_setting& s, int inch_units);
// The layout fields only (footer, header, margins, orientation, font, unit, colour, scaling).
void print_setting_reset(print_setting& s, int inch_units);

void print_setting_set_printer(print_setting& s, const char* name);
void print_setting_set_footer(print_setting& s, const std::string& text);
void print_setting_set_header(print_setting& s, const std::string& text);
void print_setting_set_font_name(print_setting& s, const std::string& text);
void print_setting_set_font_size(print_setting& s, const std::string& text);
void print_setting_set_line_height(print_setting& s, const std::string& text);
void print_setting_set_margin_top(print_setting& s, const std::string& text);
void print_setting_set_margin_bottom(print_setting& s, const std::string& text);
void print_setting_set_margin_left(print_setting& s, const std::string& text);
void print_setting_set_margin_right(print_setting& s, const std::string& text);
void print_setting_set_orientation(print_setting& s, int v);
void print_setting_set_unit(print_setting& s, int v);
void print_setting_set_color(print_setting& s, int v);
void print_setting_set_fit_page(print_setting& s, int v);
void print_setting_set_page_option(print_setting& s, int v);
void print_setting_set_pages_per_job(print_setting& s, int v);
void print_setting_set_from_page(print_setting& s, int v);
void print_setting_set_to_page(print_setting& s, int v);
void print_setting_set_copies(print_setting& s, int v);
void print_setting_set_monitor_flag(print_setting& s, int v);
void print_setting_set_queue_flag(print_setting& s, int v);
void print_setting_set_busy(print_setting& s, const char* text);

extern const char* const print_setting_key;  // "Software\TALVEX\LEAFSCOPEINIT\PRINTERSETTING"

// The printer's name as a key name: every backslash becomes a blank.
std::string printer_key_name(const std::string& printer);

// 0 when the key exists (each value found applied), -1 for an empty path or a missing key.
int read_print_setting_key(const std::string& key, print_setting& s);
// Writes the thirteen layout values: the result of the last write; nothing for an empty path.
int write_print_setting_key(const std::string& key, const print_setting& s);
// The routing values, then the first default key that reads (report, printer, width): 1, 2, 3,
// or -1. key_out receives the last key path tried ("" when none was tried).
int load_print_setting(const std::string& report, const std::string& printer, int width, print_setting& s,
                       std::string& key_out);
// The page option and pages per job, then the layout under one default key.
void save_print_setting(const std::string& report, const std::string& printer, int width, const print_setting& s);

int get_page_option();
void set_page_option(int v);
int get_pages_per_job();
void set_pages_per_job(int v);
int get_monitor_flag();
void set_monitor_flag(int v);
int get_report_queue_flag();
void set_report_queue_flag(int v);

// The browser page setup kept aside while another print holds the print mutex.
struct preview_page_setup {
    std::string footer, header, top, bottom, left, right;
};
void save_preview_page_setup(const preview_page_setup& p);
// Puts a kept page setup into the browser's existing page setup key and deletes the kept one.
void restore_preview_page_setup();
