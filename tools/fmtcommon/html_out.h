// The HTML page of a formatter: the settings read from the HTML format file, the state of the
// page being written and the emitters that append tags and lines to it. The page file stays open
// for the whole run; a failed write ends the program through tidy_up(-1).
#pragma once

#include <cstdio>
#include <string>

// A formatter's output: the report output (screen or spool file), or an HTML page of lines in
// one block (-h) or of table rows (-H).
enum : int { FHTML_NONE = 0, FHTML_PRE = 1, FHTML_TABLE = 2 };

struct html_out {
    std::string path;              // the HTML file
    int line_width = 0;            // characters of the line buffer
    int font_open = 0, pre_open = 0, table_open = 0;
    int line_has_text = 0;         // set by the report-writer formatter when an item puts text in
    std::string page_color;
    std::string line;              // the line being built, line_width characters
    std::string markup;            // per position of line: 'M' markup, ' ' text (escaped when written)
    std::string heading_color, heading_font;
    int heading_size = 0;
    int table_border = 0;
    std::string table_color, table_font;
    int table_size = 0;
    std::string table_text_color;
    std::string footer_color, footer_font;
    int footer_size = 0;
    std::FILE* file = nullptr;     // open from html_begin to html_end_page
};

// The defaults, an empty output path and closed flags.
void html_defaults(html_out& h);
// Reads the format file: -1 when it cannot be opened (the defaults stay), else 0. Blank lines
// are passed over; a line with another key shows "Unsupported attribute format--<line>" and
// ends the program with -1.
int read_html_format(html_out& h, const char* path);
// The message text an unknown key gives (also used by the tests).
std::string html_unsupported_text(const std::string& line);
// Creates the file and writes the head with the (escaped) title; blanks the line buffer. -1
// when the file cannot be created (the caller reports it).
int html_begin(html_out& h, const char* title);

// Text made safe as HTML element content: & < > and " become entity references.
std::string html_escape(const char* text, size_t length);
inline std::string html_escape(const std::string& s) { return html_escape(s.data(), s.size()); }

// The heading level of a size: above 5 gives 1, 0 to 5 gives 6 minus the size, below 0 itself.
int html_heading_level(int size);

// Emitters.
void html_heading_start(html_out& h, int size);
void html_heading_end(html_out& h, int size);
void html_line_break(html_out& h);
void html_centre_start(html_out& h);
void html_centre_end(html_out& h);
void html_font_start(html_out& h, const std::string& colour, const std::string& face, int size);
void html_font_end(html_out& h);
void html_pre_start(html_out& h);
void html_pre_end(html_out& h);
void html_table_start(html_out& h, int border, int spacing);
void html_table_end(html_out& h);
void html_row_start(html_out& h);
void html_row_end(html_out& h);
// Writes the text as given, or when null the line buffer up to its last non-blank character
// with its text positions escaped, and a line feed; then blanks the line buffer.
void html_write_line(html_out& h, const char* text = nullptr);
void html_blank_line(html_out& h);
// Closes what is open, ends the page and closes the file.
void html_end_page(html_out& h);

// Fixed-width cells. The opening and closing parts have a fixed length for a form, so a cell of
// k characters of (escaped) text takes that many more.
enum html_cell_form : int {
    CELL_BOLD = 0,        // 85 characters of markup
    CELL_ALIGNED = 1,     // 97
    CELL_ALIGNED_BOLD = 2,// 104
    CELL_PADDED = 3       // the aligned form padded to the bold one's length: 104
};
constexpr int CELL_BOLD_WIDTH = 85;
constexpr int CELL_ALIGNED_WIDTH = 97;
// The whole cell around the text, escaped here; align is "RIGHT", " RIGHT", "LEFT " or " LEFT".
std::string html_cell(const html_out& h, int form, const char* align, const std::string& text);
// The opening and closing parts of a cell form.
void html_cell_parts(const html_out& h, int form, const char* align, std::string& open, std::string& close);
// The opening part of a bold cell spanning n columns, and its closing part.
std::string html_span_open(const html_out& h, int columns, const char* align);
const char* html_span_close();
// Puts text or markup into the line buffer from position `at` (0-based), dropping what lies
// beyond it. Text is escaped only when the line is written, so that a cut never splits an
// entity and the positions of the cells stay those of the raw text.
void html_put(html_out& h, int at, const std::string& text, bool is_markup = false);
// A whole cell whose text starts at `text_at` (0-based), its fixed-length opening part before
// it and its closing part behind it. Returns the position behind the cell.
int html_put_cell(html_out& h, int text_at, int form, const char* align, const std::string& text);
