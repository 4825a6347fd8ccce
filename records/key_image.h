// Key images: the key to search for, built in key_image at the record positions of its fields.
#pragma once

#include <cstdint>

// Fills key_image for the key of a GET description (operand offset in the operations table, or
// the operand's bytes):
// given values, else the typed value of the field being entered, else the record's values;
// parts left open take low values (high ones with previous or after; swapped when descending).
void movekeys(uint32_t get_operand);
void movekeys(const unsigned char* get_operand);
// Fills key_image from the object's record for its current key: the first n parts (all when
// n <= 0) copied, the rest low (low set) or high values.
void fill_key(const unsigned char* obj, int n, int low);
// 1 when the first n parts (all when n <= 0) in key_image equal the program's field values.
int is_same(const unsigned char* obj, int n);
// Copies the description's key parts from key_image back into the program's fields.
void restore_key_fields(uint32_t get_operand);
void restore_key_fields(const unsigned char* get_operand);

// True when the key part's field is the field being entered in a lookup validation and its
// typed value stands for the field in this object's key.
bool typed_value(uint32_t fld, const unsigned char* obj, bool own_record);
