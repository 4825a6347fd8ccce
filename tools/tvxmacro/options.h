// Command-line settings of the preprocessor and the definitions list entered before the source.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct macro_options {
    bool cpp_mode = false;       // started as "cpp": plain C preprocessor
    bool keep_comments = false;  // -C
    bool to_stdout = false;      // -E (also implied by -C)
    bool no_pause = false;       // -L
    bool no_markers = false;     // -P
    bool no_warnings = false;    // -W
    bool count_defines = false;  // -X
    std::string program;         // file-name part of the name the program was started under
    std::string source;          // first file name
    std::string dest;            // second file name, empty when none
    std::string err_name;        // -O
    std::vector<std::string> include_dirs;                    // -I, in command-line order
    std::vector<std::pair<std::string, std::string>> defines;  // predefined names, then -D
    std::vector<std::string> undefs;                          // -U
};

extern macro_options opt;

// Fills opt from the arguments; false on a usage error (the caller prints the usage line).
bool parse_options(int argc, char** argv);

// The usage line, for a usage error.
void print_usage();

// Turns '\' into '/' in place: file names may be written either way.
void path_to_unix(std::string& path);
