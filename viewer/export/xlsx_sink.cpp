/*
 * Gathers cells and their styles in memory, keyed by row and column counted from 1, and writes
 * them out as one workbook through libxlsxwriter. select() sets the range that the styling calls
 * and fit_columns() work on, so it has to come before them, while the put calls name their own
 * cell. finish() does the output: it builds the workbook in a temporary file, moves that over the
 * target and, in desktop mode, opens the result.
 */
#include "viewer/export/sink.h"

#include "platform/process/spawn.h"
#include "platform/process/xdg.h"
#include "viewer/program/page_rewrite.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

const char* const xlsx_mime_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

bool spreadsheet_program_registered() { return !xdg_default_application(xlsx_mime_type, nullptr).empty(); }

// Returns 1 and sets value when the whole text, outer spaces aside, is an optional sign, digits
// with optional comma groups and an optional fraction. Otherwise it returns 0 and leaves value
// alone, so "1e5" or "12%" stays text. "1,234.5" gives 1234.5, and ".5" and "5." both pass.
int typed_number(const std::string& text, double& value) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return 0;
    std::string t = text.substr(b, e - b + 1), digits;
    size_t i = 0;
    if (t[i] == '-' || t[i] == '+') digits += t[i++];
    size_t int_start = i, run = 0;
    bool commas = false, any = false;
    for (; i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == ','); ++i) {
        if (t[i] == ',') {
            // No comma may lead, the first group holds one to three digits and later groups
            // exactly three: "1234,567" fails here with run at 4.
            if (i == int_start || (commas && run != 3) || (!commas && run > 3)) return 0;
            commas = true;
            run = 0;
            continue;
        }
        digits += t[i];
        ++run;
        any = true;
    }
    // The last group has no comma after it to trigger the check in the loop, so "1,23" is refused
    // here with run at 2.
    if (commas && run != 3) return 0;
    if (i < t.size() && t[i] == '.') {
        digits += t[i++];
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            digits += t[i];
            any = true;
        }
    }
    // A lone "-" or "." has no digit and leaves any false; leftover characters leave i short of
    // the end.
    if (!any || i != t.size()) return 0;
    // The commas were left out of digits because strtod would stop at the first one.
    value = std::strtod(digits.c_str(), nullptr);
    return 1;
}

namespace {

// The viewer's 8-bit texts (each byte one character, as the report reader makes them) in the
// UTF-8 that the workbook's XML holds.
std::string utf8_of(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // 0x80 to 0xFF take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The palette of the spreadsheet's colour indexes used by the output.
lxw_color_t palette(int index) {
    switch (index) {
    case 1: return 0x000000;
    case 2: return 0xFFFFFF;
    case 11: return 0x000080;
    case 37: return 0x99CCFF;
    // An index without a case of its own comes out black, so a new colour needs a case here.
    default: return LXW_COLOR_BLACK;
    }
}

struct cell_style {
    bool text = false, bold = false, has_font = false, has_fill = false;
    int font_colour = 1, fill = 0;
    bool top = false, bottom = false, left = false, right = false;  // medium outline edges
    bool lines = false;                                                 // thin cell lines
    // Has to list every field: cells with equal keys share one workbook format, and a field left
    // out would give a cell the format of a different style.
    auto key() const {
        return std::make_tuple(text, bold, has_font, font_colour, has_fill, fill, top, bottom, left, right, lines);
    }
};

struct cell {
    std::string text;
    bool is_text = false;
    // Stays false for a cell that was styled but never given text; it is then written as a blank
    // that carries its format.
    bool has_value = false;
    cell_style style;
};

class xlsx_sink : public spreadsheet_sink {
public:
    xlsx_sink(std::string path, bool desktop) : path_(std::move(path)), desktop_(desktop) {}

    int open() override { return !desktop_ || spreadsheet_program_registered() ? 0 : -1; }
    void minimise() override {}
    int put_cell(int row, int column, const std::string& text) override { return put(row, column, text, false); }
    int put_text(int row, int column, const std::string& text) override { return put(row, column, text, true); }
    void select(int r1, int c1, int r2, int c2) override { sel_ = {r1, c1, r2, c2}; }
    void text_format() override {
        each([](cell& c, int, int) { c.style.text = true; });
    }
    void font(bool bold, int colour) override {
        each([&](cell& c, int, int) {
            c.style.bold = bold;
            c.style.has_font = true;
            c.style.font_colour = colour;
        });
    }
    void pattern(int colour) override {
        each([&](cell& c, int, int) {
            c.style.has_fill = true;
            c.style.fill = colour;
        });
    }
    void border() override {
        each([&](cell& c, int r, int col) {
            c.style.lines = true;
            // The outline flags are or-ed in, so edges from an earlier overlapping border stay.
            // For rows 2 to 4 and columns 2 to 4, cell (2,2) gets top and left and cell (3,3) gets
            // neither.
            c.style.top |= r == sel_.r1;
            c.style.bottom |= r == sel_.r2;
            c.style.left |= col == sel_.c1;
            c.style.right |= col == sel_.c2;
        });
    }
    void fit_columns() override {
        // Only notes the columns; their widths are worked out in write_to(), when all the texts
        // are in.
        for (int c = sel_.c1; c <= sel_.c2; ++c) fit_.push_back(c);
    }
    void finish() override {
        if (write() != 0 || !desktop_) return;
        pid_t pid = proc_open_document(path_.c_str(), nullptr, nullptr, nullptr);
        if (pid > 0) proc_reap_in_background(pid, {});
    }

    // Writes the workbook into a private file beside the target and moves it into place.
    int write() {
        std::FILE* f = nullptr;
        std::string temp = make_temp_beside(path_, f);
        if (temp.empty()) return -1;
        // Only the name is needed from here on, as libxlsxwriter opens the file by itself.
        std::fclose(f);
        int r = write_to(temp);
        if (r == 0 && replace_file(temp, path_)) return 0;
        std::remove(temp.c_str());
        return -1;
    }

    int write_to(const std::string& file) {
        lxw_workbook* wb = workbook_new(file.c_str());
        if (!wb) return -1;
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        std::map<decltype(cell_style().key()), lxw_format*> formats;
        std::map<int, size_t> widths;
        for (auto& [pos, c] : cells_) {
            auto [r, col] = pos;
            // A style met for the first time yields a null entry, which is filled once and then
            // shared by later cells of that style.
            lxw_format*& f = formats[c.style.key()];
            if (!f) f = make_format(wb, c.style);
            // libxlsxwriter counts from 0, so cell (1,1) is written at row 0, column 0.
            lxw_row_t row = static_cast<lxw_row_t>(r - 1);
            lxw_col_t column = static_cast<lxw_col_t>(col - 1);
            double v = 0;
            if (!c.has_value) worksheet_write_blank(ws, row, column, f);
            else if (!c.is_text && typed_number(c.text, v)) worksheet_write_number(ws, row, column, v, f);
            else worksheet_write_string(ws, row, column, utf8_of(c.text).c_str(), f);
            // Measured on the 8-bit text, where a byte is a character; the UTF-8 form would count
            // accented letters twice.
            widths[col] = std::max(widths[col], c.text.size());
        }
        // A longest text of 10 characters gives a width of 12, and the cap is 255, the widest
        // column Excel takes. Columns without cells keep their default width.
        for (int c : fit_)
            if (widths.count(c))
                worksheet_set_column(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                                     static_cast<double>(std::min<size_t>(widths[c] + 2, 255)), nullptr);
        // The close is what writes the file, so write errors show up here; it also frees the
        // workbook with its sheet and formats.
        return workbook_close(wb) == LXW_NO_ERROR ? 0 : -1;
    }

private:
    struct range {
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    };
    int put(int row, int column, const std::string& text, bool is_text) {
        // The upper bounds are the row and column limits of an xlsx sheet. A later put to the same
        // cell replaces its text but keeps its style.
        if (row < 1 || column < 1 || row > 1048576 || column > 16384) return -1;
        cell& c = cells_[{row, column}];
        c.text = text;
        c.is_text = is_text;
        c.has_value = true;
        return 0;
    }
    template <class F>
    void each(F f) {
        // Looking a cell up creates it, which is how empty cells of the range get a style. Before
        // the first select() the range starts at 0, so the loop ends at once.
        for (int r = sel_.r1; r <= sel_.r2 && r >= 1; ++r)
            for (int c = sel_.c1; c <= sel_.c2 && c >= 1; ++c) f(cells_[{r, c}], r, c);
    }
    static lxw_format* make_format(lxw_workbook* wb, const cell_style& s) {
        lxw_format* f = workbook_add_format(wb);
        if (s.text) format_set_num_format(f, "@");
        if (s.bold) format_set_bold(f);
        if (s.has_font) format_set_font_color(f, palette(s.font_colour));
        if (s.has_fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, palette(s.fill));
        }
        if (s.lines) {
            format_set_top(f, s.top ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
            format_set_bottom(f, s.bottom ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
            format_set_left(f, s.left ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
            format_set_right(f, s.right ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
        }
        return f;
    }

    std::string path_;
    bool desktop_;
    std::map<std::pair<int, int>, cell> cells_;
    range sel_;
    std::vector<int> fit_;
};

}  // namespace

std::unique_ptr<spreadsheet_sink> make_xlsx_sink(const std::string& path, bool desktop) {
    return std::make_unique<xlsx_sink>(path, desktop);
}
