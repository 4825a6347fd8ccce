// The steps around one source file that deal with files and other programs: deriving the file
// names and running the preprocessor, writing the operations table, and running the text
// extractor on it.
#pragma once

#include "compiler/driver.h"

// File names of the current source (each at most 259 characters).
struct compile_names {
    char source[COMPILE_NAME_SIZE];  // the command-line name with the extension ".spl"
    char table[COMPILE_NAME_SIZE];   // ".op6", in the -o directory when given
    char listing[COMPILE_NAME_SIZE]; // ".err", likewise
    char temp[COMPILE_NAME_SIZE];    // the table being written: ".tmp"
    char pp[COMPILE_NAME_SIZE];      // the preprocessed text, made once per run
};
extern compile_names cnames;

// Derives the source, table and listing names from a command-line name.
void derive_names(const char* arg, const char* out_dir, compile_names& names);
// The preprocessor symbols of a release text ("... Release 6.5 ..."): five texts. Returns false
// when "Release " is not at character 16 (the digits that follow are used all the same).
bool release_symbols(const char* release, char out[5][64]);

// Derives the names, runs the preprocessor into the work file: 0, or -1 (file skipped).
int run_preprocessor(const char* arg);
// Removes the preprocessor's work file (end of the run).
void remove_pp_file();
// Completes the header and writes the table (".tmp" renamed over ".op6"). Failures end the
// file through tidy_up(-1).
void write_op_table();
// Runs the text extractor on the new table when TVXLANGUAGE and TVXLANGDIR are set: 0, or -1.
int run_nls_pass();
