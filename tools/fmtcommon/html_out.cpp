// The HTML format file and the HTML page writer of the formatters.
#include "tools/fmtcommon/html_out.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/memory.h"
#include "screen/msg.h"

namespace {

// Reads a page's colour, font and size settings from a format file and writes its tags and lines
// to h.file. Callers set path and line_width, then use html_begin, the emitters and html_end_page
// in that order. Tags go straight to the file, while a line can first be laid out by position:
// html_put and html_put_cell fill h.line and mark in h.markup which characters are tags, and
// html_write_line escapes the others, writes the line and blanks both buffers. The table and block
// flags tell html_end_page what to close.
constexpr int UNSUPPORTED_ATTRIBUTE = 23036;  // the same number in both formatters' tables
constexpr size_t TEXT_MAX = 79;

// Every emission goes through here: a failed write ends the run, so that no truncated page is
// left behind a successful exit.
void emit(html_out& h, const char* text) {
    if (!h.file) tidy_up(-1);
    if (std::fputs(text, h.file) < 0 || std::ferror(h.file)) tidy_up(-1);
}

void emitf(html_out& h, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The buffer holds 1024 bytes, so this suits short tags; titles and whole lines go to emit
// directly.
void emitf(html_out& h, const char* fmt, ...) {
    char buf[1024];
    TVX_FORMAT_ARGS(buf, fmt);
    emit(h, buf);
}

// Takes what stands between the first and the last quote: "Arial" x in the file gives Arial.
// Without an opening quote the value stays as written, blanks included.
std::string text_value(const std::string& v) {
    std::string s = v;
    if (!s.empty() && s[0] == '"') {
        s.erase(0, 1);
        size_t q = s.rfind('"');
        if (q != std::string::npos) s.resize(q);
    }
    if (s.size() > TEXT_MAX) s.resize(TEXT_MAX);
    return s;
}

}  // namespace

// Leaves line_width, the line buffers and the file alone; it empties the path, so a caller sets
// the path afterwards.
void html_defaults(html_out& h) {
    h.path.clear();
    h.font_open = h.pre_open = h.table_open = 0;
    h.line_has_text = 0;
    h.page_color = "#FFFFFF";
    h.heading_color = "#000000";
    h.heading_font = "Verdana[,Helvetica[,Arial]]";
    h.heading_size = 2;
    h.table_border = 0;
    h.table_color = "#00FFFF";
    h.table_font = "Verdana[,Helvetica[,Arial]]";
    h.table_size = 0;
    h.table_text_color = "#000000";
    h.footer_color = "#000000";
    h.footer_font = "Verdana[,Helvetica[,Arial]]";
    h.footer_size = 0;
}

std::string html_unsupported_text(const std::string& line) {
    return std::string(msg_text(UNSUPPORTED_ATTRIBUTE)) + "--" + line;
}

int read_html_format(html_out& h, const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char buf[80];
    // One read takes at most 78 characters, so a setting with its value must fit in that.
    while (std::fgets(buf, sizeof buf - 1, f)) {
        std::string line = buf;
        std::string body = line;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        // A line of blanks only sets nothing and is passed over.
        bool blank = true;
        for (char c : body)
            if (c != ' ' && c != '\t') blank = false;
        if (blank) continue;
        // Without an equals sign the whole line is the key and the value is empty, which sets a
        // text to nothing and a number to 0. Blanks around the key are kept, so "page_color ="
        // does not match page_color.
        size_t eq = body.find('=');
        std::string key = body.substr(0, eq), value;
        if (eq != std::string::npos) {
            value = body.substr(eq + 1);
            size_t second = value.find('=');
            // A second equals sign ends the value: table_color=red=blue gives red.
            if (second != std::string::npos) value.resize(second);
        }
        if (key.size() > 80) key.resize(80);
        if (value.size() > 80) value.resize(80);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string text = text_value(value);
        // The number comes from the raw value, so a quoted "3" reads as 0. When a key is repeated,
        // its last line wins.
        int number = std::atoi(value.c_str());
        if (key == "page_color") h.page_color = text;
        else if (key == "heading_font") h.heading_font = text;
        else if (key == "heading_size") h.heading_size = number;
        else if (key == "heading_color") h.heading_color = text;
        else if (key == "table_border") h.table_border = number;
        else if (key == "table_font") h.table_font = text;
        else if (key == "table_size") h.table_size = number;
        else if (key == "table_color") h.table_color = text;
        else if (key == "table_text_color") h.table_text_color = text;
        else if (key == "footer_font") h.footer_font = text;
        else if (key == "footer_size") h.footer_size = number;
        else if (key == "footer_color") h.footer_color = text;
        else {
            // Closed here because tidy_up ends the program and the fclose after the loop is not
            // reached.
            std::fclose(f);
            msg_printf_flush("%s", html_unsupported_text(line).c_str());
            tidy_up(-1);
        }
    }
    std::fclose(f);
    return 0;
}

std::string html_escape(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += text[i];
        }
    }
    return out;
}

// The default heading size 2 gives level 4. The start and end tags both compute it, so they need
// the same size to match.
int html_heading_level(int size) {
    if (size > 5) return 1;
    if (size >= 0) return 6 - size;
    return size;
}

int html_begin(html_out& h, const char* title) {
    // A page still open is closed as it stands, without its end tags.
    if (h.file) std::fclose(h.file);
    h.file = std::fopen(h.path.c_str(), "w");
    if (!h.file) return -1;
    emit(h, "<HTML>\n");
    emit(h, "<HEAD>\n");
    emit(h, "<TITLE>");
    emit(h, html_escape(title, std::strlen(title)).c_str());
    emit(h, "</TITLE>\n");
    emit(h, "</HEAD>\n");
    emitf(h, "<BODY BGCOLOR=%s>\n", h.page_color.c_str());
    // Sizes the line buffer, so line_width must be set before html_begin.
    html_blank_line(h);
    h.font_open = h.pre_open = h.table_open = 0;
    return 0;
}

void html_heading_start(html_out& h, int size) { emitf(h, "<H%d>\n", html_heading_level(size)); }
void html_heading_end(html_out& h, int size) { emitf(h, "</H%d>\n", html_heading_level(size)); }
void html_line_break(html_out& h) { emit(h, "<BR>"); }
void html_centre_start(html_out& h) { emit(h, "<CENTER>\n"); }
void html_centre_end(html_out& h) { emit(h, "</CENTER>\n"); }

void html_font_start(html_out& h, const std::string& colour, const std::string& face, int size) {
    emitf(h, "<FONT COLOR=%s FACE=%s SIZE=%d >\n", colour.c_str(), face.c_str(), size);
    h.font_open = 1;
}
void html_font_end(html_out& h) {
    emit(h, "</FONT>\n");
    h.font_open = 0;
}
void html_pre_start(html_out& h) {
    emit(h, "<PRE>\n");
    h.pre_open = 1;
}
void html_pre_end(html_out& h) {
    emit(h, "</PRE>\n");
    h.pre_open = 0;
}
void html_table_start(html_out& h, int border, int spacing) {
    emitf(h, "%s%d%s%d%s%s%s\n", "<TABLE BORDER= ", border, " CELLSPACING= ", spacing, " BGCOLOR= ",
          h.table_color.c_str(), " >");
    h.table_open = 1;
}
void html_table_end(html_out& h) {
    emit(h, "</TABLE>\n");
    h.table_open = 0;
}
void html_row_start(html_out& h) { emit(h, "<TR>\n"); }
void html_row_end(html_out& h) { emit(h, "</TR>\n"); }

void html_write_line(html_out& h, const char* text) {
    if (text) {
        emit(h, text);
    } else {
        // Trailing blanks are dropped, and an all-blank buffer gives an empty line.
        size_t end = h.line.find_last_not_of(' ');
        std::string s;
        if (end != std::string::npos) {
            for (size_t i = 0; i <= end; ++i) {
                // Escaping waits until here because it lengthens the text: one < becomes four
                // characters and would shift the cells behind it.
                if (i < h.markup.size() && h.markup[i] == 'M') s += h.line[i];
                else s += html_escape(&h.line[i], 1);
            }
        }
        emit(h, s.c_str());
    }
    emit(h, "\n");
    // The buffer is blanked even when text was passed in, so whatever html_put had placed there is
    // lost.
    html_blank_line(h);
}

void html_blank_line(html_out& h) {
    size_t n = static_cast<size_t>(h.line_width > 0 ? h.line_width : 0);
    h.line.assign(n, ' ');
    h.markup.assign(n, ' ');
}

void html_end_page(html_out& h) {
    if (!h.file) return;
    // A table left open is taken to stand inside a centre block, so html_centre_start must come
    // before html_table_start.
    if (h.table_open) {
        html_table_end(h);
        html_centre_end(h);
    }
    if (h.pre_open) html_pre_end(h);
    emit(h, "</BODY>\n");
    emit(h, "</HTML>\n");
    std::FILE* f = h.file;
    // Cleared before the closing checks, so that a further call during tidy_up returns at once and
    // does not close the file twice.
    h.file = nullptr;
    // Buffered text may fail to reach the disk only now, so both the flush and the close are
    // checked before the page counts as written.
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    if (std::fclose(f) != 0) failed = true;
    if (failed) tidy_up(-1);
}

std::string html_cell(const html_out& h, int form, const char* align, const std::string& text) {
    char open[256];
    const char* close;
    int size = h.table_size;
    if (form == CELL_BOLD) {
        // The padded widths keep the markup length fixed: 69 characters open and 16 close, 85
        // together. They are minimums, so this holds while the font has at most 29 characters, the
        // colour 7 and the size one digit.
        std::snprintf(open, sizeof open, "<TD><FONT FACE=%29s COLOR=%7s SIZE=%1d><B>", h.table_font.c_str(),
                      h.table_text_color.c_str(), size);
        close = "</B></FONT></TD>";
    } else if (form == CELL_ALIGNED) {
        std::snprintf(open, sizeof open, "<TD><P ALIGN=%5s><FONT FACE=%29s COLOR=%7s SIZE=%1d>", align,
                      h.table_font.c_str(), h.table_text_color.c_str(), size);
        close = "</FONT></P></TD>";
    } else if (form == CELL_PADDED) {
        std::snprintf(open, sizeof open, "<TD><P ALIGN=%5s><FONT FACE=%29s COLOR=%7s SIZE=%1d   >", align,
                      h.table_font.c_str(), h.table_text_color.c_str(), size);
        close = "    </FONT></P></TD>";
    } else {
        std::snprintf(open, sizeof open, "<TD><P ALIGN=%5s><FONT FACE=%29s COLOR=%7s SIZE=%1d><B>", align,
                      h.table_font.c_str(), h.table_text_color.c_str(), size);
        close = "</B></FONT></P></TD>";
    }
    return std::string(open) + html_escape(text) + close;
}

std::string html_span_open(const html_out& h, int columns, const char* align) {
    char open[256];
    // The length grows with the digits of columns: 94 characters for 3 columns, 95 for 10, under
    // the same limits as html_cell.
    std::snprintf(open, sizeof open, "<TD COLSPAN=%d><P ALIGN=%5s><FONT FACE=%29s COLOR=%7s SIZE=%1d><B>", columns,
                  align, h.table_font.c_str(), h.table_text_color.c_str(), h.table_size);
    return open;
}
const char* html_span_close() { return "</B></FONT></P></TD>"; }

void html_put(html_out& h, int at, const std::string& text, bool is_markup) {
    // A negative position moves the whole text to 0; nothing is cut off its left side.
    if (at < 0) at = 0;
    size_t start = static_cast<size_t>(at);
    for (size_t i = 0; i < text.size() && start + i < h.line.size(); ++i) {
        h.line[start + i] = text[i];
        h.markup[start + i] = is_markup ? 'M' : ' ';
    }
}

void html_cell_parts(const html_out& h, int form, const char* align, std::string& open, std::string& close) {
    std::string whole = html_cell(h, form, align, std::string());
    // An empty cell is split where its closing tags begin. The padded form closes with four blanks
    // before its tags, so it is split 20 characters from the end (4 + 16); searching for the tag
    // would leave those blanks in the opening part.
    size_t split = form == CELL_PADDED ? whole.size() - 20 : whole.find("</");
    open = whole.substr(0, split);
    close = whole.substr(split);
}

int html_put_cell(html_out& h, int text_at, int form, const char* align, const std::string& text) {
    std::string open, close;
    html_cell_parts(h, form, align, open, close);
    int pos = text_at;
    // The opening part ends just before text_at, so text_at must be at least its length. A bold
    // cell with "abc" at 69 fills 0 to 68 with the opening, 69 to 71 with text and 72 to 87 with
    // the closing, and returns 88.
    html_put(h, pos - static_cast<int>(open.size()), open, true);
    html_put(h, pos, text, false);
    pos += static_cast<int>(text.size());
    html_put(h, pos, close, true);
    // Counted from the full lengths, so the result can lie beyond the line when html_put dropped
    // the end.
    return pos + static_cast<int>(close.size());
}
