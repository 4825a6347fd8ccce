// The query runner's run settings and its command line.
#pragma once

#include <string>
#include <vector>

// Output modes.
enum : int {
    OUT_SPOOL = 0,      // spool the report (default)
    OUT_VIEW = 1,       // view it
    OUT_BARS = -1,      // rows to standard output as "|"-separated lines (-e)
    OUT_COMMAS = -2,    // rows to standard output as comma-separated lines, text quoted (-l)
};

struct run_settings {
    int output_mode = OUT_SPOOL;
    bool ask_view_spool = true;    // ask "View or Spool? " before the formatter starts
    bool offer_batch = true;       // submit to a batch queue when the lock file exists
    bool no_screen = false;        // draw nothing; the formatter gets -b
    bool no_final_wait = false;
    bool keep_work_files = false;  // -x
    bool show_plan = false;        // -d
    bool check_only = false;       // -c
    std::string html_file;         // -h / -H
    char html_letter = 0;          // which of the two letters was given
    std::string html_format_file;  // the name after "-f" that follows the HTML output file
    std::string query_name;        // -f name
    std::string query_file;        // the ".enq" path as given
    std::vector<std::string> parameters;  // after the query file
    std::string program = "tvxquery";     // the program's name from the first argument
    int run_result = 0;            // 0, or -1 once preprocessing or compiling failed
};

extern run_settings qrun;

// Reads the command line into the settings: 0, or -1 for an unknown option letter or a missing
// query file (the caller prints the usage and ends with -1).
int parse_query_options(int argc, char** argv, run_settings& rs);

// The three usage lines, each ending in a newline.
std::vector<std::string> query_usage_lines(const std::string& program);

// Whether the runner draws on the screen: output mode 0 or above, not no screen.
bool runner_has_screen(const run_settings& rs);
// Whether the status window and its texts are shown: output mode 0 or above and no HTML file.
bool runner_shows_status(const run_settings& rs);
