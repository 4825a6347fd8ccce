// Conversion between a record of the current object and one line of an E file (values
// separated by the object's separator character) or a P file (comma-separated values, texts
// quoted). The object is the one whose driver was selected last (cur_obj_desc).
#pragma once

// The descriptor (obj_desc, in the current operations table) of the object whose driver was
// selected last; its member list drives the conversions.
extern unsigned char* cur_obj_desc;

// The record layer's 4096-byte key work buffer; output lines are built in it.
extern unsigned char key_image[4096];

// Fills the record from an E line (separators in the line become NULs).
void delim_to_rec(unsigned char* record, char* line, int length);
// Builds the E line of the record in key_image; its length.
int rec_to_delim(const unsigned char* record);
// Fills the record from a P line.
void quoted_to_rec(unsigned char* record, const char* line, int length);
// Builds the P line of the record in key_image; its length.
int rec_to_quoted(const unsigned char* record);
