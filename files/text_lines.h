// How the E and P drivers turn a record into a line of separated or quoted values and back.
// The conversions are the record layer's (they follow the object's member list), which
// installs them (records_init); until then an E or P record ends the program with an internal
// error.
#pragma once

struct text_line_conv {
    // Fills the record from an E line (separators in the line become NULs).
    void (*from_delimited)(unsigned char* record, char* line, int length);
    // Fills the record from a P line.
    void (*from_quoted)(unsigned char* record, const char* line, int length);
    // Build the record's E or P line in `line`; its length.
    int (*to_delimited)(const unsigned char* record);
    int (*to_quoted)(const unsigned char* record);
    const unsigned char* line;  // where to_delimited and to_quoted leave the line
};

void text_lines_install(const text_line_conv& conv);
