// The text of the open report: its lines after the header, read through the spool-file driver,
// and the writers that take them out of the spool directory (text, HTML, the printer), and the
// HP PCL to form file conversion.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Lines of the report text hold at most this many bytes (and the terminating zero).
enum : int { REPORT_LINE_MAX = 500 };

// Set by report_text_start when the text after the header begins with a form feed.
extern int report_paged_by_ff;

// Positions the open report (open_report) at the first line of its text: the line that begins
// with the form feed ending the header. 0, or -1 without an open report.
int report_text_start();
// The next line of the report text: carriage returns dropped, a line feed kept and ending the
// line, a form feed ending it unless it is the line's first byte; at most maximum - 1 bytes.
// The number of bytes stored, 0 at the end.
int read_report_line(char* buffer, int maximum);

// The file position of the next line of the open report, and a return to such a position.
int32_t report_text_position();
int report_text_seek(int32_t position);

// Spool text codes of a line.
enum : int {
    SPC_ATTR = 1,      // followed by an attribute byte: bit 0 underline, 1 bold, 2 italic
    SPC_FONT = 2,      // followed by a font byte
    SPC_LEVEL = 4,     // followed by a level digit
    SPC_VLINE = 25,    // a vertical line
    SPC_HLINE = 26,    // horizontal lines
    SPC_HLINE2 = 28,
    SPC_REPEAT = 0x80, // with the low seven bits: a repeat count for the next byte
};

// The displayable text of a spool line.
std::string clean_line_text(const char* line, int length);
// The text of a spool line for the HTML file: as clean_line_text, with '&', '<' and '>' written
// as entities, an attribute change opening its tag and closing the one still open, and the tag
// open at the end of the line closed there.
std::string clean_line_html(const char* line, int length);
// Text for an HTML title: '&', '<', '>' and '"' written as entities.
std::string html_escape(const char* text, bool quotes);

// The writers, from the current line of the open report (after report_text_start) to its end.
// 1, or -1 after the 11285 message (target names the file in it).
int write_text_lines(FILE* out, const char* target, bool keep_ff);
int write_html_lines(FILE* out, const char* target, const char* title);

// Copies an HP PCL print file into a form file (printer resets, paper source selection and
// form feeds dropped; raster blocks copied unchanged) and adds the closing sequence of a
// normal or a wide form. 0, or -1 when a write failed.
int pcl_copy_to_form(FILE* in, FILE* out, bool wide);
