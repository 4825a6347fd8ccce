// The message catalogue: built-in English texts by number, replaced one by one by the
// translations of the language named by TVXLANGUAGE (files "nls/<language>/<n/1000>999.txt"
// under the network root), loaded on first use.
#pragma once

#include <cstdint>

struct msg_entry {
    int32_t number;
    const char* text;    // built-in English text
    const char* loaded;  // text in use; null until first use
};

// The shared table (numbers 1 to 9999, the same in every program).
extern msg_entry msg_shared_table[];
extern const int msg_shared_count;

// Registers the program's own table (numbers of 10000 and above). Each program does this at
// start-up; without it every such number is unknown.
void msg_set_program_table(msg_entry* entries, int count);

// The text of a message (owned by the catalogue for the rest of the run); an empty text for 0
// and below; "<n>: No Text!" for a number in neither table.
const char* msg_text(int number);

// What a program's load_msg_block hook usually does: reads the translation file of the
// number's block into the table that holds the number.
void msg_load_block_std(int number);

// Reads the translation file of n's block into the table (count entries).
void load_msg_file(int number, msg_entry* table, int count);

// The leading message number of a translation-file line (1 to 10 digits after blanks and
// tabs), or -1.
int64_t msg_line_number(const char* line);

// The unescaped quoted text of a line in new memory (caller frees with free()), or null when the
// text is missing, empty or not closed.
char* msg_line_text(const char* line);

// Forgets the language decision and every loaded text (re-initialisation; used by tests).
void msg_catalogue_reset();
