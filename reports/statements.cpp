// The report statements: REPORT (activation), PRINT items, REPORT SECTION, SKIP, NEED, PAGE with
// the header and footer procedures, REPORT FINISHED and SET ... ON a report, over one context
// per report of the program level.
#include "reports/statements.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "reports/rpt_ctx.h"
#include "screen/msg.h"

namespace {

const unsigned char* at(uint32_t off) { return op_table_base + off; }
uint32_t be24(uint32_t off) { return get_be24(op_table_base + off); }
uint16_t be16(uint32_t off) { return static_cast<uint16_t>(get_be16(op_table_base + off)); }

[[noreturn]] void no_xml(const char* what) { fatal_msg("Internal error - no XML report writer for %s", what); }

xml_report*& slot_of(uint32_t desc) {
    static xml_report* none = nullptr;
    unsigned number = be16(desc + REP_NUMBER);
    if (!current_level || !current_level->reports || number >= be16(OPH_REPORT_COUNT)) {
        none = nullptr;
        return none;
    }
    return reinterpret_cast<xml_report*&>(current_level->reports[number]);
}

const char* report_name(uint32_t desc) {
    uint32_t name = be24(desc + REP_NAME);
    return name ? reinterpret_cast<const char*>(at(name)) : nullptr;
}

// A text clause: the chain's text without trailing blanks, cut to `size` - 1 characters.
void clause_text(uint32_t chain, char* out, size_t size) {
    out[0] = 0;
    if (!chain) return;
    char buf[1025];
    chain_to_text(chain, buf, sizeof buf);
    size_t n = std::strlen(buf);
    if (n > size - 1) n = size - 1;
    std::memcpy(out, buf, n);
    out[n] = 0;
    while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// LENGTH and DEPTH: negative becomes 0; the compiler's mark for a 0 in the source, -1 (none).
int16_t lines_clause(uint32_t operand) {
    int32_t v = operand ? int_operand(operand, -1) : 0;
    if (v < 0) v = 0;
    if (v == 0x7FFF) return -1;
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

[[noreturn]] void create_failed(xml_report* r) {
    fatal_error("CAN'T CREATE SPOOL FILE '%s' (errno=%d)", r->path, errno);
}

void write_failed(xml_report* r) { fatal_error("Error writing to spool file - %s", r->path); }

void run_report_proc(uint32_t proc) {
    if (proc) run_procedure(proc, 0, 0, 0, 0, 0, nullptr);
}

int activate(uint32_t desc, bool show_message, bool error_branch, bool is_report, xml_report** out) {
    prog_ctx* lvl = current_level;
    if (screen_report && desc != lvl->cur_report) drop_screen_channel();
    if (lvl->cur_report && lvl->cur_report != desc) {
        xml_report* cur = slot_of(lvl->cur_report);
        if (cur && cur->fd >= 0) {
            if (spool_flush(cur)) write_failed(cur);
            std::free(cur->out);
            cur->out = nullptr;
            ::close(cur->fd);
            cur->fd = -1;
        }
    }
    if (!desc) fatal_error("No active report for report operation");
    lvl->cur_report = desc;
    const char* name = report_name(desc);
    if (!name) lvl->default_report = desc;
    xml_report*& slot = slot_of(desc);
    xml_report* r = slot;
    uint16_t clauses = be16(desc + REP_FLAGS);
    if (!r) {
        if (!is_report) {
            if (!name) fatal_error("There is no active unnamed report");
            fatal_error("Report '%s' is not active", name);
        }
        r = new (std::nothrow) xml_report;
        if (!r) {
            if (error_branch) {
                errno = ENOMEM;
                return -1;
            }
            fatal_error("Can't allocate memory (errno=%d)", ENOMEM);
        }
        r->desc = desc;
        r->flags = clauses & RS_LASTING;
        r->depth = lines_clause(be24(desc + REP_DEPTH));
        r->length = lines_clause(be24(desc + REP_LENGTH));
        if (r->depth > 0 && r->length > 0 && r->length < r->depth) r->depth = r->length;
        r->width = static_cast<int16_t>(int_operand(be24(desc + REP_WIDTH), 300));
        r->margin = static_cast<int16_t>(int_operand(be24(desc + REP_MARGIN), 300));
        slot = r;
    } else if (r->fd < 0 && !r->has_file && screen_report != r && !is_report) {
        fatal_error("Report is not active");
    }
    if (is_report) {
        int32_t font = int_operand(be24(desc + REP_FONT), 15);
        r->default_font = static_cast<int16_t>(font);
        if (be24(desc + REP_FG)) r->fg = static_cast<uint16_t>(int_operand(be24(desc + REP_FG), -1));
        if (be24(desc + REP_BG)) r->bg = static_cast<uint16_t>(int_operand(be24(desc + REP_BG), -1));
        clause_text(be24(desc + REP_TITLE), r->title, sizeof r->title);
        clause_text(be24(desc + REP_FORM), r->form_type, sizeof r->form_type);
    }
    bool already_open = r->has_file || screen_report == r;
    if (r->flags & REPF_TO_SCREEN) {
        show_message = false;
    } else if (!already_open && is_report && be24(desc + REP_FILE)) {
        char target[260];
        clause_text(be24(desc + REP_FILE), target, sizeof target);
        if (target[0]) {
            if (clauses & REPF_DIRECT) {
                r->flags |= REPF_DIRECT;
                std::snprintf(r->printer, sizeof r->printer, "%s", target);
                r->path[0] = 0;
            } else {
                r->flags |= REPF_FILE;
                std::snprintf(r->path, sizeof r->path, "%s", target);
            }
        } else {
            r->flags &= ~(REPF_FILE | REPF_DIRECT);
            r->path[0] = 0;
        }
    } else if (!already_open) {
        r->path[0] = 0;
    }
    if (already_open) show_message = false;
    for (;;) {
        if (open_spool(r, r->title) == 0) break;
        if ((errno == EMFILE || errno == ENFILE) && free_one_file() == 0) continue;
        if (error_branch) return -1;
        create_failed(r);
    }
    if (show_message) {
        const char* title = r->title[0] ? r->title : "<no title>";
        if (r->flags & REPF_DIRECT) status_printf("%s: %s - %s", msg_text(10008), title, r->path);
        else status_printf("%s: %s - %s", msg_text(10009), r->path, title);
        status_pending = 1;
    }
    if (out) *out = r;
    return 0;
}

// The report a statement works on (named, or else the unnamed one), activated when it is not
// the current one.
xml_report* find_report(uint32_t desc) {
    if (!desc) desc = current_level ? current_level->default_report : 0;
    xml_report* r = nullptr;
    if (!desc || desc != current_level->cur_report || !(r = slot_of(desc))) activate(desc, false, false, false, &r);
    return r;
}

void write_pending(xml_report* r) {
    if (!(r->flags & RS_LINE_PENDING)) return;
    if (spool_line(r)) write_failed(r);
}

void do_footer(xml_report* r, bool no_footer, bool soft) {
    (void)soft;
    if (r->flags & REPF_FULL_XML) no_xml("page_footer");
    if (r->flags & RS_LINE_PENDING) {
        write_pending(r);
        if (spool_newline(r, 1)) write_failed(r);
    }
    uint32_t proc = be24(r->desc + REP_FOOTER);
    if (!no_footer && !(r->flags & RS_PAGE_EMPTY) && proc) {
        r->flags |= RS_FOOTER;
        run_report_proc(proc);
    }
    r->flags &= ~RS_FOOTER;
    print_column = 1;
}

void do_header(xml_report* r, bool no_header, bool soft) {
    if (r->flags & REPF_FULL_XML) no_xml("page_header");
    if (r->flags & RS_LINE_PENDING) {
        write_pending(r);
        if (spool_newline(r, 1)) write_failed(r);
    }
    if (spool_newpage(r, soft)) write_failed(r);
    uint32_t proc = be24(r->desc + REP_HEADER);
    if (!no_header && proc) {
        r->flags |= RS_HEADER | RS_FOOTER;
        run_report_proc(proc);
    }
    r->flags &= ~(RS_HEADER | RS_FOOTER | RS_PAGE_EMPTY);
    print_column = 1;
}

void do_page(xml_report* r, bool no_header, bool no_footer, bool soft) {
    if (r->flags & REPF_FULL_XML) no_xml("page");
    do_footer(r, no_footer, soft);
    do_header(r, no_header, soft);
}

void do_skip(xml_report* r, int n, bool to_line) {
    write_pending(r);
    bool footer = r->flags & RS_FOOTER;
    if (to_line) {
        if (!footer && r->depth > 0 && n > r->depth) {
            do_footer(r, false, true);
            return;
        }
        if (!footer && n < r->line) do_footer(r, false, true);
        if (r->flags & REPF_FULL_PAGE) {
            r->line = n;
        } else if (r->flags & REPF_FULL_XML) {
            no_xml("xml_newline");
        } else {
            while (r->line < n)
                if (spool_newline(r, 1)) write_failed(r);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (r->flags & REPF_FULL_PAGE) ++r->line;
            else if (spool_newline(r, 1)) write_failed(r);
            if (!(r->flags & REPF_FULL_XML) && r->depth >= 1 && r->line > r->depth && !(r->flags & RS_FOOTER)) break;
        }
    }
    if (r->flags & REPF_FULL_PAGE) {
        r->cur_set = r->line >= 1 && r->line <= r->line_sets ? r->line - 1 : 0;
    }
    print_column = 1;
}

int skip_count(uint32_t operand) {
    int32_t v = operand ? int_operand(operand, -1) : 1;
    if (v < 0) v = 0;
    return v > 999 ? 999 : v;
}

// The text of a PRINT item's value: formatted with its picture or its type's default form.
int item_text(uint32_t item, char* out, int cap) {
    run_ops(be24(item + DPI_VALUE));
    if (expr_stack.top < 0) return 0;
    uint16_t vsize = expr_stack.size[0];
    uint16_t type = expr_stack.type[0];
    uint16_t size = be16(item + DPI_SIZEWORD);
    int n = 0;
    if (fld_is_number(vsize)) {
        double v = expr_stack.value[0].number;
        uint32_t pic = be24(item + DPI_PICTURE);
        char picture[300] = {};
        if (pic & NUM_CHAIN_BIT) {
            expr_stack.top = -1;
            chain_to_text(pic & NUM_IMMEDIATE_MAX, picture, sizeof picture);
        } else if (pic) {
            std::snprintf(picture, sizeof picture, "%s", reinterpret_cast<const char*>(at(pic)));
        }
        char buf[600];
        if (picture[0] && picture_compile(picture) >= 0) {
            n = fmt_typed(buf, &v, picture_size, picture_code, type);
        } else {
            uint16_t s = size ? size : vsize;
            n = fmt_by_type(buf, &v, s, type, 0);
        }
        if (n < 0) n = 0;
        if (n > cap) n = cap;
        std::memcpy(out, buf, static_cast<size_t>(n));
    } else {
        const char* text = expr_stack.value[0].text;
        int len = vsize;
        if (len > 255) len = 255;
        int want = size ? size : len;
        if (want > 255) want = 255;
        if (want > cap) want = cap;
        for (int i = 0; i < want; ++i) out[i] = i < len && text ? text[i] : ' ';
        n = want;
    }
    expr_stack.top = -1;
    return n;
}

uint16_t item_attr(xml_report* r, uint32_t item) {
    uint16_t w = be16(item + DPI_ATTR);
    uint16_t a = 0;
    if (w & DPA_UNDERLINE) a |= 0x0400;
    if (w & DPA_BOLD) a |= 0x0200;
    if (w & DPA_DIM) a |= 0x0040;
    if (w & DPA_ITALIC) a |= 0x0100;
    if (w & DPA_SUB_SCRIPT) a |= 0x0010;
    if (w & DPA_SUPER_SCRIPT) a |= 0x0020;
    int font = at(item)[DPI_FONT];
    if (font < 1 || font > 15) font = r->default_font;
    return static_cast<uint16_t>(a | (font & 0x0F));
}

}  // namespace

int activate_report(uint32_t report, int show_message, int error_branch, int is_report) {
    return activate(report, show_message != 0, error_branch != 0, is_report != 0, nullptr);
}

void report_layout(uint32_t report, uint32_t item) {
    xml_report* r = find_report(report);
    if (!(r->flags & (uint32_t{REPF_FULL_PAGE} | RS_FOOTER | RS_LINE_PENDING)) && r->depth > 0 && r->line > r->depth)
        do_page(r, false, false, true);
    char text[300];
    int n = item_text(item, text, 255);
    uint32_t col = be24(item + DPI_COL), line = be24(item + DPI_ROW);
    if (col) {
        int c = int_operand(col, -1);
        print_column = static_cast<int16_t>(c < 1 ? 1 : c > 32767 ? 32767 : c);
    }
    if (line) {
        int l = int_operand(line, -1);
        r->line = l < 1 ? 1 : l;
    }
    if (r->flags & REPF_FULL_XML) no_xml("xml_print_line");
    if (r->flags & REPF_FULL_PAGE) {
        r->cur_set = r->line >= 1 && r->line <= r->line_sets ? r->line - 1 : 0;
    }
    char* chars = r->line_chars();
    uint16_t* attrs = r->line_attrs();
    uint16_t attr = item_attr(r, item);
    for (int i = 0; i < n; ++i) {
        int c = print_column - 1 + i;
        if (c < 0 || c >= r->width) break;
        chars[c] = text[i];
        attrs[c] = attr;
    }
    if (r->flags & REPF_FULL_PAGE) r->flags &= ~RS_PAGE_EMPTY;
    else r->flags |= RS_LINE_PENDING;
    if (be16(item + DPI_ATTR) & DPA_END_OF_LINE) {
        do_skip(r, 1, false);
    } else {
        print_column = static_cast<int16_t>(print_column + n + 1);
    }
}

void print_section(uint32_t report, uint32_t section) {
    xml_report* r = find_report(report);
    (void)section;
    if (!(r->flags & REPF_FULL_XML)) return;
    no_xml("xml_set_section");
}

void report_skip(uint32_t report, uint32_t count, int to_line) {
    xml_report* r = find_report(report);
    do_skip(r, skip_count(count), to_line != 0);
}

void report_need(uint32_t report, uint32_t count) {
    xml_report* r = find_report(report);
    int n = skip_count(count);
    // A report without a depth has no page ends: NEED never starts a page there.
    if (r->depth > 0 && r->line + n - 1 > r->depth) do_page(r, false, false, true);
}

void report_page(uint32_t report, int no_header, int no_footer, int soft) {
    xml_report* r = find_report(report);
    do_page(r, no_header != 0, no_footer != 0, soft != 0);
}

void report_footer(uint32_t report, int no_footer, int soft) { do_footer(find_report(report), no_footer, soft); }
void report_header(uint32_t report, int no_header, int soft) { do_header(find_report(report), no_header, soft); }

void end_report(uint32_t report) {
    prog_ctx* lvl = current_level;
    if (!lvl) return;
    if (!report) report = lvl->default_report;
    if (!report) return;
    if (report == lvl->default_report) lvl->default_report = 0;
    xml_report*& slot = slot_of(report);
    xml_report* r = slot;
    if (r) {
        bool screen = screen_report == r;
        if (report != lvl->cur_report && r->has_file && r->fd < 0) open_spool(r, r->title);
        close_xml_spool(r);
        delete r;
        slot = nullptr;
        if (screen) {
            drop_screen_channel();
            status_printf("Report finished");
            status_pending = 1;
            status_flush();
        }
    }
    lvl->cur_report = 0;
}

void set_report(uint32_t report, uint32_t chain, int attribute) {
    prog_ctx* lvl = current_level;
    if (!report) report = lvl ? lvl->cur_report : 0;
    xml_report* r = report ? slot_of(report) : nullptr;
    if (r && chain) {
        expr_stack.top = -1;
        run_ops(chain);
        double v = expr_stack.top >= 0 && fld_is_number(expr_stack.size[expr_stack.top])
                       ? expr_stack.value[expr_stack.top].number
                       : 0.0;
        switch (attribute) {
            case SETREP_FONT: {
                long f = std::lround(v);
                r->default_font = static_cast<int16_t>(f < 0 || f > 15 ? 0 : f);
                if (r->font_state < 0) r->font_state = 1;
                break;
            }
            case SETREP_PITCH: r->pitch = static_cast<float>(v); break;
            case SETREP_POINT: r->point = static_cast<float>(v); break;
            case SETREP_PAGE_NUMBER: r->page_number = static_cast<int32_t>(std::lround(v)); break;
            default: break;
        }
    }
    expr_stack.top = -1;
}

bool report_state(const void* slot, bi_report_info* info) {
    const xml_report* r = static_cast<const xml_report*>(slot);
    if (!r) return false;
    info->spool_path = r->path;
    info->second_name = nullptr;
    info->page = static_cast<uint16_t>(r->page_number);
    info->line = static_cast<uint16_t>(r->line);
    info->flags = (r->flags & RS_XML) ? 0 : BI_REPORT_NOT_XML;
    return true;
}
