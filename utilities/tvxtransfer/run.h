// The data copy utility's run settings, run state and the steps its runs are made of: output and
// log, descriptors and field joining, opening, the record copy, and the runs over the dictionary,
// over a data area and through child copies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/obj_info.h"
#include "records/rec_level.h"
#include "utilities/common/dict_object.h"

struct scr_window;

// Settings, set only by the options (run_options).
struct copy_settings {
    std::string dict_name;      // -d, else TVXDICT
    std::string flat_dir;       // -w, with a '/' added when it ends in none
    int commit_every = 100;     // -c
    bool reverse = false;       // -r
    bool keyless_source = false;  // -I
    bool deferred_index = true;   // cleared by -s
    bool truncate = false;      // -t, -x, -z, -Z, or the question
    bool merge = false;         // -m, or the question
    int update_run = 0;         // -u -y -i -l (1), -Y (2)
    int load_kind = 0;          // -i (1), -l (2)
    bool unload = false;        // -x
    bool quoted = false;        // -p, -x, -l
    int area_copy = 0;          // -z (1), -Z (2)
    bool verbose = false;       // -v
    bool batch = false;         // -b, -f
    std::string child_file;     // -f
    int pause_mode = 0;         // 0 wait after each object and full page, 1 on errors, 2 never
    int process_count = 0;      // parallel child copies (2 or more)
    std::vector<std::string> words;     // the words after the options
    std::vector<std::string> option_words;  // the option words as given (for child copies)
};

// Outcome of parsing the options: 0, or 2 for a usage error.
int parse_copy_options(int argc, const char* const* argv, copy_settings& s);

// One side of a copy: its descriptor in the descriptor area and what the copy knows of it.
struct copy_side {
    unsigned char* obj = nullptr;  // obj_desc in the operation area, or null
    std::string name;              // object name
    bool flat = false;             // derived from the other side (shares its record)
    int slot = 0;                  // 0 source, 1 destination, -1 an older version looked at
    bool deferred = false;         // destination opened with deferred index building
};

// A joined destination field and its source field (fld_desc offsets), or an unjoined one.
struct field_pair {
    uint32_t dest = 0;
    uint32_t src = 0;  // 0: not joined
};

struct copy_state {
    int copy_status = 0;
    bool errors_shown = false;
    bool object_fatal = false;
    int line = 2;                // line counter of the message area
    bool screen_open = false;
    bool tidying = false;
    FILE* log = nullptr;
    std::string log_name;        // the log's file name as shown (tvxtransfer.log or the -f file)
    std::string cur_dir;         // the working directory
    scr_window* window = nullptr;
    rec_level level;             // the program level of the two objects
    obj_info objects[2];         // source, destination
    copy_side src, dest;
    std::vector<field_pair> pairs;
    long start_time = 0;
    int catalogue_loads = 0;     // loads of the distribution dictionary this run
    std::vector<int> children;   // child slots: process handle or -1
};

extern copy_settings cset;
extern copy_state cst;

// ---- output (output.cpp) ----
void copy_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void copy_show(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void copy_blank();
void copy_wait_ok();
void clear_message_area();
// copy_status rises only.
inline void raise_status(int s) {
    if (s > cst.copy_status) cst.copy_status = s;
}
// Moves tvxtransfer.log and its generations in dir one digit on (the ninth is dropped).
void rotate_logs(const std::string& dir);
// Creates the log (rotating first unless a child); false when it cannot be created.
bool open_log(const std::string& path, bool rotate);
void log_line(const char* text);
void log_time(int msg);
// Heading of a run: title message, dictionary and directory lines.
void show_heading(int title_msg);
void show_usage_and_exit();
// The program window (opening the screen when needed).
void open_copy_screen();
[[noreturn]] void copy_exit(int code);

// ---- descriptors (desc.cpp) ----
// Resets the operation and data areas and starts a fresh table header.
void reset_desc_area();
unsigned char* desc_mark();
void desc_release(unsigned char* mark);
// Builds the descriptor of the named object for a slot (0, 1, -1); null on failure (reported).
unsigned char* build_copy_desc(const char* name, int slot, bool load_source = false);
// The flat side (slot) as a copy of the other side with its file type, separator and name.
unsigned char* make_flat_desc(const unsigned char* other, int slot, const std::string& file, char letter);
void match_fields(bool by_id);
bool open_copy_source();
bool open_copy_dest();
// The name shown in messages: the file name, or the table name of a relational object.
std::string copy_file_name(const unsigned char* obj);
// Field walkers over an obj_desc of the current table.
std::vector<uint32_t> desc_fields(const unsigned char* obj);
int field_offset(const unsigned char* obj, uint32_t fld);
bool is_relational(const unsigned char* obj);
// Makes the copy's level the current one.
void use_copy_level();
void close_side(copy_side& side);

// ---- the record copy (copy.cpp) ----
// Copies every record of the open source into the open destination; 1 complete, 0 not.
int copy_records();

// ---- runs (runs.cpp) ----
[[noreturn]] void single_copy();
[[noreturn]] void dictionary_run();
[[noreturn]] void copy_data_area(const std::string& src_dir, const std::string& dest_dir);
// 0 match or nothing to check, 1 no match.
int dict_compare();
void dict_check(bool announce);
void dict_reload();
void start_child_copy(const std::string& object);
void wait_child_copies(bool all);
void show_child_output(int slot);

// ---- main routine (main logic) ----
[[noreturn]] void copy_main(int argc, const char* const* argv);
[[noreturn]] void abort_copy(int n);
void copy_signal(int sig);
