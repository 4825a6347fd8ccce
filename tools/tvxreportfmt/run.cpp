// The run of a report: the record loop with its break groups, the node interpreter, print items
// and the page machinery, writing to the report output context or the HTML page.
#include "tools/tvxreportfmt/run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/builtins.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "reports/rpt_ctx.h"
#include "screen/collate.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxreportfmt/messages.h"

// Runs a compiled report over the records of io and writes it to the spool or as HTML. runner::run
// reads records in turn into two buffers, compares them to find group breaks, and passes the
// sections' statement lists to run_list and run_stmt. Print statements evaluate and format their
// items and place them on the current line, and the skip and page methods end lines and run page
// footers and headers. Aggregates are accumulated after each detail and read back through
// aggregate_value. cur, position, line_text and page_empty are shared by these steps, so the order
// in which they change matters.
fmt_value aggregate_value(const rpt_aggr& a) {
    fmt_value v;
    // A count has a value even when no record was taken, namely 0; the other functions are blank
    // until their first value.
    if (a.function == KW_COUNT) {
        v.d = static_cast<double>(a.count);
        v.size = fld_number_size(FLD_BINARY, 8, 0, false);
        return v;
    }
    if (!a.has_value) {
        v.blank = true;
        return v;
    }
    v.size = a.size;
    v.type = a.type;
    if (a.type == 'A' || a.type == 'S') {
        v.number = false;
        v.text = a.text;
        return v;
    }
    // The average is worked out each time from the sum, which stays as it is.
    v.d = a.function == KW_AVERAGE && a.count > 0 ? a.number / static_cast<double>(a.count) : a.number;
    return v;
}

namespace {

// The state of one run. Field reads and stores go through record(), so switching cur moves
// expression evaluation to the other record at once.
struct runner : fmt_eval_host {
    rpt_program& p;
    report_io& io;
    std::string program;
    std::vector<unsigned char> buf[2];
    int cur = 1;                  // the current record's buffer
    // Stays true through the report header and the first record's before groups and is cleared
    // just before the first detail. HTML output uses it to choose the cell form.
    bool first_record = false;
    bool report_header_running = false;
    bool page_header_running = false;
    // While set, skip and skip_to do not start a page break of their own, which would run the
    // footer or header again from inside itself.
    bool in_break = false;        // a page footer or header runs
    // Lets page_break leave out the footer on a page without output, and the end of the run leave
    // out the closing page break.
    bool page_empty = true;       // nothing printed since the last page break
    bool line_text = false;       // the line holds text
    int html_line = 1;            // line count on the page in HTML mode
    // Starts true, so the first HTML line with text is written as a heading.
    bool heading_mode = true;     // HTML: the lines are headings
    int position = 1;             // the next print position (behind the previous item)
    int line_extra = 0;           // unused

    runner(rpt_program& prog, report_io& o, std::string name) : p(prog), io(o), program(std::move(name)) {}

    bool html() const { return io.html_mode != FHTML_NONE; }
    int width() const { return html() ? io.html->line_width : p.width; }
    int line_number() const { return html() ? html_line : io.rep->line; }

    [[noreturn]] void output_failed() { tidy_up(-1); }

    // --- values -----------------------------------------------------------------------------
    unsigned char* record() override { return buf[cur].data(); }
    fmt_value host_value(const fmt_expr& e) override { return aggregate_value(*static_cast<const rpt_aggr*>(e.host)); }
    [[noreturn]] void subscript_error(const fmt_column& f, long index) override {
        // On a screen the message gets a cleared area of six lines and a beep.
        if (!batch_mode && !scr_closed() && scr_default) {
            win_clear_area_i(scr_default, 0, 0, 6, scr_default->width_c, 0);
            scr_beep();
        }
        fmt_message("*** %s ***", msg_text(RM_SUBSCRIPT));
        fmt_message("%s      : %s", msg_text(RM_FIELD_NAME), f.name.c_str());
        fmt_message("%s : %ld", msg_text(RM_SUBSCRIPT_VALUE), index);
        tidy_up(-1);
    }
    fmt_value eval(const fmt_expr* e) { return fmt_eval(e, *this); }
    fmt_value field_value(const fmt_column* f, const fmt_expr* subscript) { return fmt_field_value(*f, subscript, *this); }
    void store(const fmt_column* f, const fmt_expr* subscript, const fmt_value& v) { fmt_store(*f, subscript, v, *this); }
    static int compare(const fmt_value& l, const fmt_value& r) { return fmt_compare(l, r); }
    // A switch value against a case value: texts through the collation table when one is
    // active, unless the switch says ascii.
    static int case_compare(const fmt_value& l, const fmt_value& r, bool ascii) {
        if (l.number || r.number || ascii || collate_switch <= 0) return fmt_compare(l, r);
        return str_collate_cmp(l.text.data(), r.text.data(), static_cast<int>(l.text.size()),
                               static_cast<int>(r.text.size()));
    }

    // --- aggregates -------------------------------------------------------------------------
    void proc_aggr(rpt_aggr& a) {
        // Distinct compares with the previous record only, so equal values must be adjacent: 5, 5,
        // 7, 5 counts 3. The count test lets the first record after a reset in, even if it equals
        // the last one of the group before.
        if (a.distinct && a.count > 0) {
            if (const fmt_column* f = fmt_expr_compiler::first_field(a.arg)) {
                size_t n = static_cast<size_t>(f->element_length) * f->occurs;
                if (std::memcmp(buf[0].data() + f->offset, buf[1].data() + f->offset, n) == 0) return;
            }
        }
        switch (a.function) {
        case KW_COUNT: break;
        case KW_SUM:
        case KW_AVERAGE:
        case KW_MAX:
        case KW_MIN: {
            fmt_value v = eval(a.arg);
            // The first value also fixes the result's size and type; later values change just the
            // number or text.
            if (!a.has_value) {
                a.has_value = true;
                a.number = v.d;
                a.text = v.text;
                a.size = v.number ? (fld_is_number(v.size) ? v.size : FLD_STACK_NUMBER) : v.size;
                a.type = v.type;
            } else if (a.function == KW_SUM || a.function == KW_AVERAGE) {
                a.number += v.d;
            } else {
                // The held value is built by aggregate_value so that number and text maxima and
                // minima go through the same comparison.
                fmt_value held = aggregate_value(a);
                int c = compare(v, held);
                if ((a.function == KW_MAX && c > 0) || (a.function == KW_MIN && c < 0)) {
                    a.number = v.d;
                    a.text = v.text;
                }
            }
            break;
        }
        default:
            fmt_message("%s", msg_text(RM_PROC_AGGR));
            tidy_up(-1);
        }
        ++a.count;
    }

    // The old number and text may stay, because with has_value false the next value overwrites
    // them.
    static void reset(rpt_section& s) {
        for (rpt_aggr* a : s.aggrs) {
            a->count = 0;
            a->has_value = false;
        }
    }

    // --- lines and pages --------------------------------------------------------------------
    void write_line() {
        if (html()) {
            html_line_end();
            return;
        }
        if (!line_text) return;
        if (spool_line(io.rep)) output_failed();
        line_text = false;
        page_empty = false;
    }
    void end_lines(int n) {
        if (html()) {
            html_line += n;
        } else if (spool_newline(io.rep, n)) {
            output_failed();
        }
        // Blank lines count as output too, so a page with nothing but skipped lines still gets its
        // footer.
        page_empty = false;
    }

    void skip(int n, bool counts = true) {
        if (line_text) write_line();
        position = 1;
        if (!counts) return;
        for (int i = 0; i < n; ++i) {
            end_lines(1);
            if (p.depth > 0 && line_number() > p.depth && !in_break) {
                page_break(0);
                return;
            }
        }
    }
    void skip_to(int n) {
        if (line_text) write_line();
        position = 1;
        if (!in_break) {
            // A target below the page depth cannot be reached, so it just starts a new page. A
            // depth of 0 means no limit.
            if (p.depth > 0 && p.depth < n) {
                page_break(0);
                return;
            }
            if (n < line_number()) page_break(0);
        }
        while (line_number() < n) end_lines(1);
    }
    void need(int n) {
        if (p.depth > 0 && line_number() + n - 1 > p.depth) page_break(0);
    }

    // Ends the page in a fixed order: pending line, footer, new page, header. Bit 1 of flags
    // leaves out the footer and bit 2 the header.
    void page_break(int flags) {
        if (line_text) {
            write_line();
            if (!html()) end_lines(1);
        }
        in_break = true;
        if (!(flags & 1) && !page_empty && p.page_footer.defined) {
            if (!html()) io.rep->flags |= RS_FOOTER;
            run_list(p.page_footer.body);
            if (line_text) write_line();
            if (!html()) io.rep->flags &= ~RS_FOOTER;
        }
        // Page totals start again even if the footer was left out because the page was empty. When
        // the caller suppresses the footer they are kept and run on into the next page.
        if (!(flags & 1)) reset(p.page_footer);
        if (html()) {
            html_line = 1;
        } else if (spool_newpage(io.rep, 0)) {
            output_failed();
        }
        // Set before the header runs, so header lines make the new page count as used.
        page_empty = true;
        if (!(flags & 2) && p.page_header.defined) {
            page_header_running = true;
            // Page header lines begin as table lines; print turns heading mode on again for an
            // item whose column is not in the column set.
            heading_mode = false;
            if (!html()) io.rep->flags |= RS_HEADER | RS_FOOTER;
            run_list(p.page_header.body);
            if (line_text) write_line();
            if (!html()) io.rep->flags &= ~(RS_HEADER | RS_FOOTER);
            page_header_running = false;
        }
        in_break = false;
        position = 1;
    }

    // --- print items --------------------------------------------------------------------------
    std::string format(const print_item& it, const fmt_value& v) {
        if (v.blank) return " ";
        static char out[4096];
        int n;
        if (v.number) {
            double d = v.d;
            // The item's own size goes first, then the value's, and FLD_STACK_NUMBER when the
            // value has none.
            uint16_t size = it.size ? it.size : v.size;
            if (!fld_is_number(size)) size = v.size ? v.size : FLD_STACK_NUMBER;
            if (it.has_picture) n = fmt_typed(out, &d, it.size, it.picture.c_str(), static_cast<uint16_t>(it.type));
            else n = fmt_by_type(out, &d, size, static_cast<uint16_t>(it.type == 'A' ? 'N' : it.type), 0);
        } else {
            // Text is cut to 256 characters and padded with blanks to the display size, so the
            // conversion has as many characters to read as the size says.
            std::string t = v.text.substr(0, 256);
            uint16_t size = it.size && !fld_is_number(it.size) ? it.size : static_cast<uint16_t>(t.size());
            if (size > 256) size = 256;
            t.resize(std::max<size_t>(t.size(), size), ' ');
            n = fmt_by_type(out, t.data(), size, static_cast<uint16_t>(it.type == 'S' ? 'S' : 'A'),
                            static_cast<int>(t.size()));
        }
        if (n < 0) n = 0;
        return std::string(out, static_cast<size_t>(std::min(n, 4095)));
    }

    void put_spool(const print_item& it, int column, const std::string& text) {
        char* chars = io.rep->line_chars();
        uint16_t* attrs = io.rep->line_attrs();
        uint16_t a = 0;
        if (it.flags & PI_BOLD) a |= 0x200;
        if (it.flags & PI_UNDERLINE) a |= 0x400;
        if (it.flags & PI_DIM) a |= 0x40;
        if (it.flags & PI_SUB) a |= 0x10;
        if (it.flags & PI_SUPER) a |= 0x20;
        if (it.flags & PI_ITALIC) a |= 0x100;
        int font = it.flags & PI_FONT;
        bool any = a || font;
        size_t last = text.find_last_not_of(' ');
        for (size_t i = 0; i < text.size(); ++i) {
            int at = column - 1 + static_cast<int>(i);
            // Text past the report's width is cut off here; the compiler only warns about it.
            if (at >= p.width) break;
            chars[at] = text[i];
            // An item without style or font leaves the attributes alone; default_font comes in
            // when a style is set but no font.
            if (any) {
                uint16_t ca = a;
                // Underlining stops at the last nonblank character, so "AB" padded to five places
                // is underlined for two. An all-blank text gets none.
                if ((ca & 0x400) && (last == std::string::npos || i > last)) ca &= static_cast<uint16_t>(~0x400);
                attrs[at] = static_cast<uint16_t>(ca | (font ? font : p.default_font));
            }
        }
        // A bare field with a link template links the columns of its text.
        drill_spec* link = nullptr;
        // The cast to rpt_field holds because the program keeps its fields as rpt_field and
        // find_field returns them from there.
        if (const fmt_column* f = fmt_expr_compiler::single_field(it.expr))
            link = fmt_link(*io.rep, *f, static_cast<const rpt_field*>(f)->title,
                            [this](const char* name) -> const fmt_column* { return p.find_field(name); }, record());
        fmt_link_attach(io.rep->line_drills(), p.width, column - 1, text, link);
    }

    void put_html(const print_item& it, int column, const std::string& text, bool numeric) {
        html_out& h = *io.html;
        h.line_has_text = 1;
        // Table cells are used just for lines that are not headings and for columns in the column
        // set; other text is put at its plain column.
        const column_member* m = io.html_mode == FHTML_TABLE && !heading_mode ? p.column_of(column) : nullptr;
        if (!m) {
            html_put(h, column - 1, text);
            position = column + static_cast<int>(text.size()) + 1;
            return;
        }
        // Marks the column as filled so that html_line_end does not add an empty cell for it.
        for (column_member& cm : p.columns)
            if (cm.column == column) cm.used = true;
        int at;
        int end;
        if (first_record) {
            // A cell takes more room in the line than its text, so each is moved right by its
            // ordinal times the cell width: the second column lies one cell width further out than
            // the first, beyond their own distance. html_line_end places its empty cells by the
            // same formula, so both must change together.
            at = column + m->ordinal * CELL_BOLD_WIDTH - 16;
            end = html_put_cell(h, at - 1, CELL_BOLD, "", text);
        } else {
            at = column + m->ordinal * CELL_ALIGNED_WIDTH - 16;
            end = html_put_cell(h, at - 1, CELL_ALIGNED, numeric ? "RIGHT" : "LEFT ", text);
        }
        position = end + 2;
        (void)it;
    }

    // Finishes an HTML line in one of three forms: preformatted text, a table row, or a centred
    // heading. A line without text returns early and so leaves heading mode as it was.
    void html_line_end() {
        html_out& h = *io.html;
        if (!h.line_has_text) {
            html_blank_line(h);
            return;
        }
        if (io.html_mode == FHTML_PRE) {
            if (!h.pre_open) html_pre_start(h);
            if (!h.font_open) {
                if (heading_mode) html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
                else html_font_start(h, h.table_text_color, h.table_font, h.table_size);
            }
            html_write_line(h);
            // Closing the font after a heading makes the next line open one again with the
            // settings of its own mode.
            if (heading_mode) html_font_end(h);
            if (first_record) html_line_break(h);
        } else if (!heading_mode) {
            if (!h.table_open) {
                html_centre_start(h);
                html_table_start(h, 1, 1);
            }
            html_row_start(h);
            // Columns without an item get an empty cell, so that rows keep the same number of
            // cells and the columns stay aligned.
            for (column_member& m : p.columns) {
                if (m.used) continue;
                if (first_record)
                    html_put_cell(h, m.column + m.ordinal * CELL_BOLD_WIDTH - 16 - 1, CELL_BOLD, "", " ");
                else
                    html_put_cell(h, m.column + m.ordinal * CELL_ALIGNED_WIDTH - 16 - 1, CELL_ALIGNED, " LEFT", " ");
            }
            html_write_line(h);
            html_row_end(h);
            for (column_member& m : p.columns) m.used = false;
        } else {
            html_centre_start(h);
            html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
            html_heading_start(h, h.heading_size);
            html_write_line(h);
            for (column_member& m : p.columns) m.used = false;
            html_heading_end(h, h.heading_size);
            html_font_end(h);
            html_centre_end(h);
        }
        // Heading mode ends after one line, except in the report header, where it lasts. A page
        // header running inside the report header ends it as well.
        if (heading_mode && !(report_header_running && !page_header_running)) heading_mode = false;
        h.line_has_text = 0;
        line_text = false;
        page_empty = false;
        position = 1;
    }

    void print(const rpt_stmt& s) {
        for (const print_item& it : s.items) {
            fmt_value v = eval(it.expr);
            std::string text = format(it, v);
            int column = it.column;
            if (it.column_expr) {
                double c = eval(it.column_expr).d;
                // The limits are tested on the double before the cast, so a huge value never
                // reaches the conversion. Fractions are dropped: 12.9 prints at column 12.
                column = c < 1 ? 1 : c > 300 ? 300 : static_cast<int>(c);
            }
            if (column == 0) column = position;
            if (column > 300) column = 300;
            // In a page header, text over a table column stays a cell, while an item at another
            // column turns the whole line into a heading.
            if (html() && page_header_running && !p.column_of(column)) heading_mode = true;
            if (html()) {
                put_html(it, column, text, v.number && !v.blank);
            } else {
                put_spool(it, column, text);
                position = column + static_cast<int>(text.size()) + 1;
            }
            line_text = true;
            if (it.flags & PI_ENDS_LINE) {
                if (html()) {
                    write_line();
                    position = 1;
                } else {
                    // skip writes the line, moves down one and breaks the page when the depth is
                    // passed. Without this flag the line stays open for the next print.
                    skip(1);
                }
            }
        }
    }

    // --- statements ---------------------------------------------------------------------------
    void run_list(const stmt_list& list) {
        for (const rpt_stmt* s : list) run_stmt(*s);
    }

    void run_stmt(const rpt_stmt& s) {
        switch (s.kind) {
        case SK_PRINT: print(s); break;
        case SK_SKIP: skip(s.count); break;
        case SK_SKIP_TO: skip_to(s.count); break;
        case SK_NEED: need(s.count); break;
        case SK_PAGE: page_break(s.page_flags); break;
        // The value goes into the current record's buffer; run carries the defined fields over to
        // the next record.
        case SK_SET: store(s.field, s.subscript, eval(s.expr)); break;
        case SK_IF: {
            // The first arm whose condition is not zero runs and ends the statement; else_body is
            // reached only when none did.
            for (const auto& arm : s.arms) {
                if (eval(arm.first).d != 0) {
                    run_list(arm.second);
                    return;
                }
            }
            run_list(s.else_body);
            break;
        }
        case SK_WHILE:
            while (eval(s.arms[0].first).d != 0) run_list(s.arms[0].second);
            break;
        // The loop counter lives in the report field, so the body can change it, and limit and
        // step are evaluated anew on each pass. The test comes first, so the body may not run at
        // all. From 1 to 3 it runs three times and leaves the field at 4.
        case SK_FOR: {
            store(s.field, nullptr, eval(s.start));
            for (;;) {
                fmt_value f = field_value(s.field, nullptr), lim = eval(s.limit);
                int c = compare(f, lim);
                if (s.down ? c < 0 : c > 0) break;
                run_list(s.arms[0].second);
                f = field_value(s.field, nullptr);
                double step = s.step ? eval(s.step).d : 1;
                f.d = s.down ? f.d - step : f.d + step;
                store(s.field, nullptr, f);
            }
            break;
        }
        case SK_SWITCH: {
            fmt_value v = eval(s.expr);
            // Cases are tried in order and the first equal value wins, without running on into the
            // next case.
            for (const rpt_case& c : s.cases) {
                for (fmt_expr* value : c.values) {
                    if (case_compare(v, eval(value), s.ascii) == 0) {
                        run_list(c.body);
                        return;
                    }
                }
            }
            run_list(s.else_body);
            break;
        }
        default: break;
        }
    }

    // --- the record loop ------------------------------------------------------------------------
    bool differs(const break_group& g, int a, int b) const {
        for (const rpt_field* f : g.fields) {
            size_t n = static_cast<size_t>(f->element_length) * f->occurs;
            if (std::memcmp(buf[a].data() + f->offset, buf[b].data() + f->offset, n) != 0) return true;
        }
        return false;
    }

    // A read error ends the program here, so callers see just a positive result for a record and 0
    // for the end.
    int read_into(int which) {
        int got = io.next_record(buf[which].data());
        if (got < 0) {
            fmt_message("%s: %s", msg_text(RM_READ_ERROR), program.c_str());
            tidy_up(-1);
        }
        return got;
    }

    void run() {
        // A buffer holds the record first and the defined fields behind it, up to buffer_length.
        size_t n = static_cast<size_t>(std::max(p.buffer_length, p.record_length));
        buf[0].assign(n, 0);
        buf[1].assign(n, 0);
        cur = 1;
        // The first record is read before the report header runs, so the header can print its
        // fields.
        int got = read_into(1);
        bool any = got > 0;
        first_record = true;
        if (p.report_header.defined) {
            report_header_running = true;
            run_list(p.report_header.body);
            if (line_text && html()) write_line();
            report_header_running = false;
        }
        while (got > 0) {
            int other = 1 - cur;
            if (!first_record) {
                // buf[cur] is the previous record, buf[other] the new one.
                for (break_group& g : p.groups) {
                    // The after sections run while cur still points to the previous record, so
                    // they print the values of the group that ended. Their totals are reset only
                    // once printed.
                    if (!g.after || !differs(g, cur, other)) continue;
                    run_list(g.section.body);
                    reset(g.section);
                }
                size_t def = static_cast<size_t>(p.buffer_length - p.record_length);
                // Defined fields are not part of the record read, so their values are copied to
                // the new buffer. This comes after the after sections, which may still set them,
                // and before cur moves on.
                if (def) std::memcpy(buf[other].data() + p.record_length, buf[cur].data() + p.record_length, def);
                cur = other;
            }
            for (break_group& g : p.groups) {
                if (g.after) continue;
                // cur is already the new record here and 1 - cur the previous one. The first
                // record has none to compare with, so it opens all the before groups.
                if (first_record || differs(g, cur, 1 - cur)) run_list(g.section.body);
            }
            first_record = false;
            run_list(p.detail.body);
            // Totals are updated after the detail, so a page footer that the detail sets off does
            // not yet include the current record.
            for (break_group& g : p.groups)
                if (g.after)
                    for (rpt_aggr* a : g.section.aggrs) proc_aggr(*a);
            for (rpt_aggr* a : p.report_footer.aggrs) proc_aggr(*a);
            for (rpt_aggr* a : p.page_footer.aggrs) proc_aggr(*a);
            // Reading into the other buffer keeps the current record. At the end of the records
            // the last one is thus still there for the closing sections.
            got = read_into(1 - cur);
        }
        // The last group has no following record to end it, so its after sections run here, unless
        // there were no records at all. The report footer runs in either case.
        if (any)
            for (break_group& g : p.groups)
                if (g.after) run_list(g.section.body);
        if (p.report_footer.defined) run_list(p.report_footer.body);
        if (line_text) write_line();
        // On the screen a last page with output is closed without footer or header.
        if (io.screen && !page_empty) page_break(3);
    }
};

}  // namespace

// The run works on prog itself: field stores go to the run's buffers, but aggregate totals and the
// used marks of the columns are changed in the program.
void run_report(rpt_program& prog, report_io& io, const std::string& program_name) {
    runner r(prog, io, program_name);
    r.run();
}
