// The viewer's one run state: what its command line and the report's header say about the run,
// its work folder and work file names, and the services it reaches above itself (message boxes,
// printers, the print start) through one table of functions that the program installs.
#pragma once

#include "viewer/common/strbuf.h"
#include "viewer/program/print_setting.h"
#include "viewer/program/zoom.h"

#include <memory>

#include <string>

// What the command line and the report's header say about this run.
struct run_settings {
    std::string viewer_folder, viewer_path, report_folder, report_name, report_base;
    std::string xml_path, xsl_path, report_title;
    int page_count = 0;
    int report_complete = 0;
    int print_job = 0;
    std::string channel_name;
    int real_width = 0, real_length = 0;
    int engine_mode = 0;
    int delete_xml_after_print = 1;
    strbuf report_head{"string1"}, report_info_text{"string1"};
    // first page, last page, total pages, copies, spool flag
    struct { int first = 0, last = 0, total = 0, copies = 0, spool = 0; } print_range;
};

// A printer's measures in device units.
struct printer_metrics {
    int physical_width = 0, physical_height = 0;
    int offset_x = 0, offset_y = 0;
    int x_resolution = 0;  // the print quality taken as dots per inch; negative = a symbolic setting
    int y_resolution = 0;
};

// What the viewer reaches above this layer; the program (or a test) installs them.
struct viewer_hooks {
    // A message box: its answer. Unset: the text goes to standard error, answer 0.
    int (*message_box)(const std::string& text, const std::string& caption, int type) = nullptr;
    // The stored print settings of a report title: 0 loaded, -1 none.
    int (*load_print_setting)(const std::string& title, print_setting& s) = nullptr;
    // Reads a printer's measures: 0, or -1 when no printer has that name.
    int (*read_printer_metrics)(const std::string& printer, printer_metrics& m) = nullptr;
    // The printer on a port name ("" when the name is no port).
    std::string (*resolve_printer_name)(const std::string& name) = nullptr;
    // The print job's information file handed to the printer control.
    void (*set_info_file)(const std::string& path) = nullptr;
    // Starts a print command line, through the print queue when queue is set: 0, or -1.
    int (*start_print)(const std::string& cmdline, bool queue, std::string& error) = nullptr;
    // The text of the main window's page box ("" when there is no window).
    std::string (*page_box_text)() = nullptr;
    // Writes the page number into the page box and makes the main window show the html file.
    void (*show_page)(int page, const std::string& html) = nullptr;
};
extern viewer_hooks viewer_hooks_installed;

struct viewer_state {
    int spool_log_started = 0;
    std::string page_html, report_stem, page_xml, xsl_copy, print_html;
    int request_state = 0;
    std::string save_as_target;
    int waiting_for_pages = 0;
    std::string wait_page, excel_template_key;
    std::string run_id;
    std::string work_folder;
    print_setting print_settings;
    run_settings run;
    std::string last_printer;
    int stylesheet_width = -1;
    int report_kind = -1;
    std::string channel_key;
    std::string print_font_family, print_font_size, print_line_height;
    int print_file_counter = 0;
    int print_fonts_loaded = 0;
    int inch_units = 0;  // 1 when the user's locale measures in inches
    strbuf page_index{"string2"};  // byte offsets of the page starts in the report file
    zoom_sheet zoom;
    int zoom_loaded = 0;  // the saved zoom of the report's width has been read
    std::shared_ptr<class page_search> search;
    viewer_state();
};

// 1 when the user's locale (LC_ALL, LC_MEASUREMENT, LANG) measures in inches, else 0.
int locale_inch_units();

// The run state of this process.
extern viewer_state the_view;

// A six-character name that keeps this run's work files apart from other runs.
std::string make_run_id();

// Reads the command line into the run settings and names the work files. The extra print
// stylesheet made for a print run is given back in print_xsl; error text empty on success.
void set_up_run(const std::string& args, std::string& print_xsl, std::string& error);

// True for a command line that ends in ".tqr" and a closing double quote (either case).
bool is_packed_report_start(const std::string& cmdline);

// How a print job's html is printed: the page option used for a print file of `size` bytes.
// `local_port_ok` tells whether the private printer on a local port could be made (option 2).
int print_page_option(int option, long long size, bool local_port_ok);

// The start of a run up to its page creation: a packed report is unpacked into the work
// folder and its report read instead; the command line is read and the work files named. An
// error is shown through the viewer's message routine (the spool error file in a spool run)
// and false returned.
bool start_run(const std::string& args, std::string& print_xsl);
