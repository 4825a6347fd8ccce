// The list layout and run.
#include "tools/tvxlistfmt/run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "frontend/names.h"
#include "reports/rpt_ctx.h"
#include "tools/fmtcommon/fmt_expr.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxlistfmt/messages.h"

namespace {

// Lays out a compiled list and prints it record by record. layout_list fixes the widths, breaks
// long titles, spreads the columns over the line and places their titles in the heading; the run
// relies on those positions, so the layout comes first. The runner keeps the current and the
// previous record in two buffers, and comparing them drives new pages, the hiding of repeated
// values and subtotals. Lines are built as text with a markup mask and leave through the spool or
// the HTML writer. list_eval gives expressions the record buffer and the accumulators.
std::string centred(const std::string& s, int width) {
    int pad = (width - static_cast<int>(s.size())) / 2;
    return pad > 0 ? std::string(static_cast<size_t>(pad), ' ') + s : s;
}

// Splits the title lines into words at blanks and hyphens.
std::vector<std::string> title_words(const std::vector<std::string>& lines) {
    // The separators are dropped, hyphens included, so a title SUB-TOTAL comes back from join as
    // "SUB TOTAL". Runs of blanks give no empty words, and a blank title gives no words.
    std::vector<std::string> words;
    for (const std::string& l : lines) {
        std::string w;
        for (char c : l) {
            if (c == ' ' || c == '-') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

std::string join(const std::vector<std::string>& w) {
    std::string s;
    for (const std::string& x : w) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The words on n lines by the moving rule; returns the lines.
std::vector<std::string> wrap(const std::vector<std::string>& words, int n) {
    // Needs n of at least 1. The words start on the top line and move down one at a time, never
    // up, so the loop must end.
    std::vector<std::vector<std::string>> lines(static_cast<size_t>(n));
    lines[0] = words;
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = n - 1; i >= 1; --i) {
            auto& prev = lines[static_cast<size_t>(i - 1)];
            auto& line = lines[static_cast<size_t>(i)];
            // An empty line has no last word to take; back() on it would be undefined.
            if (prev.empty()) continue;
            std::vector<std::string> grown = line;
            grown.insert(grown.begin(), prev.back());
            std::vector<std::string> shrunk(prev.begin(), prev.end() - 1);
            int g = static_cast<int>(join(grown).size()), p = static_cast<int>(join(prev).size());
            // A word moves down if the lower line stays under 40 characters and either the upper
            // line is over 39 or the lower one ends up no longer than the upper. TOTAL SALES VALUE
            // on two lines: VALUE (5) moves below TOTAL SALES (11), but SALES VALUE (11) would
            // exceed TOTAL (5), so it stops there.
            if (g < 40 && (p > 39 || g <= static_cast<int>(join(shrunk).size()))) {
                line = grown;
                prev = shrunk;
                moved = true;
            }
        }
    }
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(join(l));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

int longest(const std::vector<std::string>& lines) {
    int m = 0;
    for (const std::string& l : lines) m = std::max(m, static_cast<int>(l.size()));
    return m;
}

}  // namespace

// Changes the definition in place: display and title widths, the titles themselves, the column
// positions, the heading and, with headings off, the line width.
void layout_list(list_def& d, const list_io& io) {
    int sum = 0, count = 0;
    for (list_column& c : d.columns) {
        // A column with a picture keeps the display width it came with.
        if (!c.has_picture) c.display_width = field_width(c.type, c.display_size, c.display_type);
        if (c.flags & LC_SUPPRESSED) continue;
        if (!d.headings_off) {
            c.title_width = longest(c.titles);
            for (std::string& t : c.titles) t = centred(t, c.title_width);
        } else {
            // Without headings a computed column still reserves room for its name, while an
            // extracted column is as wide as its data.
            c.title_width = (c.flags & LC_EXTRACTED) ? 0 : static_cast<int>(c.name.size());
        }
        sum += c.width();
        ++count;
    }
    // The narrowest line has one character between columns and one at either end: ten columns of
    // 100 characters in all need 111.
    if (sum + count + 1 > 2048) {
        fmt_message("%s", msg_text(LM_LINE_TOO_LARGE));
        tidy_up(-1);
    }
    // The display order: the columns of field order first.
    std::vector<int> order = d.order;
    // Columns that field order does not name follow in the order of their definition.
    for (int i = 0; i < static_cast<int>(d.columns.size()); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    // This width makes the gap below come out as 1 with nothing to spare. Columns of 5 and 8 give
    // 13 + 2 + 1 = 16, a gap of 3 / 3 = 1, positions 0 and 6, and bars at 5 and 14.
    if (d.headings_off) {
        d.width = sum + count + 1;
    } else {
        // The title lines and the column title lines share nine heading lines.
        int allowed = 9 - d.title_lines;
        for (list_column& c : d.columns) {
            // Titles are rewrapped just where they make the column wider than its data; titles
            // given in the statements keep their lines.
            if ((c.flags & (LC_SUPPRESSED | LC_TITLE_GIVEN)) || c.title_width <= c.display_width) continue;
            std::vector<std::string> words = title_words(c.titles);
            std::vector<std::string> best;
            int best_len = 1 << 30;
            for (int n = 1; n <= allowed && n <= static_cast<int>(words.size()); ++n) {
                std::vector<std::string> lines = wrap(words, n);
                int len = longest(lines);
                // Strictly shorter, so of two wraps with the same longest line the one with fewer
                // lines stays.
                if (len < best_len) {
                    best = lines;
                    best_len = len;
                }
                if (best_len <= c.display_width) break;
            }
            // A single word of 40 or more characters ends up here, as no wrap can shorten it. So
            // does a column for which no line count was tried, because best_len then still holds
            // its starting value.
            if (best_len > 39) {
                compile_fatal(msg_text(LM_TITLES_FAILED), c.name.c_str());
            }
            if (best.empty()) continue;
            // width() depends on title_width, so the old width has to leave the sum before the
            // titles change and the new one join it afterwards.
            sum -= c.width();
            c.titles = best;
            c.title_width = best_len;
            for (std::string& t : c.titles) t = centred(t, c.title_width);
            sum += c.width();
            d.heading_lines = std::max(d.heading_lines, d.title_lines + static_cast<int>(best.size()));
        }
    }
    int W = d.width;
    // The free space is split into count + 1 gaps, counting both margins. If that gives nothing,
    // the margins are given up: width 132 with five columns of 127 gives 5 / 6 = 0, then 5 / 4 =
    // 1.
    int dd = count + 1 > 0 ? (W - sum) / (count + 1) : 0;
    if (dd <= 0 && count > 1) dd = (W - sum) / (count - 1);
    if (dd <= 0) {
        // Even a gap of 1 does not fit. The columns are placed all the same, and put drops what
        // passes the end of the line.
        dd = 1;
        compile_warning(msg_text(LM_LINE_TRUNCATED), "");
    }
    // The blanks left after equal gaps. Width 132 and three columns of 30, 34 and 34 give a gap of
    // 34 / 4 = 8 and 2 left over, so the columns start at 8, 47 and 90. Without a margin e can be
    // negative, which counts as nothing to spare.
    int e = W - sum - dd * (count + 1);
    int pos = -1;
    for (int i : order) {
        list_column& c = d.columns[static_cast<size_t>(i)];
        if (c.flags & LC_SUPPRESSED) continue;
        if (pos < 0) {
            // The left margin is used just when there are blanks to spare; otherwise the first
            // column starts at 0.
            pos = !d.headings_off && e > 0 ? dd : 0;
        } else {
            if (e > 0) {
                ++pos;
                --e;
            }
        }
        c.position = pos;
        pos += c.width() + dd;
    }
    if (!d.headings_off) {
        if (!d.title_given) d.heading[0] = centred(io.title, W);
        for (list_column& c : d.columns) {
            if (c.flags & LC_SUPPRESSED) continue;
            // The narrower of title and data is centred over the wider. A title of 11 over data of
            // 5 gives doff = 3: the title starts at the column's position and the data three
            // further right.
            int toff = c.title_width < c.display_width ? (c.display_width - c.title_width) / 2 : 0;
            int doff = c.display_width < c.title_width ? (c.title_width - c.display_width) / 2 : 0;
            for (size_t k = 0; k < c.titles.size(); ++k) {
                // The heading must already have title_lines plus the column's title lines; no
                // lines are added here.
                std::string& line = d.heading[static_cast<size_t>(d.title_lines) + k];
                size_t at = static_cast<size_t>(c.position + toff);
                // The line has to reach the end of the title first, since replace throws when its
                // start lies behind the end of the string.
                if (line.size() < at + c.titles[k].size()) line.resize(at + c.titles[k].size(), ' ');
                line.replace(at, c.titles[k].size(), c.titles[k]);
            }
            // From here on the position is where the data starts, no longer where the column
            // starts. title_cells takes this shift back to find the title again.
            c.position += doff;
        }
    }
}

namespace {

// The list's evaluator: fields from a record buffer, accumulators from the columns.
struct list_eval : fmt_eval_host {
    list_def& d;
    unsigned char* rec = nullptr;
    explicit list_eval(list_def& def) : d(def) {}
    unsigned char* record() override { return rec; }
    // The expression's host must point to a list_column. A kind other than LH_TOTAL reads the
    // subtotal accumulator, and a column without a subtotal record counts as 0.
    fmt_value host_value(const fmt_expr& e) override {
        const list_column& c = *static_cast<const list_column*>(e.host);
        fmt_value v;
        v.size = c.size;
        v.d = e.host_kind == LH_TOTAL ? c.total
            : c.subtotal >= 0 ? d.subtotals[static_cast<size_t>(c.subtotal)].acc : 0;
        return v;
    }
    // Literal subscripts are resolved when compiled; no subscript reaches the run.
    [[noreturn]] void subscript_error(const fmt_column&, long) override { tidy_up(-1); }

    void run(const std::vector<list_stmt*>& stmts) {
        for (const list_stmt* s : stmts) {
            if (s->kind == LS_SET) {
                store(*s);
                continue;
            }
            // The first arm whose condition is not zero runs and the later conditions are not
            // evaluated; the else body runs if none held. Nested ifs come back through run.
            bool done = false;
            for (const auto& arm : s->arms)
                if (fmt_eval(arm.first, *this).d != 0) {
                    run(arm.second);
                    done = true;
                    break;
                }
            if (!done) run(s->else_body);
        }
    }
    void store(const list_stmt& s) {
        list_column& c = d.columns[static_cast<size_t>(s.column)];
        fmt_value v = fmt_eval(s.expr, *this);
        // Definition columns have their value in an accumulator, not in the record. A subtotal
        // definition without a subtotal record drops the value, and other columns are stored
        // through fmt_store with this evaluator as host.
        if (c.flags & LC_TOTAL_DEF) c.total = v.d;
        else if (c.flags & LC_SUBTOTAL_DEF) {
            if (c.subtotal >= 0) d.subtotals[static_cast<size_t>(c.subtotal)].acc = v.d;
        } else fmt_store(c, nullptr, v, *this);
    }
    // The per-record computations, in statement order.
    void compute(unsigned char* record) {
        // The buffer must be set before a statement runs, because expressions reach the record
        // through record().
        rec = record;
        for (const calc_group& g : d.groups)
            if (g.kind == CG_RECORD) run(g.stmts);
    }
    // A total or subtotal definition's value into its accumulator.
    void define(list_column& c, unsigned char* record) {
        rec = record;
        // Searches the top-level set statements of every group, not those inside an if. The column
        // is matched by address, which works because the deque does not move its columns. If
        // several match, the last one decides.
        for (const calc_group& g : d.groups)
            for (const list_stmt* s : g.stmts)
                if (s->kind == LS_SET && &d.columns[static_cast<size_t>(s->column)] == &c) store(*s);
    }
};

// buf[cur] holds the record being handled and buf[1 - cur] the one before it. Totals and subtotals
// build up in the definition itself, not here.
struct lrunner {
    list_def& d;
    // Initialised from d, so d must stay declared before it.
    list_eval ev{d};
    list_io& io;
    std::string program;
    std::vector<unsigned char> buf[2];
    int cur = 0;
    int line_count = 0;
    int page = 0;
    // Stays true until the first spool line, so that the first headings do not turn an empty page.
    bool page_empty = true;
    bool html_headings_pending = true;
    // True until a record has been handled as a detail line; while it is set there is no previous
    // record to compare with.
    bool first = true;
    std::string line, mask;
    std::vector<drill_spec*> links;  // the link of each line position (an XML report)
    std::vector<std::string> heads;
    std::vector<std::pair<int, int>> column_set;  // data start, column
    std::vector<std::string> label_lines;
    int labels_in_row = 0;

    lrunner(list_def& def, list_io& o, std::string p) : d(def), io(o), program(std::move(p)) {}

    bool html() const { return io.html_mode != FHTML_NONE; }
    bool table() const { return io.html_mode == FHTML_TABLE; }
    // HTML lines take the writer's own width, as they carry the markup as well as the text.
    int width() const { return html() ? io.html->line_width : d.width; }

    void blank() {
        line.assign(static_cast<size_t>(width()), ' ');
        mask.assign(static_cast<size_t>(width()), ' ');
        links.assign(static_cast<size_t>(width()), nullptr);
    }
    // Text that runs past the end of the line is cut, and text with a negative start is dropped.
    // The mask marks markup with M so that the HTML writer can tell it from text.
    void put(int at, const std::string& text, bool markup = false) {
        for (size_t i = 0; i < text.size(); ++i) {
            size_t p = static_cast<size_t>(at) + i;
            if (at < 0 || p >= line.size()) break;
            line[p] = text[i];
            mask[p] = markup ? 'M' : ' ';
        }
    }
    // A column by its name's first 30 characters (the first of an array's elements).
    std::function<const fmt_column*(const char*)> find_column = [this](const char* name) -> const fmt_column* {
        int i = d.find(name);
        return i < 0 ? nullptr : &d.columns[static_cast<size_t>(i)];
    };
    // Counts from 1 by position on the line; 0 means the column is not in the set, so callers test
    // for that before they index with it.
    int ordinal(int column) const {
        for (size_t i = 0; i < column_set.size(); ++i)
            if (column_set[i].second == column) return static_cast<int>(i) + 1;
        return 0;
    }

    // --- values ---------------------------------------------------------------------------
    std::string format_number(const list_column& c, double v) {
        static char out[4096];
        // A picture comes first, then the display type; with no display type, or '1', the column's
        // own type decides.
        int n = c.has_picture ? fmt_numeric(out, &v, c.display_size, c.picture.c_str())
                              : fmt_by_type(out, &v, c.display_size,
                                            static_cast<uint16_t>(c.display_type && c.display_type != '1' ? c.display_type
                                                                                                           : c.type),
                                            0);
        // The length is held to 0 to 4095, inside the static buffer, and the text is copied out
        // before the next call overwrites it.
        return std::string(out, static_cast<size_t>(std::max(0, std::min(n, 4095))));
    }
    std::string format_value(const list_column& c, const unsigned char* rec) {
        const unsigned char* a = rec + c.offset;
        if (fld_is_number(c.size)) {
            double v;
            fld_to_double(a, c.size, &v);
            return format_number(c, v);
        }
        static char out[4096];
        // The display size applies if it is a text size other than 0; otherwise the element length
        // is used.
        uint16_t size = fld_is_number(c.display_size) || !c.display_size ? static_cast<uint16_t>(c.element_length)
                                                                          : c.display_size;
        // A text's size word is at most 2047: a descriptor that claims more is cut to that.
        if (size > EXPR_TEXT_SIZE_MAX) size = EXPR_TEXT_SIZE_MAX;
        int n = fmt_by_type(out, a, size, static_cast<uint16_t>(c.type), std::min<int>(c.element_length, size));
        return std::string(out, static_cast<size_t>(std::max(0, std::min(n, 4095))));
    }

    // --- writing lines ----------------------------------------------------------------------
    // A line to the report output with the links of its positions (none for a heading line);
    // writing it clears the output's line and links.
    void emit_spool(const std::string& text, const std::vector<drill_spec*>* line_links = nullptr) {
        char* chars = io.rep->line_chars();
        for (int i = 0; i < d.width && i < static_cast<int>(text.size()); ++i) chars[i] = text[static_cast<size_t>(i)];
        if (line_links) {
            drill_spec** out = io.rep->line_drills();
            for (int i = 0; i < d.width && i < static_cast<int>(line_links->size()); ++i)
                out[i] = (*line_links)[static_cast<size_t>(i)];
        }
        // spool_newline is called just if spool_line returned 0; a failure of either ends the
        // program.
        if (spool_line(io.rep) || spool_newline(io.rep, 1)) tidy_up(-1);
        page_empty = false;
        ++line_count;
    }
    void emit_html(const std::string& text, const std::string& m) {
        html_out& h = *io.html;
        // The writer's line is cleared first, as a shorter text would leave the rest of the
        // earlier one behind.
        html_blank_line(h);
        for (size_t i = 0; i < text.size() && i < h.line.size(); ++i) {
            h.line[i] = text[i];
            // Positions beyond the mask count as plain text, so a caller can pass an empty mask
            // for a line without markup.
            h.markup[i] = i < m.size() ? m[i] : ' ';
        }
        // The surrounding elements are opened by the first line that needs them. Outside a table
        // that is a preformatted block with a font; in a table each line becomes a row of its own.
        if (!table()) {
            if (!h.pre_open) html_pre_start(h);
            if (!h.font_open) html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
            html_write_line(h);
        } else {
            if (!h.table_open) {
                html_centre_start(h);
                html_table_start(h, 1, 1);
            }
            html_row_start(h);
            html_write_line(h);
            html_row_end(h);
        }
        ++line_count;
    }

    void write_line() {
        // On paper the headings come when the page is full, in HTML once before the first line.
        // They are written ahead of the pending line, which must survive the call. Without
        // headings there is no page change here.
        if (!d.headings_off) {
            if (html()) {
                if (html_headings_pending) page_headings();
            } else if (line_count >= d.depth) {
                page_headings();
            }
        }
        if (html()) emit_html(line, mask);
        else emit_spool(line, &links);
        // Also clears the links, so that the next line does not inherit them.
        blank();
    }

    void eval_titles(std::vector<std::string>& lines, const unsigned char* rec) {
        ev.rec = const_cast<unsigned char*>(rec);
        for (const title_item& t : d.titles) {
            // A title item that is just a field without a picture is formatted like the column
            // itself; the item's own size and type are not used then.
            const fmt_column* f = fmt_expr_compiler::single_field(t.expr);
            std::string text;
            if (f && !t.has_picture) {
                text = format_value(*static_cast<const list_column*>(f), rec);
            } else {
                fmt_value v = fmt_eval(t.expr, ev);
                static char out[4096];
                int n;
                if (v.number) {
                    n = t.has_picture ? fmt_numeric(out, &v.d, t.size, t.picture.c_str())
                                      : fmt_by_type(out, &v.d, t.size, static_cast<uint16_t>(t.type), 0);
                } else {
                    // Pads or cuts the text to the display size, so that the formatter can read
                    // that many characters.
                    v.text.resize(t.size, ' ');
                    n = fmt_by_type(out, v.text.data(), t.size, 'A', t.size);
                }
                text.assign(out, static_cast<size_t>(std::max(0, std::min(n, 4095))));
            }
            std::string& l = lines[static_cast<size_t>(t.line)];
            size_t at = static_cast<size_t>(t.position);
            if (l.size() < at + text.size()) l.resize(at + text.size(), ' ');
            l.replace(at, text.size(), text);
        }
    }

    void page_headings() {
        if (d.headings_off) return;
        if (!html()) {
            // No page turn before anything has been written, or the report would begin with an
            // empty page.
            if (!page_empty && spool_newpage(io.rep, 0)) tidy_up(-1);
            // Headings count towards the depth. With three heading lines the count is 1 + 3 + 1 =
            // 5 when the first line follows, so a depth of 60 leaves room for 55 lines.
            line_count = 1;
        }
        ++page;
        // A fresh copy for each page, so the page number and item values do not pile up in the
        // compiled heading.
        heads = d.heading;
        if (!html()) {
            std::string& l = heads[0];
            int W = d.width;
            if (l.size() < static_cast<size_t>(W)) l.resize(static_cast<size_t>(W), ' ');
            std::string label = msg_text(LM_PAGE);
            // The label ends at the right edge and the number is laid over it, ending one position
            // earlier: at width 132, page 7 stands at position 130, counted from 0. Either is left
            // out if the line is too narrow.
            if (W >= static_cast<int>(label.size())) l.replace(static_cast<size_t>(W) - label.size(), label.size(), label);
            std::string n = std::to_string(page);
            if (W - 1 >= static_cast<int>(n.size())) l.replace(static_cast<size_t>(W - 1) - n.size(), n.size(), n);
        }
        // The items take the current record, even if the pending line is a subtotal or summary
        // line of the previous group. They come after the page number and can overwrite it.
        eval_titles(heads, buf[cur].data());
        if (!html()) {
            for (int i = 0; i < d.heading_lines; ++i) emit_spool(heads[static_cast<size_t>(i)]);
            if (spool_newline(io.rep, 1)) tidy_up(-1);
            ++line_count;
        } else if (html_headings_pending) {
            html_out& h = *io.html;
            for (int i = 0; i < d.heading_lines; ++i) {
                const std::string& text = heads[static_cast<size_t>(i)];
                if (!table()) {
                    emit_html(text, std::string());
                    html_line_break(h);
                } else if (i < d.title_lines) {
                    // In table form the title lines stand centred above the table; the column
                    // titles become its first rows.
                    html_centre_start(h);
                    html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
                    html_heading_start(h, h.heading_size);
                    html_blank_line(h);
                    html_put(h, 0, text);
                    html_write_line(h);
                    html_heading_end(h, h.heading_size);
                    html_font_end(h);
                    html_centre_end(h);
                } else {
                    // The mask is passed by reference, so emit_html sees the one that title_cells
                    // has just filled.
                    emit_html(title_cells(i - d.title_lines), title_mask);
                }
            }
            // One more line ends the headings, as on paper (a table has no empty rows).
            if (!table()) emit_html(std::string(), std::string());
        }
        html_headings_pending = false;
    }

    // A column title line as bold cells, the k-th shifted right by (ordinal - 1) x 85.
    std::string title_mask;
    std::string title_cells(int k) {
        // write_line calls for headings while its own line is already filled, so line and mask are
        // put aside while the title row is built in them.
        std::string saved_line = line, saved_mask = mask;
        blank();
        std::string open, close;
        html_cell_parts(*io.html, CELL_BOLD, "", open, close);
        for (const auto& m : column_set) {
            const list_column& c = d.columns[static_cast<size_t>(m.second)];
            int ord = ordinal(m.second);
            int toff = c.title_width < c.display_width ? (c.display_width - c.title_width) / 2 : 0;
            int doff = c.display_width < c.title_width ? (c.title_width - c.display_width) / 2 : 0;
            // Goes back from the data start to the column start and from there to the centred
            // title.
            int start = c.position - doff + toff;
            std::string t = static_cast<size_t>(k) < c.titles.size() ? c.titles[static_cast<size_t>(k)] : " ";
            int at = start + (ord - 1) * CELL_BOLD_WIDTH;
            put(at, open, true);
            put(at + static_cast<int>(open.size()), t);
            put(at + static_cast<int>(open.size() + t.size()), close, true);
        }
        std::string out = line;
        title_mask = mask;
        line = saved_line;
        mask = saved_mask;
        return out;
    }

    // A cell of a table line: the opening part at the column's place, the text behind it and the
    // closing part behind the display width.
    void put_cell(const list_column& c, int column, int form, const char* align, const std::string& text) {
        std::string open, close;
        html_cell_parts(*io.html, form, align, open, close);
        int a = ordinal(column);
        // Each earlier cell has added 104 characters of markup. The second column at position 20
        // opens at 124 and has its text at 208.
        int at = c.position + (a - 1) * 104;
        put(at, open, true);
        put(at + 84, text);
        // A text wider than the display width pushes the closing part back, so it is not
        // overwritten.
        put(at + 84 + std::max(c.display_width, static_cast<int>(text.size())), close, true);
    }
    void blank_cells(const std::vector<bool>& used) {
        std::string open, close;
        html_cell_parts(*io.html, CELL_ALIGNED_BOLD, "RIGHT", open, close);
        for (size_t i = 0; i < column_set.size(); ++i) {
            // Columns without a value still get a cell; without it the later cells of the row
            // would move to the left.
            if (used[i]) continue;
            int at = column_set[i].first + static_cast<int>(i) * 104;
            put(at, open, true);
            put(at + static_cast<int>(open.size()), " ");
            put(at + static_cast<int>(open.size()) + 1, close, true);
        }
    }

    // --- detail lines ---------------------------------------------------------------------------
    bool changed(const std::vector<int>& set) const {
        for (int ci : set) {
            const list_column& c = d.columns[static_cast<size_t>(ci)];
            // Compares the stored bytes of both buffers, so it does not matter which one is
            // current. An empty set never counts as changed.
            if (std::memcmp(buf[0].data() + c.offset, buf[1].data() + c.offset, static_cast<size_t>(c.element_length)))
                return true;
        }
        return false;
    }

    void detail(const unsigned char* rec, bool hold) {
        blank();
        // A summary list holds the line back while its group goes on.
        if (hold) return;
        // A label returns before first is cleared, so without a summary a label list tests neither
        // breaks nor new pages.
        if (d.labels) {
            label(rec);
            return;
        }
        std::vector<bool> used(column_set.size(), false);
        for (size_t i = 0; i < d.columns.size(); ++i) {
            list_column& c = d.columns[i];
            if ((c.flags & (LC_SUPPRESSED | LC_HIDDEN))) continue;
            // In a summary the group's accumulator stands in the place of the record's value, and
            // print_subtotals then leaves that column out.
            bool shows_sub = d.summary && (c.flags & LC_SHOWS_SUBTOTAL) && c.subtotal >= 0;
            std::string text = shows_sub ? format_number(c, d.subtotals[static_cast<size_t>(c.subtotal)].acc)
                                         : format_value(c, rec);
            if (table() && !column_set.empty()) {
                int a = ordinal(static_cast<int>(i));
                if (a > 0) used[static_cast<size_t>(a - 1)] = true;
                bool number = fld_is_number(c.size) && !shows_sub;
                put_cell(c, static_cast<int>(i), shows_sub ? CELL_ALIGNED_BOLD : CELL_PADDED,
                         number ? "RIGHT" : " LEFT", text);
            } else {
                put(c.position, text);
                // Without headings each column is closed by a bar directly behind its width.
                if (d.headings_off) put(c.position + c.width(), "|");
                // A value from the record whose column has a link template links its text.
                if (!shows_sub && !html())
                    if (drill_spec* link = fmt_link(*io.rep, c, c.link, find_column, rec))
                        fmt_link_attach(links.data(), static_cast<int>(links.size()), c.position, text, link);
            }
        }
        if (table() && !column_set.empty()) blank_cells(used);
        write_line();
        first = false;
    }

    void label(const unsigned char* rec) {
        // A full row is written just when the next label arrives; run writes the last one after
        // the final record.
        if (labels_in_row == d.labels_across) flush_labels();
        std::vector<std::string> lines = d.heading;
        eval_titles(lines, rec);
        if (label_lines.empty()) label_lines.assign(static_cast<size_t>(d.heading_lines), std::string());
        for (int i = 0; i < d.heading_lines; ++i) {
            // Cut and padded to exactly the label width, so that the next label in the row starts
            // at a multiple of it.
            std::string part = lines[static_cast<size_t>(i)].substr(0, static_cast<size_t>(d.label_width));
            part.resize(static_cast<size_t>(d.label_width), ' ');
            std::string& l = label_lines[static_cast<size_t>(i)];
            l.resize(static_cast<size_t>(labels_in_row * d.label_width), ' ');
            l += part;
        }
        ++labels_in_row;
    }
    void flush_labels() {
        for (const std::string& l : label_lines) {
            blank();
            // Trailing blanks are dropped, but a blank line is still written, which keeps the
            // labels at equal height.
            size_t end = l.find_last_not_of(' ');
            put(0, end == std::string::npos ? std::string() : l.substr(0, end + 1));
            write_line();
        }
        label_lines.clear();
        labels_in_row = 0;
    }

    // --- totals and subtotals -------------------------------------------------------------------
    void accumulate(const unsigned char* rec) {
        for (list_column& c : d.columns) {
            // Definition columns are not summed; define works out their value when it is printed.
            // Suppressed columns are summed, as their totals appear as text lines.
            if (!(c.flags & (LC_TOTALLED | LC_SUBTOTALLED)) || (c.flags & (LC_TOTAL_DEF | LC_SUBTOTAL_DEF))) continue;
            double v;
            fld_to_double(rec + c.offset, c.size, &v);
            if (c.flags & LC_TOTALLED) c.total += v;
            if (c.subtotal >= 0) d.subtotals[static_cast<size_t>(c.subtotal)].acc += v;
        }
    }

    int band_of(const subtotal_rec& s, const unsigned char* rec) const {
        const list_column& b = d.columns[static_cast<size_t>(s.breaks[0])];
        // Counts the limits the value has reached, so the limits must ascend: with 10 and 20, a
        // value of 5 gives band 0, 10 gives 1 and 25 gives 2. Just the first break field is looked
        // at, and texts are compared over their full stored length.
        int n = 0;
        if (!s.number_limits.empty()) {
            double v;
            fld_to_double(rec + b.offset, b.size, &v);
            while (n < static_cast<int>(s.number_limits.size()) && v >= s.number_limits[static_cast<size_t>(n)]) ++n;
        } else {
            std::string v(reinterpret_cast<const char*>(rec + b.offset), static_cast<size_t>(b.element_length));
            while (n < static_cast<int>(s.text_limits.size()) && v >= s.text_limits[static_cast<size_t>(n)]) ++n;
        }
        return n;
    }

    bool breaks(subtotal_rec& s, const unsigned char* rec) {
        // Without limits a change of value breaks. With limits just a move to a higher band does:
        // with 10 and 20, the values 5, 12, 15, 25 break at 12 and 25, and after the last band
        // nothing more does.
        if (s.limits() == 0) return changed(s.breaks);
        if (s.band >= s.limits()) return false;
        return band_of(s, rec) > s.band;
    }

    void guard_page() {
        // Lets the next line go on the full page without new headings: at a depth of 60 the count
        // goes from 60 to 59, which passes the test in write_line.
        if (!html() && !io.screen && line_count >= d.depth) line_count = d.depth - 1;
    }

    std::string title_and_value(const list_column& c, double v) {
        std::string s;
        for (const std::string& t : c.titles) {
            // Strips the blanks that centring put in front: titles "TOTAL" and " NET" give "TOTAL
            // NET =  " before the number.
            size_t b = t.find_first_not_of(' ');
            s += (b == std::string::npos ? std::string() : t.substr(b)) + " ";
        }
        return s + "= " + " " + format_number(c, v);
    }

    // Prints the subtotal at from and those behind it, since a break ends the inner groups too.
    // Shown columns come first under their columns, then suppressed ones as text lines, then the
    // definitions. The accumulators are left for the caller to clear.
    void print_subtotals(size_t from) {
        std::vector<int> cols;
        for (size_t i = from; i < d.subtotals.size(); ++i) {
            const list_column& c = d.columns[static_cast<size_t>(d.subtotals[i].column)];
            if (!(c.flags & LC_SUPPRESSED) && !(d.summary && (c.flags & LC_SHOWS_SUBTOTAL)))
                cols.push_back(static_cast<int>(i));
        }
        bool printed = false;
        if (!cols.empty()) {
            guard_page();
            sums_lines(cols, [&](int i) { return d.subtotals[static_cast<size_t>(i)].acc; },
                       [&](int i) { return d.subtotals[static_cast<size_t>(i)].column; });
            printed = true;
        }
        for (size_t i = from; i < d.subtotals.size(); ++i) {
            const list_column& c = d.columns[static_cast<size_t>(d.subtotals[i].column)];
            if (!(c.flags & LC_SUPPRESSED) || (c.flags & LC_SUBTOTAL_DEF)) continue;
            text_line(title_and_value(c, d.subtotals[i].acc), " RIGHT");
            printed = true;
        }
        for (size_t i = from; i < d.subtotals.size(); ++i) {
            list_column& c = d.columns[static_cast<size_t>(d.subtotals[i].column)];
            if (!(c.flags & LC_SUBTOTAL_DEF)) continue;
            // Evaluated against the last record of the group that ended, not the one that caused
            // the break.
            ev.define(c, buf[group_buffer].data());
            text_line(title_and_value(c, d.subtotals[i].acc), nullptr);
            printed = true;
        }
        (void)printed;
    }

    // The dash line and the values line of some columns.
    template <class Value, class Column>
    void sums_lines(const std::vector<int>& items, Value value, Column column) {
        // The first pass writes dashes over each display width, the second the numbers. The items
        // may be subtotal or column indexes; the two callables turn them into a value and a
        // column.
        for (int pass = 0; pass < 2; ++pass) {
            blank();
            std::vector<bool> used(column_set.size(), false);
            for (int i : items) {
                int ci = column(i);
                const list_column& c = d.columns[static_cast<size_t>(ci)];
                std::string text = pass == 0 ? std::string(static_cast<size_t>(c.display_width), '-')
                                             : format_number(c, value(i));
                if (table() && !column_set.empty()) {
                    int a = ordinal(ci);
                    if (a > 0) used[static_cast<size_t>(a - 1)] = true;
                    put_cell(c, ci, CELL_ALIGNED_BOLD, "RIGHT", text);
                } else {
                    put(c.position, text);
                }
            }
            if (table() && !column_set.empty()) blank_cells(used);
            write_line();
        }
    }

    // A line of text; in a table inside a cell spanning the columns (not when align is null).
    void text_line(const std::string& text, const char* align) {
        blank();
        if (table() && align) {
            // The span is at least 1, because column_set is empty when headings are off.
            std::string open = html_span_open(*io.html, static_cast<int>(std::max<size_t>(1, column_set.size())), align);
            put(0, open, true);
            put(static_cast<int>(open.size()), text);
            put(static_cast<int>(open.size() + text.size()), html_span_close(), true);
        } else {
            put(0, text);
        }
        write_line();
    }

    int group_buffer = 0;  // the buffer of the group a subtotal line ends
    void test_breaks(const unsigned char* rec) {
        // The current buffer already holds the first record of the new group, so the group that
        // ended is in the other one.
        group_buffer = 1 - cur;
        for (size_t i = 0; i < d.subtotals.size(); ++i) {
            if (!breaks(d.subtotals[i], rec)) continue;
            print_subtotals(i);
            // Cleared after printing, for the same range. The band is taken anew from the record,
            // so it can fall back when an outer group restarts the values.
            for (size_t j = i; j < d.subtotals.size(); ++j) {
                d.subtotals[j].acc = 0;
                if (d.subtotals[j].limits()) d.subtotals[j].band = band_of(d.subtotals[j], rec);
            }
            // The subtotals behind this one have been printed and cleared along with it, so they
            // are not tested again.
            return;
        }
    }

    void grand_totals() {
        std::vector<int> cols;
        for (size_t i = 0; i < d.columns.size(); ++i)
            if ((d.columns[i].flags & LC_TOTALLED) && !(d.columns[i].flags & LC_SUPPRESSED))
                cols.push_back(static_cast<int>(i));
        if ((d.totals || d.subtotal_mode) && !cols.empty()) {
            guard_page();
            sums_lines(cols, [&](int i) { return d.columns[static_cast<size_t>(i)].total; }, [](int i) { return i; });
        }
        // Suppressed columns have no place on the line, so their totals are written as text. The
        // definitions come last, when the plain totals they may refer to are complete.
        for (const list_column& c : d.columns)
            if ((c.flags & LC_TOTALLED) && (c.flags & LC_SUPPRESSED) && !(c.flags & LC_TOTAL_DEF))
                text_line(std::string(msg_text(LM_TOTAL)) + title_and_value(c, c.total), "LEFT ");
        for (list_column& c : d.columns)
            if (c.flags & LC_TOTAL_DEF) {
                ev.define(c, buf[cur].data());
                text_line(title_and_value(c, c.total), " RIGHT");
            }
    }

    // --- the run ----------------------------------------------------------------------------------
    int read(int which) {
        // Above 0 is a record, 0 the end of the input and below 0 an error, which ends the
        // program.
        int got = io.next_record(buf[which].data());
        if (got < 0) {
            fmt_message("%s: %s", program.c_str(), msg_text(LM_READ_ERROR));
            tidy_up(-1);
        }
        return got;
    }

    void run() {
        size_t n = static_cast<size_t>(std::max(1, d.buffer_length));
        buf[0].assign(n, 0);
        buf[1].assign(n, 0);
        if (table() && !d.headings_off)
            for (size_t i = 0; i < d.columns.size(); ++i)
                if (!(d.columns[i].flags & LC_SUPPRESSED)) column_set.push_back({d.columns[i].position, static_cast<int>(i)});
        // Sorted by position, so that the cells follow their order on the line, which field order
        // may have changed.
        std::sort(column_set.begin(), column_set.end());
        blank();
        // Counts as a full page, so the first line written brings the headings.
        line_count = d.depth;
        int got = read(0);
        if (got > 0) ev.compute(buf[0].data());
        // Both buffers start out equal, so a comparison finds no change until a second record has
        // been read.
        std::memcpy(buf[1].data(), buf[0].data(), n);
        cur = 0;
        for (subtotal_rec& s : d.subtotals)
            if (s.limits()) s.band = band_of(s, buf[0].data());
        bool any = got > 0;
        while (got > 0) {
            const unsigned char* rec = buf[cur].data();
            const unsigned char* prev = buf[1 - cur].data();
            if (!first) {
                for (const auto& set : d.new_page_sets)
                    if (changed(set)) {
                        // Turns no page itself; the full count makes the next line bring the
                        // headings.
                        line_count = std::max(line_count, d.depth);
                        break;
                    }
            }
            for (const auto& set : d.unique_sets) {
                bool show = first || changed(set);
                for (int ci : set) {
                    uint32_t& f = d.columns[static_cast<size_t>(ci)].flags;
                    // A unique set shows its columns again when one of them changes. Hiding
                    // affects just the detail line; the values still count in the totals.
                    f = show ? (f & ~LC_HIDDEN) : (f | LC_HIDDEN);
                }
            }
            if (!d.summary) {
                // The break is tested before the record is added, or its values would fall into
                // the group that just ended.
                if (!first) test_breaks(rec);
                accumulate(rec);
                detail(rec, false);
            } else {
                // A summary runs one record behind: the previous record is added, its line is
                // printed if the new one opens a group, and the accumulators are cleared after
                // that. For groups A, A, B the line for A is printed when B arrives.
                if (!first) {
                    accumulate(prev);
                    detail(prev, !changed(d.summary_set));
                    test_breaks(rec);
                }
                first = false;
            }
            // The next read overwrites the older record; the one just handled becomes the previous
            // one.
            cur = 1 - cur;
            got = read(cur);
            if (got > 0) {
                // Computed columns lie behind the record's own bytes and are carried over before
                // the statements run, so a column that adds to itself goes on from its last value.
                // The buffer must not be shorter than the record.
                size_t def = n - static_cast<size_t>(d.record_length);
                if (def) std::memcpy(buf[cur].data() + d.record_length, buf[1 - cur].data() + d.record_length, def);
                ev.compute(buf[cur].data());
            } else {
                // At the end cur goes back to the last record, which the final summary line and
                // the total definitions read.
                cur = 1 - cur;
            }
        }
        // The loop leaves the last record of a summary unprinted, as no later record closed its
        // group.
        if (d.summary && any) {
            accumulate(buf[cur].data());
            detail(buf[cur].data(), false);
        }
        if (d.labels && labels_in_row) flush_labels();
        // Here the last group's record is in the current buffer, unlike at a break.
        group_buffer = cur;
        if (d.subtotal_mode && any) print_subtotals(0);
        grand_totals();
        if (io.screen && !page_empty && spool_newpage(io.rep, 0)) tidy_up(-1);
    }
};

}  // namespace

// Needs a definition that layout_list has been through. Totals are added to what the definition
// holds and not reset at the start, so a second run on it would continue from the first.
void run_list(list_def& def, list_io& io, const std::string& program) {
    lrunner r(def, io, program);
    r.run();
}

// Runs just the per-record statements on the caller's buffer and stores the results in it, so it
// must have room for the computed columns behind the record. Total and subtotal definitions are
// left out.
void compute_columns(list_def& def, unsigned char* rec) {
    list_eval ev(def);
    ev.compute(rec);
}
