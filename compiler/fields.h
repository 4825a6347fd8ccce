// Field declarations and field references: the FIELD statement, the LOCAL, PARAMETERS and
// RETURNING lists of a block heading, PICTURE and TYPE clauses, and the one routine through which
// every statement refers to a field by name.
#pragma once

#include <cstdint>

#include "frontend/lexer.h"

// The FIELD (FIELDS, DEFINE) statement; the keyword has been read.
int compile_field();
// Makes a field record and reads its clauses; `local`: not put on the global list. Returns the
// record's offset.
uint32_t define_field(const char* name, bool local);
// Reads a PICTURE clause after its keyword: -1 error, 0 plain picture, 1 edited, date or time
// picture, 2 run-time picture expression (its operand stored at `operand`). The picture's size
// word is left in picture_sizeword.
int read_picture(unsigned char* operand);
extern uint16_t picture_sizeword;
// The text of the last literal picture read_picture compiled.
extern char picture_text[];
// Reads the type word of a TYPE clause into the field record (offset).
int read_type(uint32_t field);
// Completes the type letter and size word of a field record after its clauses.
void finish_field_type(uint32_t field);
// The LOCAL (0), PARAMETERS (1) or RETURNING (2) list of a block heading.
int compile_field_list(int kind);
// End of a block: INFO for unreferenced local fields, storage for parameter fields.
void check_local_fields();
// The field record for [object.]name, 0 when unknown (error reported). The object a prefix
// names is stored at `object` (cleared first) when a place is given.
uint32_t find_field(const char* name, uint32_t* object);
// find_field (no object place) for the name token just read; its text is kept in `name`, for
// messages after later tokens have replaced it.
uint32_t find_token_field(char (&name)[LEX_TEXT_SIZE]);
// A field record already known to the program, or 0.
uint32_t lookup_field(const char* name);
// True when the name (after any object prefix) is a field of the program.
bool is_field_name(const char* name);
// Merges the field's type into the expression type state.
void merge_type(uint32_t field);

// A computed column of a SQL select list: a program field of one occurrence with the size word
// and type letter of its expression and its own storage; 0 when the name is already a field
// (syntax error 4 reported).
uint32_t define_calc_field(const char* name, uint16_t size, int letter);

// Gives a field the dictionary's drill-back text when it has none.
void load_drill_back(uint32_t field);

// Per-file reset of the field list tail, the field cache and the last picture.
void reset_fields();
