// Services of the shared library, the screen library, the dictionary layer and the language
// files that the compiler calls, declared here until their own headers land.
#pragma once

#include <cstdint>

// --- Run-time foundation and character screen library ---
#include "files/srv.h"
#include "foundation/error_text.h"
#include "foundation/process.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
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
