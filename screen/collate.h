// Collation of key bytes and texts: the order in which the system sorts and compares. No
// national collation is ever switched on, so every comparison is a plain byte comparison.
#pragma once

#include <cstdint>

// -1 until the first comparison or collate_off, then 0 (off).
extern int16_t collate_switch;
void collate_off();

// Compares two texts as str_cmp_padded does (lengths -1 mean up to the terminator; trailing
// blanks and control characters ignored): negative, 0 or positive.
int str_collate_cmp(const char* left, const char* right, int left_length, int right_length);
// Compares n key bytes as unsigned values: the difference of the first unequal pair, else 0.
// The key part's size word does not change the result.
int key_cmp(const void* left, const void* right, int n, uint16_t size);
// The difference of two characters as unsigned bytes.
int chr_collate_cmp(int a, int b);
// Turns a text into its collation key in place: without a national collation it stays as it
// is (length 0 or less means up to the terminator).
void str_collate_key(char* text, int length);
