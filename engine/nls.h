// A program's language image (".nls"): the translated texts of its text items.
#pragma once

struct prog_ctx;

// 0 when the current table's language image is loaded (and checked), -1 otherwise.
int load_prog_nls();
// 1 when the text extractor made a language image and it was loaded, else 0.
int run_nls_extractor();
void free_prog_nls(prog_ctx* t);
