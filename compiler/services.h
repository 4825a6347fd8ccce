// Services that the compiler calls whose own headers have not landed yet: the release text, the
// dictionary layer and the language files.
#pragma once

#include <cstdint>

// The system's release text: "@(#) TALVEX-4GL Release 6.5 ...".
extern const char tvx_release_text[];

// --- Dictionary layer ---
// Opens the named dictionary (null: the default dictionaries of the environment).
int open_dictionaries(const char* name, int mode);
void close_dictionaries();
// The open dictionaries in order: their number, path and version texts.
int dict_count();
const char* dict_path(int n);
const char* dict_version(int n);
// The program tables (26-byte dict_prog_rel, 6-byte dict_prog_obj records).
int dict_prog_rel_read(int dict, unsigned char* rec, int key);
int dict_prog_rel_start(int dict, unsigned char* rec, int key);
int dict_prog_rel_next(int dict, unsigned char* rec);
int dict_prog_rel_write(int dict, unsigned char* rec, int key);
int dict_prog_obj_read(int dict, unsigned char* rec, int key);
int dict_prog_obj_start(int dict, unsigned char* rec, int key);
int dict_prog_obj_next(int dict, unsigned char* rec);
int dict_prog_obj_write(int dict, unsigned char* rec);
int dict_prog_obj_rewrite(int dict, unsigned char* rec);
int dict_prog_obj_delete(int dict, unsigned char* rec);

// --- Language files ---
int open_lang_files();
void close_lang_files();
void add_lang_program(const char* system_name, const char* source_name);
