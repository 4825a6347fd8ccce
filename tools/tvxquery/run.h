// The query runner's run control: start-up, preprocessing, the work files and their removal at
// the end, the texts of confirmation and statistics, and the main routine.
#pragma once

#include <string>

#include "files/extract_file.h"
#include "tools/tvxquery/model.h"
#include "tools/tvxquery/options.h"

struct scr_window;

// The work files and state of one run.
struct run_state {
    std::string found_file;     // the query file found along TVXPATH
    std::string preproc_file;   // the preprocessed copy ("" before it is named)
    std::string listing;        // the error listing (query name with ".err")
    std::string extract_name;   // the extraction file ("" before it is created)
    std::string spool_name;     // a numbered spool file made but not yet handed to the formatter
    extract_writer extract;
    query_header* program = nullptr;  // the main query, once compiled
    scr_window* status_window = nullptr;
    bool batch_submitted = false;
    bool tidying = false;
};
extern run_state qstate;

// The main routine of tvxquery.
int sql_main(int argc, char** argv);

// Shows a message: on standard error when rows go to standard output, else as a message of the
// screen (the batch output in batch forms).
void runner_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Start-up step 3: with the batch-queue offer on, it stays on only when "batch/LOCK_A" exists
// under the install root.
void settle_batch_offer(run_settings& rs);

// The error listing's name: the query name (or else the query file's name) with its extension
// replaced by ".err".
std::string listing_name(const run_settings& rs);

// Preprocessing: finds the query file, names the copy and the listing and runs bin/tvxmacro on
// it. 0, or -1 (run result -1) with the message shown; a query file that cannot be found ends
// the run with -1.
int preprocess_enq(run_settings& rs, run_state& st);

// A unique work file "<temp>/<prefix>XXXXXX" made with mkstemp (mode 0600); its descriptor, or
// -1 with errno.
int make_work_file(const char* prefix, std::string& name);

// Whether a file given with -f may be removed at the end: only a file inside the temporary
// directory is a work file.
bool query_file_is_work_file(const std::string& path);

// The confirmation text before a query that changes data ("WARNING: this will ... object x.").
std::string data_change_warning(const query_header* h);
// Shows the warning and asks "Do you wish to continue? " (No by default): true for Yes.
bool confirm_data_change(const query_header* h);
// Whether the user's security level allows the query (inserting, updating and deleting need 9).
bool security_allows(const query_header* h, int level);
// The statistics line after the run.
std::string statistics_line(long records, long tested, const query_header* h);

// The output columns of the main query as the extraction file lays them out (the leading run of
// the select list marked for output). Assigns each column's output offset and the header's
// output record length when they fit; XF_OK or the problem.
int extraction_layout(query_header* h, extract_layout& layout, int max_record_length);
// The compile-time check of the output record: reports an error when the extraction file could
// not hold the query's columns (too many, none, or a record longer than the formatter accepts);
// 0, or -1 after the error.
int check_extraction_record(query_header* h, bool report_format);

// Creates the extraction file of the main query and writes its header and descriptors; a failure
// ends the run through tidy_up(-1) after the message.
void create_extract_file(query_header* h, const run_settings& rs, run_state& st);
// Writes the output record of the main query; a failure ends the run through tidy_up(-1).
void write_extract_record(query_header* h, run_state& st);

// The removals and closes of tidy_up (steps 1 to 6), without ending the process.
void runner_cleanup(const run_settings& rs, run_state& st);
