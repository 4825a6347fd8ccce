// Record navigation: GET in all its forms, POSITION, and the positioning of a data-grid
// screen's primary object, over the record operations and the object's scroll list.
#pragma once

#include <cstdint>

#include "records/obj_info.h"

// Mode bit of a GET operand: LAST over the full key (the last record whose key begins with the
// given values).
constexpr int NAV_FULL_LAST = 0x8000;

// A statement's ON ERROR list read once (of the table base): the error numbers it gives in
// place; a list with a number given by a chain, or longer than numbers holds, is matched at run
// time through the engine's on_error_match (count -1). count 0: every error (no list, or a
// table that does not honour the lists).
struct error_list {
    uint32_t list = 0;
    int count = -1;
    int32_t numbers[4] = {};
};
error_list error_list_of(const unsigned char* base, uint32_t list);
// Whether the list (of the table base) holds number, reading a number given by a chain with
// chain_value; without a list, or in a table that does not honour the lists, every number.
bool error_list_holds(const unsigned char* base, uint32_t list, int number, int32_t (*chain_value)(uint32_t));
// GET by its 13-byte operand (offset in the operations table, or the operand's bytes when a
// caller works on a modified copy). error_branch 0: the statement has none; 1: the caller
// (SERIAL, EXTRACT) handles every failure and wants open failures reported; other: the
// statement's error branch. on_error: the statement's ON ERROR list.
// 0, or the failing result when it is handed back to the statement.
int get_record(uint32_t get_operand, int error_branch, uint32_t on_error);
int get_record(const unsigned char* get_operand, int error_branch, uint32_t on_error);
// A GET operand's fields, read once: a decoded table keeps them for each of its GETs (the
// operations table, base, is read-only while it is loaded).
struct get_operand {
    const unsigned char* bytes = nullptr;  // the operand
    unsigned char* obj = nullptr;          // its object's descriptor
    uint32_t fields = 0;                   // the field list, 0 the whole record
    int mode = 0;                          // navigation flags
    bool has_values = false;               // key values given (else the key fields')
    int number = 0;                        // its object's number in the level
    uint32_t record = 0;                   // and the offset of its record in the level's data area
};
get_operand read_get_operand(const unsigned char* base, const unsigned char* bytes);
int get_record(const get_operand& g, int error_branch, const error_list& on_error);
// A GET operation (op, of the table base) read once: its operand's fields and offset, its error
// branch and its ON ERROR list.
struct get_call {
    get_operand g;
    uint32_t operand = 0, branch = 0, on_error = 0;
    error_list errors;
};
get_call get_call_of(const unsigned char* base, const unsigned char* op);
// POSITION: places the object without reading; the result of obj_start.
int position_object(uint32_t get_operand);
int position_object(const unsigned char* get_operand);
// Places the primary object of a data-grid screen (its descriptor's offset) before the grid is
// filled; direction 0 at the start, > 0 forward, < 0 backward.
void position_primary(uint32_t screen, int direction);

// The steps of GET (the operand by its bytes; dest the buffer the record goes to).
int get_full_last(const unsigned char* get_operand, unsigned char* obj, unsigned char* dest);
int get_same(const unsigned char* get_operand, unsigned char* obj, unsigned char* dest);
int get_different(const unsigned char* get_operand, unsigned char* obj, unsigned char* dest);
// Repositions just past the listed records (before or after the current record's key).
int step_beyond(const unsigned char* get_operand, unsigned char* obj, obj_info* info, int probe);
// Walks the object's scroll list one record in the direction of nav_flags: 0 with the record
// in dest, 1 past the end, -1 before the start.
int scroll_step(unsigned char* obj, unsigned char* dest, int nav_flags);
// The number of distinct fields in a chain of field-list nodes.
int count_fields(uint32_t field_list);
