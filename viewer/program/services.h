// The viewer's service routines: message output (a box, or the spool error file in a spool
// run), the work folders, the wait page, the engine-answer reader and the file steps behind
// printing pages that the engine sent.
#pragma once

#include <string>

extern const char* const viewer_caption;  // "TALVEX-Ko Report Viewer Message"

// A box with text and caption (nothing for an empty one); in a spool run a line of the
// report folder's "spoolerr.err" instead: the first message of the run empties the file.
int show_viewer_message(const std::string& text, const std::string& caption, int type);
// The number of the page box's text with its "," removed (0 when it is not a number).
int page_box_number(const std::string& text);
// The value of key 1 FLAG, 2 FROMPAGE, 3 TOPAGE, 4 TOTALPAGE or 5 TMPFILE in an engine
// answer; "" when missing. A value that no ';' closes runs to the end of the answer.
std::string get_answer_value(const std::string& answer, int key);
// Writes the "Loading xml report..." page and remembers its path (empty when it failed).
void write_wait_page();
// Chooses the work folder: a folder of this user's own (mode 0700) under XDG_RUNTIME_DIR,
// else "tmpxml-<uid>" under TMP, TEMP or /tmp; the report's folder when that fails.
void make_temp_folder(const std::string& default_folder);
// Gives the browser its own temporary folder inside the work folder (TEMP and TMP).
void make_ie_temp_folder();
// Writes a complete report file from a page file the engine sent: the report head, the
// report information, the received lines and the closing tags of what is left open.
void copy_file_text(const std::string& received, const std::string& target, std::string& error);
// The print command line of a hidden viewer for the report copy xml with its stylesheet copy,
// pages from..to, with the run's print settings.
std::string print_command_line(const std::string& xml, const std::string& xsl, int from, int to);
// Starts printing a page range the engine sent: 0, or -1 with error.
int print_received_range(const std::string& received, std::string& error);
// The number of the next range file: the counter goes up and wraps after 100, and a number
// whose range file still exists is passed over.
int next_print_file_number();
// The range file of a number: "<work>/<report>P<n><run id>" + ext.
std::string print_range_file(int n, const char* ext);
// The run's side of the engine channel (the key named by the run's channel name).
// Sends a request unless one is outstanding: 1 sent, 0 not.
int send_engine_request(const std::string& request);
// Takes the channel's key for the run: 0, or -1 ("Can't registry server path.").
int open_engine_channel(std::string& error);
int close_engine_channel(std::string& error);  // removes the key: 0 or -1
int set_end_flag(int deleted, std::string& error);  // "2" when the report was deleted, else "1"
// Raises the page count to the engine's total and notes the final mark ("END"); outside
// engine mode the key is removed once the count is final.
void read_total_pages();
int check_server_request();  // 1 when the engine asked for the window to be shown
// Save As text in local mode: the print html of pages first..last converted to text.
void save_pages_as_text(const std::string& target, int first, int last, std::string& error);
// Save As text of pages the engine sent.
void save_received_as_text(const std::string& received, const std::string& target, std::string& error);
// Reads the print font of the report stylesheet, once per run.
void load_print_fonts();
