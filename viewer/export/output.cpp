/*
 * Runs one spreadsheet output at a time on a worker thread and reports its end to the window's
 * timer. start picks the model and launches the worker, which makes a sink, writes the cells and
 * resets the export; tick watches state, joins the worker once it is 0 and shows a message left
 * behind. state, progress and cancel are atomics that both threads use, while message is a plain
 * string that tick reads after the join. Cell writes go through the writer type, so a cancel or a
 * sink error stops either export in the same way.
 */
#include "viewer/export/output.h"

#include "viewer/common/util.h"
#include "viewer/export/basic.h"
#include "viewer/export/full.h"
#include "viewer/export/readers.h"
#include "viewer/program/run_state.h"

#include <algorithm>
#include <cstdio>

excel_export the_export;
namespace {
constexpr int box_error_icon = 0x10;  // the viewer's message routine: the error icon
}
const char* const export_caption = "TALVEX-Ko Report Viewer Message";

std::vector<std::string> basic_line_items(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '<' || (i > 0 && line[i - 1] != '>')) {
            ++i;
            continue;
        }
        size_t start = i + 1, j = start;
        // A bracket inside an item does not end it: an item reading a>b stays whole, because the
        // character after its '>' is not '<'.
        for (; j < line.size(); ++j)
            if (line[j] == '>' && (j + 1 == line.size() || line[j + 1] == '<')) break;
        if (j >= line.size()) break;
        out.push_back(line.substr(start, j - start));
        i = j + 1;
    }
    return out;
}

namespace {

enum class kind { heading, data, other };

// One output's writes: the cells (stopping at the first failure or at the cancel flag) and the
// formatting of ranges when the model asks for formatted output.
struct writer {
    excel_export& x;
    spreadsheet_sink& s;
    int formatted;
    // Stays set once set, so loops can test it instead of each result.
    bool failed = false;

    // A poke's text: "&#160;" is a blank, trailing blanks go.
    static std::string poked(std::string text) {
        // Entities go first, so that a trailing one becomes a blank and is trimmed too.
        for (size_t at; (at = text.find("&#160;")) != std::string::npos;) text.replace(at, 6, " ");
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    bool write(int row, int col, const std::string& text, bool as_text) {
        if (failed) return false;
        // Cancel counts as a failure: the assignment sets failed and the negation returns false.
        if (x.cancel) return !(failed = true);
        x.progress++;
        int r = as_text ? s.put_text(row, col, text) : s.put_cell(row, col, text);
        if (r != 0) failed = true;
        return !failed;
    }
    bool put_cell(int row, int col, const std::string& text) {
        std::string t = poked(text);
        return t.empty() ? !failed : write(row, col, t, false);
    }
    // A value of a String column: a text cell whatever it holds. Digits (with blanks and full
    // stops) lose their leading blanks and get the text format first, so that they stay as
    // typed.
    bool put_text_cell(int row, int col, const std::string& text) {
        if (text.empty()) return !failed;
        if (!is_numeric_text(text)) {
            std::string t = poked(text);
            return t.empty() ? !failed : write(row, col, t, true);
        }
        if (failed || x.cancel) return write(row, col, text, true);
        std::string t = text.substr(text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' '));
        s.select(row, col, row, col);
        s.text_format();
        return write(row, col, t, true);
    }
    bool range_ok(int r1, int r2, int c1, int c2) const {
        // Rows and columns count from 1. A range with no rows, such as 4 to 3 when no data
        // followed three headings, is turned down here, so callers need no test of their own.
        return formatted && r1 >= 1 && r2 >= 1 && c1 >= 1 && c2 >= 1 && r2 >= r1 && c2 >= c1;
    }
    void format_range(kind k, int r1, int r2, int c1, int c2) {
        if (!range_ok(r1, r2, c1, c2)) return;
        s.select(r1, c1, r2, c2);
        if (k == kind::heading) {
            s.font(true, 2);
            s.pattern(11);
        } else if (k == kind::data) {
            s.font(false, 1);
            s.pattern(37);
        }
    }
    void draw_border(int r1, int r2, int c1, int c2) {
        if (!range_ok(r1, r2, c1, c2)) return;
        s.select(r1, c1, r2, c2);
        s.border();
    }
    void fit_and_finish(int rows, int cols) {
        s.select(1, 1, rows, cols);
        s.fit_columns();
        s.select(1, 1, 1, 1);
        s.finish();
    }
};

// Opens the sink; on failure the output ends with the message of a spreadsheet that cannot be
// reached. The state becomes 2 once it is open.
bool open_sink(excel_export& x, spreadsheet_sink& s) {
    if (!x.cancel && s.open() != 0) {
        x.message = "Can't initiate Excel.";
        x.message_icon = box_error_icon;
        // reset leaves message and its icon alone, so the text is still there when tick looks for
        // it.
        x.reset();
        return false;
    }
    if (x.cancel) {  // told to stop before or while opening
        x.reset();
        return false;
    }
    // From here on the 50-tick limit in tick no longer applies.
    x.state = 2;
    s.minimise();
    return true;
}

bool read_data_line(byte_reader& in, std::string& line) {
    line.clear();
    int c;
    while ((c = in.next()) != byte_reader::end) {
        // A line ends at a newline that follows a '>', so a newline after other characters stays
        // in the value. The last line needs no newline.
        if (c == '\n' && !line.empty() && line.back() == '>') return true;
        line += static_cast<char>(c);
    }
    return !line.empty();
}

void export_full_to_excel(excel_export& x, spreadsheet_sink& s) {
    if (!open_sink(x, s)) return;
    full_export& m = x.full;
    writer w{x, s, m.formatted};
    std::vector<std::string> names, values;
    for (const std::string& e : m.page_header_names) {
        std::vector<std::string> it = full_line_items(e);
        if (it.size() > 0) names.push_back(it[0]);
        if (it.size() > 1) values.push_back(it[1]);
    }
    int r = 1;
    auto stop = [&] {
        s.finish();
        x.reset();
    };
    if (!names.empty()) {
        for (size_t i = 0; i < names.size(); ++i)
            if (!w.put_cell(1, static_cast<int>(i) + 1, names[i])) return stop();
        w.format_range(kind::heading, 1, 1, 1, static_cast<int>(names.size()));
        r = 2;
    }
    if (!values.empty()) {
        for (size_t i = 0; i < values.size(); ++i)
            if (!w.put_cell(r, static_cast<int>(i) + 1, values[i])) return stop();
        w.format_range(kind::data, r, r, 1, static_cast<int>(values.size()));
        ++r;
    }
    w.draw_border(1, 2, 1, static_cast<int>(values.size()));
    int widest = static_cast<int>(values.size());
    byte_reader in;
    if (in.open(m.data_file) != 0) return stop();
    int block_first = r, block_width = 0, block_lines = 0;
    bool block_heading = false;
    // The last row of the block is the one before r, the next free row. A block in rows 4 to 7
    // with a heading is formatted as heading throughout and then as data from 5 to 7, which leaves
    // row 4 as the heading.
    auto format_block = [&] {
        if (block_lines == 0) return;
        int last = r - 1;
        if (block_heading) {
            w.format_range(kind::heading, block_first, last, 1, block_width);
            w.format_range(kind::data, block_first + 1, last, 1, block_width);
        } else {
            w.format_range(kind::data, block_first, last, 1, block_width);
        }
        w.draw_border(block_first, last, 1, block_width);
    };
    std::string line;
    while (read_data_line(in, line)) {
        std::vector<std::string> items = full_line_items(line);
        if (items.empty()) continue;
        if (items[0] == "EXCELCOLUMNNAME") {
            // The block before this heading has to be formatted while its first row and width are
            // still known; with no lines gathered yet this does nothing.
            format_block();
            block_first = r;
            block_width = block_lines = 0;
            block_heading = true;
        }
        for (size_t i = 1; i < items.size(); ++i)
            if (!w.put_cell(r, static_cast<int>(i), items[i])) {
                in.close();
                return stop();
            }
        ++r;
        ++block_lines;
        block_width = std::max(block_width, static_cast<int>(items.size()) - 1);
        widest = std::max(widest, block_width);
    }
    format_block();
    in.close();
    w.fit_and_finish(r, widest);
    x.reset();
}

}  // namespace

void run_full_excel_export(excel_export& x, spreadsheet_sink& s) {
    export_full_to_excel(x, s);
    // The export has reset the model by now, but that reset keeps data_file and section_files, so
    // those names are still there for this call.
    full_export_remove_files(x.full);
}

void export_basic_to_excel(excel_export& x, spreadsheet_sink& s) {
    if (!open_sink(x, s)) return;
    basic_export& m = x.basic;
    writer w{x, s, m.formatted};
    std::vector<int> breaks = sorted_breaks(m.breaks);
    int pieces = static_cast<int>(breaks.size()) + 1;
    std::FILE* f = std::fopen(m.final_text.c_str(), "r");
    if (!f) {
        s.finish();
        x.message = "Can't read " + m.final_text + ".(output basic report)";
        x.message_icon = 0;
        x.reset();
        return;
    }
    const std::vector<display_column>& cols = m.columns.list;
    int unselected = 0;
    for (const display_column& c : cols) unselected += c.selected ? 0 : 1;
    int heading_rows = m.selected_count;
    bool stop_at_options = m.remove_options_selected != 0;
    char buf[512];
    int row = 0, last_written = 0, last_items = 0;
    while (std::fgets(buf, sizeof buf, f)) {
        // Counts the lines read, skipped ones too, so a skipped line leaves its sheet row empty.
        ++row;
        std::string line = buf;
        if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        size_t gt = line.rfind('>');
        line = gt == std::string::npos ? std::string() : line.substr(0, gt + 1);
        std::vector<std::string> items = basic_line_items(line);
        last_items = static_cast<int>(items.size());
        if (row <= heading_rows) {
            // Selected columns close up: with columns 0 and 2 selected out of three, their
            // headings go to sheet columns 1 and 2.
            int sheet_col = 0;
            for (size_t j = 0; j < items.size(); ++j)
                if (j < cols.size() && cols[j].selected)
                    if (!w.put_cell(row, ++sheet_col, items[j])) break;
            if (w.failed) break;
            last_written = row;
            continue;
        }
        if (items.empty()) continue;
        const std::string& report_line = items.back();
        if (items.size() == 1 && (report_line.empty() || report_line[0] == '\f')) continue;
        if (stop_at_options && find_str_nocase(report_line, "Options Selected") >= 0) break;
        size_t index = 0;
        int sheet_col = 0;
        auto put = [&](const std::string& v) {
            // index moves for unselected values too, since it names the entry in cols, while
            // sheet_col moves for the ones that get a sheet column. Values past the end of cols
            // are written with the default type.
            size_t j = index++;
            if (j < cols.size() && !cols[j].selected) return true;
            ++sheet_col;
            if (j < cols.size() && cols[j].type == 1) return w.put_text_cell(row, sheet_col, v);
            return w.put_cell(row, sheet_col, v);
        };
        for (size_t i = 0; i + 1 < items.size(); ++i)
            if (!put(items[i])) break;
        std::vector<std::string> parts = cut_at_breaks(report_line, breaks);
        for (size_t p = 0; p < parts.size() && !w.failed; ++p) {
            if (p + 1 == parts.size() && parts[p].empty()) break;
            if (!put(parts[p])) break;
        }
        if (w.failed) break;
        last_written = row;
    }
    std::fclose(f);
    if (w.failed) {
        s.finish();
        x.reset();
        return;
    }
    // The width depends on the last line read. With 4 pieces, 1 unselected column and 3 items in
    // that line it is 4 + 2 - 1 = 5; with fewer than 2 items it is 4 - 1 = 3, or the plain number
    // of pieces if that difference is not positive.
    int c = last_items >= 2 ? pieces + (last_items - 1) - unselected : (pieces - unselected > 0 ? pieces - unselected : pieces);
    if (heading_rows >= 1) w.format_range(kind::heading, 1, heading_rows, 1, c);
    w.format_range(kind::data, heading_rows + 1, last_written, 1, c);
    w.draw_border(1, last_written, 1, c);
    w.fit_and_finish(last_written, c);
    x.reset();
}

void excel_export::reset() {
    // state turns 0 before the model is cleared, so 0 alone does not mean that the worker is done
    // with the model; joining it does.
    state = 0;
    progress = 0;
    model().reset();
}

int excel_export::start(int basic_report) {
    // Assigning over a joinable std::thread would end the program, so the previous worker is
    // joined first.
    stop();
    basic_kind = basic_report ? 1 : 0;
    // Set before the thread exists, so a tick right after start does not take the output as ended.
    state = 1;
    ticks = 0;
    cancel = false;
    message.clear();
    try {
        worker = std::thread([this] {
            std::unique_ptr<spreadsheet_sink> s;
            if (make_sink) s = make_sink();
            else s = make_xlsx_sink(the_view.work_folder + "/" + the_view.run.report_name + the_view.run_id + ".xlsx");
            if (basic_kind) export_basic_to_excel(*this, *s);
            else run_full_excel_export(*this, *s);
            state = 0;
        });
    } catch (...) {
        reset();
        message = "Can't start excel thread.";
        return -1;
    }
    return 0;
}

int excel_export::tick() {
    if (state != 0) {
        // The first 50 calls only count, and the 51st gives up if the sink is still not open. The
        // join in stop waits for the opening call to return.
        if (ticks >= 50 && state == 1) {
            stop();
            reset();
        } else {
            ++ticks;
            return 1;
        }
    }
    // After this join the worker can no longer write the message, so it may be read.
    stop();
    if (!message.empty()) {
        std::string text = message;
        // Cleared before the box is shown, so a tick that runs while it is up finds no message.
        message.clear();
        if (viewer_hooks_installed.message_box)
            viewer_hooks_installed.message_box(text, export_caption, message_icon);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    return 0;
}

void excel_export::stop() {
    if (!worker.joinable()) return;
    if (state != 0) cancel = true;
    worker.join();
    cancel = false;
}
