// The report statements: REPORT (activation), PRINT items, REPORT SECTION, SKIP, NEED, PAGE with
// the header and footer procedures, REPORT FINISHED and SET ... ON a report, over one context
// per report of the program level.
#include "reports/statements.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <strings.h>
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
#include "reports/xml_report.h"
#include "screen/msg.h"

namespace {

// Offsets into the program's table; where an operand or clause is read this way, the code below
// takes an offset of 0 to mean that the clause is absent.
uint32_t be24(uint32_t off) { return get_be24(table_at(off)); }
uint16_t be16(uint32_t off) { return static_cast<uint16_t>(get_be16(table_at(off))); }

// Both tests are needed, since callers go on to use r->xml without checking it again.
bool full_xml(const xml_report* r) { return (r->flags & REPF_FULL_XML) && r->xml; }

// The current section path of a FULL-XML report with '/' separators ("/detail/cust").
std::string section_now(const xml_report* r) {
    std::string p = r->xml->cur_section;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty()) p = "/detail";
    return p;
}

// Makes the section of the path current (the path in either separator form).
void set_section(xml_report* r, const std::string& path, int hide, uint16_t fg, uint16_t bg, const char* style) {
    // The writer call stands between xml_sync_in and xml_sync_out, as the other direct writer
    // calls here that change the section or put out data do; keep the pair when adding one.
    xml_sync_in(r);
    xml_set_section(r->xml, path.c_str(), hide, fg, bg, style);
    xml_sync_out(r);
}

// The slot comes back by reference so that activate can store a new context in it and end_report
// can clear it. Without a level, or with a number outside the program's report count, it refers to
// a shared pointer that is reset to null on each such call.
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
    return name ? reinterpret_cast<const char*>(table_at(name)) : nullptr;
}

// A text clause: the chain's text without trailing blanks, cut to `size` - 1 characters.
void clause_text(uint32_t chain, char* out, size_t size) {
    out[0] = 0;
    if (!chain) return;
    char buf[1025];
    chain_to_text(chain, buf, sizeof buf);
    size_t n = std::strlen(buf);
    // The cut comes before the trimming, so blanks left at the cut go too: "AB   " with a size of
    // 4 is cut to "AB " and ends as "AB".
    if (n > size - 1) n = size - 1;
    std::memcpy(out, buf, n);
    out[n] = 0;
    while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// LENGTH and DEPTH: negative becomes 0; the compiler's mark for a 0 in the source, -1 (none).
int16_t lines_clause(uint32_t operand) {
    // The mark is tested before the cap, so exactly 32767 gives -1, while 40000 is cut to 32767.
    // An absent clause gives 0.
    int32_t v = operand ? int_operand(operand, -1) : 0;
    if (v < 0) v = 0;
    if (v == 0x7FFF) return -1;
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

// Has to be called before anything else changes errno. The retry loop in activate relies on it not
// returning.
[[noreturn]] void create_failed(xml_report* r) {
    fatal_error("CAN'T CREATE SPOOL FILE '%s' (errno=%d)", r->path, errno);
}

void write_failed(xml_report* r) { fatal_error("Error writing to spool file - %s", r->path); }

void run_report_proc(uint32_t proc) {
    if (proc) run_procedure(proc, 0, 0, 0, 0, 0, nullptr);
}

// Makes the report current for the level and opens its spool, creating the context if the
// statement is REPORT. Returns 0 and the context through `out`. With error_branch set, a failed
// allocation or open returns -1 with the reason in errno; without it, these end in fatal_error.
int activate(uint32_t desc, bool show_message, bool error_branch, bool is_report, xml_report** out) {
    prog_ctx* lvl = current_level;
    if (screen_report && desc != lvl->cur_report) drop_screen_channel();
    // The report that was current until now is flushed and its descriptor closed, but its context
    // stays in its slot, so a later statement can activate it again.
    if (lvl->cur_report && lvl->cur_report != desc) {
        xml_report* cur = slot_of(lvl->cur_report);
        if (cur && cur->fd) {
            if (spool_flush(cur)) write_failed(cur);
            std::free(cur->out);
            cur->out = nullptr;
            cur->fd.reset();
            // The XML writer keeps its own copy of the descriptor, which would otherwise still
            // name a closed file or one opened later under the same number.
            if (cur->xml) cur->xml->fd = -1;
        }
    }
    if (!desc) fatal_error("No active report for report operation");
    lvl->cur_report = desc;
    const char* name = report_name(desc);
    // An unnamed report becomes the default, which find_report and end_report use for statements
    // that name no report.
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
        // The depth may not exceed the page length: length 60 with depth 66 gives depth 60. A 0 or
        // -1 in either one means no limit to compare, and both stay as they are.
        if (r->depth > 0 && r->length > 0 && r->length < r->depth) r->depth = r->length;
        r->width = static_cast<int16_t>(int_operand(be24(desc + REP_WIDTH), 300));
        r->margin = static_cast<int16_t>(int_operand(be24(desc + REP_MARGIN), 300));
        slot = r;
    } else if (!r->fd && !r->has_file && screen_report != r && !r->printer_rec && !is_report) {
        // A context alone is not enough for statements other than REPORT: it must have an open
        // descriptor, a spool file, the screen channel or a printer record.
        fatal_error("Report is not active");
    }
    // These clauses are evaluated at every REPORT statement, also for an existing context, whereas
    // depth, length, width and margin are fixed when the context is created. An absent colour
    // clause leaves the earlier colour.
    if (is_report) {
        int32_t font = int_operand(be24(desc + REP_FONT), 15);
        r->default_font = static_cast<int16_t>(font);
        if (be24(desc + REP_FG)) r->fg = static_cast<uint16_t>(int_operand(be24(desc + REP_FG), -1));
        if (be24(desc + REP_BG)) r->bg = static_cast<uint16_t>(int_operand(be24(desc + REP_BG), -1));
        clause_text(be24(desc + REP_TITLE), r->title, sizeof r->title);
        clause_text(be24(desc + REP_FORM), r->form_type, sizeof r->form_type);
    }
    // Once the report has its output, the FILE clause is not evaluated again, and path, printer
    // and target flags stay as the first activation set them.
    bool already_open = r->has_file || screen_report == r || r->printer_rec;
    if (r->flags & REPF_TO_SCREEN) {
        show_message = false;
    } else if (!already_open && is_report && be24(desc + REP_FILE)) {
        char target[260];
        clause_text(be24(desc + REP_FILE), target, sizeof target);
        // With REPF_DIRECT the text is the printer and the path is emptied; without it the text is
        // the spool path. A text that is blank after trimming clears both flags.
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
        // EMFILE and ENFILE mean that the process or the system is out of file descriptors. The
        // open is repeated as long as free_one_file reports success; any other error, or nothing
        // left to free, leaves the loop by one of the two lines below.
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
    // For the current report this is only a slot lookup, with no file work. A missing descriptor
    // or an empty slot goes to activate as well, which reports the matching error, since is_report
    // is false here.
    if (!desc || desc != current_level->cur_report || !(r = slot_of(desc))) activate(desc, false, false, false, &r);
    return r;
}

void write_pending(xml_report* r) {
    if (!(r->flags & RS_LINE_PENDING)) return;
    if (spool_line(r)) write_failed(r);
}

// Runs a header or footer procedure of the report: false when the procedure finished the
// report. Its context is then gone: freed here when the outermost such procedure returns.
bool run_page_proc(xml_report* r, uint32_t proc) {
    // The count goes down in a destructor so that this happens on every way out of the scope. Page
    // procedures can nest: with a count of 2 the inner return leaves 1 and frees nothing, and only
    // the return that reaches 0 deletes a finished context.
    struct hold {
        xml_report* r;
        ~hold() {
            if (--r->page_procs == 0 && (r->flags & RS_FINISHED)) {
                delete r->xml;
                delete r;
            }
        }
    };
    ++r->page_procs;
    hold h{r};
    run_report_proc(proc);
    // The result is computed before `h` is destroyed, so the flags are read while the context
    // still exists. After a false result the caller must not touch r again.
    return !(r->flags & RS_FINISHED);
}

// The two halves of a page end: false when a procedure finished the report.
bool do_footer(xml_report* r, bool no_footer, bool soft) {
    (void)soft;
    // A line still being built is written and ended first, so that the footer starts on a line of
    // its own.
    if (r->flags & RS_LINE_PENDING) {
        write_pending(r);
        if (spool_newline(r, 1)) write_failed(r);
    }
    uint32_t proc = be24(r->desc + REP_FOOTER);
    if (!no_footer && !(r->flags & RS_PAGE_EMPTY) && proc) {
        // While this flag is set, report_layout and do_skip start no page end. Without it, a
        // footer procedure printing beyond the depth would start the footer again from within
        // itself.
        r->flags |= RS_FOOTER;
        if (full_xml(r)) {
            // The footer prints in a section of its own, so the interrupted section is remembered
            // and made current again, but only if the report survived the procedure.
            std::string saved = section_now(r);
            set_section(r, "/page_footer", 0, 0, 0, "page_footer");
            if (!run_page_proc(r, proc)) return false;
            set_section(r, saved, 0, 0, 0, "");
        } else if (!run_page_proc(r, proc)) {
            return false;
        }
    }
    r->flags &= ~RS_FOOTER;
    print_column = 1;
    return true;
}

bool do_header(xml_report* r, bool no_header, bool soft) {
    if (r->flags & RS_LINE_PENDING) {
        write_pending(r);
        if (spool_newline(r, 1)) write_failed(r);
    }
    // The new page is started whether or not there is a header procedure, and before it runs, so
    // that its output lands on the new page.
    if (spool_newpage(r, soft)) write_failed(r);
    uint32_t proc = be24(r->desc + REP_HEADER);
    if (!no_header && proc) {
        // RS_FOOTER is set along with RS_HEADER because the page end tests look at RS_FOOTER
        // alone; it keeps a long header from starting another page.
        r->flags |= RS_HEADER | RS_FOOTER;
        if (full_xml(r)) {
            std::string saved = section_now(r);
            set_section(r, "/page_header", 0, 0, 0, "page_header");
            if (!run_page_proc(r, proc)) return false;
            r->flags &= ~(RS_HEADER | RS_FOOTER);
            set_section(r, saved, 0, 0, 0, "");
            // The section's elements are opened again at once.
            xml_sync_in(r);
            xml_open_path(r->xml, r->xml->cur_section, false);
            xml_sync_out(r);
        } else if (!run_page_proc(r, proc)) {
            return false;
        }
    }
    // With RS_PAGE_EMPTY cleared, the next do_footer runs the footer procedure even if only the
    // header was printed on this page.
    r->flags &= ~(RS_HEADER | RS_FOOTER | RS_PAGE_EMPTY);
    print_column = 1;
    return true;
}

bool do_page(xml_report* r, bool no_header, bool no_footer, bool soft) {
    if (full_xml(r)) {
        // The current section again, its opening deferred; a hidden section never pages.
        r->xml->flags |= XMLF_DEFER_OPEN;
        xml_sync_in(r);
        int hidden = xml_set_section(r->xml, r->xml->cur_section, 0, 0, 0, "");
        xml_sync_out(r);
        // Only a soft page is dropped on -1; a page with soft off goes on. Returning true tells
        // the caller that the report still exists.
        if (hidden == -1 && soft) return true;
    }
    // The order matters: if the footer procedure finishes the report, do_footer returns false and
    // the header half is not entered with a freed context.
    return do_footer(r, no_footer, soft) && do_header(r, no_header, soft);
}

// Moves down by n lines, or with to_line to line n of the page. A pending line is written first,
// because the move leaves it behind.
void do_skip(xml_report* r, int n, bool to_line) {
    write_pending(r);
    bool footer = r->flags & RS_FOOTER;
    if (to_line) {
        if (!footer && r->depth > 0 && n > r->depth) {
            do_footer(r, false, true);
            return;
        }
        if (!footer && n < r->line && !do_footer(r, false, true)) return;
        // A full-page report is laid out in memory, so the move only changes the line number and
        // writes nothing.
        if (r->flags & REPF_FULL_PAGE) {
            r->line = n;
        } else if (full_xml(r)) {
            xml_sync_in(r);
            int rc = xml_newline(r->xml, n, true);
            xml_sync_out(r);
            if (rc < 0) write_failed(r);
        } else {
            // The loop depends on spool_newline advancing r->line; a target equal to the current
            // line writes nothing.
            while (r->line < n)
                if (spool_newline(r, 1)) write_failed(r);
        }
    } else if (full_xml(r)) {
        if (spool_newline(r, n)) write_failed(r);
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

// An absent count means 1, a negative one 0, and larger values are held at 999.
int skip_count(uint32_t operand) {
    int32_t v = operand ? int_operand(operand, -1) : 1;
    if (v < 0) v = 0;
    return v > 999 ? 999 : v;
}

// The text of a PRINT item's value: formatted with its picture or its type's default form.
int item_text(uint32_t item, char* out, int cap, bool* number) {
    // The value is expected in the bottom entry of the expression stack. An empty stack returns 0
    // and leaves *number alone, so the caller must have set it.
    run_ops(be24(item + DPI_VALUE));
    if (expr_stack.top < 0) return 0;
    uint16_t vsize = expr_stack.size[0];
    uint16_t type = expr_stack.type[0];
    uint16_t size = be16(item + DPI_SIZEWORD);
    int n = 0;
    *number = fld_is_number(vsize);
    if (fld_is_number(vsize)) {
        double v = expr_stack.value[0].number;
        uint32_t pic = be24(item + DPI_PICTURE);
        char picture[300] = {};
        if (pic & NUM_CHAIN_BIT) {
            // The number is already copied to v, so the stack can be emptied before the picture's
            // own chain is evaluated.
            expr_stack.top = -1;
            chain_to_text(pic & NUM_IMMEDIATE_MAX, picture, sizeof picture);
        } else if (pic) {
            std::snprintf(picture, sizeof picture, "%s", reinterpret_cast<const char*>(table_at(pic)));
        }
        char buf[600];
        // picture_compile leaves its result in picture_size and picture_code, so formatting must
        // follow before another picture is compiled. An empty or rejected picture falls through to
        // the type's default form.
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
        // Text is held to 255 characters, then cut or padded to the item's size: "ABC" with size 5
        // becomes "ABC" and two blanks, with size 2 "AB". Size 0 keeps the text's own length.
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

// The program field of that name (case-blind), 0 when none.
uint32_t field_named(const char* name) {
    // The field chain is followed only inside the program image and for at most 65536 steps, so a
    // chain that leads back to itself still ends. Fields without a name are passed over.
    uint32_t limit = current_level ? current_level->ops_length : 0, steps = 0;
    for (uint32_t f = be24(OPH_FIELDS); f && f + FD_SIZE <= limit && steps < 65536; f = be24(f + FD_NEXT), ++steps) {
        uint32_t n = be24(f + FD_NAME);
        if (n && strcasecmp(reinterpret_cast<const char*>(table_at(n)), name) == 0) return f;
    }
    return 0;
}

bool is_program_field(const char* name) { return field_named(name) != 0; }

// The drill spec of a field of an XML report, made on its first use; the value of the other
// field it names is taken afresh.
drill_spec* drill_spec_find(xml_report* r, const char* field, const char* text) {
    drill_spec* d = r->xml->drills;
    while (d && strcasecmp(d->field, field) != 0) d = d->next;
    // The text is parsed only when the field has no spec yet. Later calls find the spec by field
    // name, ignoring case, and do not look at their text argument.
    if (!d) {
        d = new drill_spec;
        drill_spec_parse(d, field, text, is_program_field);
        d->next = r->xml->drills;
        r->xml->drills = d;
        r->xml->flags |= XMLF_STALE;
    }
    // Cleared first, so that the value stays empty when the spec names no other field or that
    // field is not found.
    d->ref_value[0] = 0;
    if (uint32_t f = d->ref_field[0] ? field_named(d->ref_field) : 0) {
        char buf[600];
        const unsigned char* ff = table_at(f);
        // curr_sub is global and is put back after the other field is formatted, so that the item
        // being printed keeps its element number.
        int32_t saved = curr_sub;
        int n = fmt_field(buf, field_addr(nullptr, f, 0, nullptr), be16(f + FD_SIZEWORD) & 0x7FFF, ff[FD_TYPE]);
        curr_sub = saved;
        if (n < 0) n = 0;
        if (n > static_cast<int>(sizeof d->ref_value) - 1) n = sizeof d->ref_value - 1;
        while (n > 0 && buf[n - 1] == ' ') --n;
        std::memcpy(d->ref_value, buf, static_cast<size_t>(n));
        d->ref_value[n] = 0;
    }
    return d;
}

// The drill spec of an item whose value is a lone field with a drill-down text.
drill_spec* item_drill(xml_report* r, uint32_t item) {
    if (!r->xml) return nullptr;
    uint32_t chain = be24(item + DPI_VALUE);
    const unsigned char* op = chain ? table_at(chain) : nullptr;
    // Only a chain of a single field push qualifies. In an expression of several operations no one
    // field stands for the printed value, so it gets no drill spec.
    if (!op || op_next(op) != 0 || op[OPR_OPCODE] != OP_PUSH_FIELD) return nullptr;
    uint32_t f = op_b(op);
    uint32_t text = be24(f + FD_DRILL_BACK), name = be24(f + FD_NAME);
    if (!text || !name) return nullptr;
    return drill_spec_find(r, reinterpret_cast<const char*>(table_at(name)), reinterpret_cast<const char*>(table_at(text)));
}

uint16_t item_attr(xml_report* r, uint32_t item) {
    uint16_t w = be16(item + DPI_ATTR);
    uint16_t a = 0;
    if (w & DPA_UNDERLINE) a |= PA_UNDERLINE;
    if (w & DPA_BOLD) a |= PA_BOLD;
    if (w & DPA_DIM) a |= PA_DIM;
    if (w & DPA_ITALIC) a |= PA_ITALIC;
    if (w & DPA_SUB_SCRIPT) a |= PA_SUB;
    if (w & DPA_SUPER_SCRIPT) a |= PA_SUPER;
    int font = table_at(item)[DPI_FONT];
    // A font of 0 or above PA_FONT means the report's default. The font number shares the word
    // with the attribute bits, hence the mask when they are joined.
    if (font < 1 || font > PA_FONT) font = r->default_font;
    return static_cast<uint16_t>(a | (font & PA_FONT));
}

// The normal form of a section path: "./" dropped, "../" folded, lower case, no trailing
// separator, '/' separators and one leading '/'.
std::string normal_path(const std::string& path) {
    // Components are collected one by one and joined at the end: "\Detail/./Cust/../Order/"
    // becomes "/detail/order". A ".." with nothing before it is ignored, doubled separators add
    // nothing, and an empty result is "/".
    std::vector<std::string> parts;
    std::string comp;
    auto flush = [&] {
        if (comp == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!comp.empty() && comp != ".") {
            parts.push_back(comp);
        }
        comp.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\') flush();
        else comp += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The last component has no separator after it and would be lost without this call.
    flush();
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// REPORT SECTION (or a PRINT item's SECTION clause, a plain name only): makes the section
// current with its colours and style class.
void section_clause(xml_report* r, uint32_t section, uint32_t print_chain) {
    // The path comes from the PRINT item's chain, or else from the section descriptor. With
    // neither, the call steps back to the enclosing section.
    std::string path;
    bool from_print = print_chain != 0;
    if (section || from_print) {
        char text[1025];
        text[0] = 0;
        uint32_t chain = from_print ? print_chain : be24(section + RSEC_NAME);
        if (chain) chain_to_text(chain, text, sizeof text);
        path = text;
        while (!path.empty() && path.back() == ' ') path.pop_back();
        if (path.size() > 198) fatal_error("Report section path too long");
        if (from_print) {
            if (path.find_first_of("/\\.") != std::string::npos)
                fatal_error("Only sub-sections allowed in PRINT (%s)", path.c_str());
            r->xml->flags |= XMLF_DEFER_OPEN;
        }
    } else {
        // Counting separators finds the top level: "/detail" has one and stays as it is, while
        // "/detail/cust" has two and goes back to "/detail".
        std::string now = normal_path(section_now(r));
        if (std::count(now.begin(), now.end(), '/') <= 1) return;
        path = "..";
    }
    // A name without a leading separator lies below the current section: "cust" in "/detail" gives
    // "/detail/cust". The length is checked again afterwards, because the joined path can be
    // longer than the name.
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) path = section_now(r) + "/" + path;
    path = normal_path(path);
    if (path.size() > 198) fatal_error("Report section path too long");
    int hide = 0;
    uint16_t fg = 0, bg = 0;
    char style[40] = {};
    if (section) {
        uint16_t flags = be16(section + RSEC_FLAGS);
        // RSECF_HIDDEN wins when both flags are set. Colours stay 0 and the style empty when their
        // clauses are absent.
        if (flags & RSECF_HIDDEN) hide = 1;
        else if (flags & RSECF_CAN_HIDE) hide = 2;
        if (be24(section + RSEC_FG)) fg = static_cast<uint16_t>(int_operand(be24(section + RSEC_FG), -1));
        if (be24(section + RSEC_BG)) bg = static_cast<uint16_t>(int_operand(be24(section + RSEC_BG), -1));
        clause_text(be24(section + RSEC_STYLE), style, sizeof style);
    }
    set_section(r, path, hide, fg, bg, style);
}

// The element name of a FULL-XML item: its TAG, else "pageno", "expr_<column>", or the name of
// its lone field (with the element number for an element of an array).
std::string item_name(uint32_t item, int column) {
    char tag[100] = {};
    if (uint32_t t = be24(item + DPI_PRINT_TAG)) {
        clause_text(t, tag, sizeof tag);
        // '<', '>' and '?' have a meaning in XML markup and '\' separates section paths, so none
        // of them may stay in an element name.
        for (char* p = tag; *p; ++p)
            if (*p == '\\' || *p == '<' || *p == '>' || *p == '?') *p = '_';
        if (tag[0]) return tag;
    }
    uint32_t chain = be24(item + DPI_VALUE);
    const unsigned char* op = chain ? table_at(chain) : nullptr;
    bool lone = op && op_next(op) == 0;
    if (lone && op[OPR_OPCODE] == OP_BUILTIN && get_be16(op + OPR_A_WORD) == 63) return "pageno";
    if (!lone || op[OPR_OPCODE] != OP_PUSH_FIELD) return "expr_" + std::to_string(column);
    const char* name = reinterpret_cast<const char*>(table_at(be24(op_b(op) + FD_NAME)));
    std::string s = name;
    // Element 3 of a field AMT is named "AMT_3", which keeps the elements of one array apart.
    if (op_c(op) && curr_sub > 0) s += "_" + std::to_string(curr_sub);
    return s;
}

void print_full_xml(xml_report* r, uint32_t item, const char* text, int n, bool number) {
    uint16_t w = be16(item + DPI_ATTR);
    uint16_t attr = item_attr(r, item) & ~uint16_t{PA_FONT};
    // An explicit justification decides; without one, numbers go to the right and text gets no
    // alignment bit.
    int align = w & DPA_JUSTIFY_MASK;
    if (align == DPA_RIGHT || align == DPA_RIGHT_COORD) attr |= PA_RIGHT;
    else if (align == DPA_CENTRE || align == DPA_CENTRE_COORD) attr |= PA_CENTRE;
    else if (!align && number) attr |= PA_RIGHT;
    if (w & DPA_STATIC) attr |= PA_STATIC;
    std::string name = item_name(item, print_column);
    uint16_t fg = 0, bg = 0;
    if (w & DPA_EXTENDED) {
        if (be24(item + DPI_FG)) fg = static_cast<uint16_t>(int_operand(be24(item + DPI_FG), -1));
        if (be24(item + DPI_BG)) bg = static_cast<uint16_t>(int_operand(be24(item + DPI_BG), -1));
    }
    std::string saved;
    uint32_t sec_chain = be24(item + DPI_SECTION);
    if (sec_chain) {
        // The item's sub-section holds for this item only. The section is saved before the switch
        // and restored at the very end, after the line end.
        saved = section_now(r);
        section_clause(r, 0, sec_chain);
    }
    xml_sync_in(r);
    drill_spec* drill = item_drill(r, item);
    int rc = xml_print_line(r->xml, r->xml->cur_section, name.c_str(), text, n, attr, print_column, fg, bg, drill);
    xml_sync_out(r);
    if (rc < 0 && xml_failed(r)) write_failed(r);
    // The line end of the PRINT statement belongs to the sub-section.
    if (w & DPA_END_OF_LINE) do_skip(r, 1, false);
    else print_column = static_cast<int16_t>(print_column + n + 1);
    if (sec_chain) set_section(r, saved, 0, 0, 0, "");
}

}  // namespace

int activate_report(uint32_t report, int show_message, int error_branch, int is_report) {
    return activate(report, show_message != 0, error_branch != 0, is_report != 0, nullptr);
}

void report_layout(uint32_t report, uint32_t item) {
    xml_report* r = find_report(report);
    // A page end is left until something is printed past the depth, so a report that ends exactly
    // on a full page gets no extra page. A pending line blocks it, which keeps a line from being
    // split over two pages. If a page procedure finished the report, r is gone and the item is
    // dropped.
    if (!(r->flags & (uint32_t{REPF_FULL_PAGE} | RS_FOOTER | RS_LINE_PENDING)) && r->depth > 0 && r->line > r->depth &&
        !do_page(r, false, false, true))
        return;
    char text[300];
    bool number = false;
    // The value is taken after any page end, so it reflects whatever the header and footer
    // procedures changed.
    int n = item_text(item, text, 255, &number);
    uint32_t col = be24(item + DPI_COL), line = be24(item + DPI_ROW);
    if (col) {
        int c = int_operand(col, -1);
        print_column = static_cast<int16_t>(c < 1 ? 1 : c > 32767 ? 32767 : c);
    }
    if (line) {
        int l = int_operand(line, -1);
        r->line = l < 1 ? 1 : l;
    }
    if (full_xml(r)) {
        print_full_xml(r, item, text, n, number);
        return;
    }
    if (r->flags & REPF_FULL_PAGE) {
        r->cur_set = r->line >= 1 && r->line <= r->line_sets ? r->line - 1 : 0;
    }
    char* chars = r->line_chars();
    uint16_t* attrs = r->line_attrs();
    drill_spec** drills = r->line_drills();
    uint16_t attr = item_attr(r, item);
    drill_spec* drill = item_drill(r, item);
    // The drill spec covers only the text between the outer blanks: for "  42 " cells 2 and 3 of
    // the item. In an item of blanks only, first ends above last and no cell gets it.
    int first = 0, last = n - 1;
    while (first < n && text[first] == ' ') ++first;
    while (last >= first && text[last] == ' ') --last;
    for (int i = 0; i < n; ++i) {
        // Columns count from 1 and cells from 0, and what passes the width is cut: five characters
        // at column 78 of an 80 wide report store three.
        int c = print_column - 1 + i;
        if (c < 0 || c >= r->width) break;
        chars[c] = text[i];
        attrs[c] = attr;
        drills[c] = drill && i >= first && i <= last ? drill : nullptr;
    }
    // A full-page report has no pending line, so only the page is marked as used. Otherwise the
    // line stays in the buffer and later items can still add to it.
    if (r->flags & REPF_FULL_PAGE) r->flags &= ~RS_PAGE_EMPTY;
    else r->flags |= RS_LINE_PENDING;
    if (be16(item + DPI_ATTR) & DPA_END_OF_LINE) {
        do_skip(r, 1, false);
    } else {
        // One column is left free between items: five characters printed at column 10 put the next
        // item at 16.
        print_column = static_cast<int16_t>(print_column + n + 1);
    }
}

void print_section(uint32_t report, uint32_t section) {
    xml_report* r = find_report(report);
    // Sections exist only in FULL-XML reports; for others the statement still activates the report
    // but does nothing more.
    if (!full_xml(r)) return;
    section_clause(r, section, 0);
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

// The result can be dropped in both calls, as nothing uses the context afterwards.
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
        // Noted now, because the context may be deleted before the screen channel is dropped.
        bool screen = screen_report == r;
        // A report that is not current had its descriptor closed when another one was activated;
        // it is opened again so that close_xml_spool can complete the file.
        if (report != lvl->cur_report && r->has_file && !r->fd) open_spool(r, r->title);
        close_xml_spool(r);
        // The slot is emptied at once, even if the context lives on for a page procedure, so later
        // statements no longer find the report.
        slot = nullptr;
        // Inside a page-end procedure of the report the context is freed when that returns.
        if (r->page_procs) {
            r->flags |= RS_FINISHED;
        } else {
            delete r->xml;
            delete r;
        }
        if (screen) {
            drop_screen_channel();
            status_printf("Report finished");
            status_pending = 1;
            status_flush();
        }
    }
    // Cleared even when another report was current; the next statement on that one then goes
    // through activate again.
    lvl->cur_report = 0;
}

void set_report(uint32_t report, uint32_t chain, int attribute) {
    prog_ctx* lvl = current_level;
    // Without a report given, this takes the current report, not the default one, and it activates
    // nothing. If there is no context, the value is not evaluated.
    if (!report) report = lvl ? lvl->cur_report : 0;
    xml_report* r = report ? slot_of(report) : nullptr;
    if (r && chain) {
        expr_stack.top = -1;
        run_ops(chain);
        // A result that is not a number, or no result at all, counts as 0.
        double v = expr_stack.top >= 0 && fld_is_number(expr_stack.size[expr_stack.top])
                       ? expr_stack.value[expr_stack.top].number
                       : 0.0;
        switch (attribute) {
            case SETREP_FONT: {
                long f = std::lround(v);
                // The old default is kept to recognise the cells that still carry it; a blank with
                // any other attribute is left as printed.
                uint16_t was = static_cast<uint16_t>(r->default_font);
                r->default_font = static_cast<int16_t>(f < 0 || f > 15 ? 0 : f);
                // Columns not printed yet take the new default.
                size_t cells = r->attrs ? static_cast<size_t>(r->line_sets) * (r->width + 2) : 0;
                for (size_t i = 0; i < cells; ++i)
                    if (r->chars[i] == ' ' && r->attrs[i] == was) r->attrs[i] = static_cast<uint16_t>(r->default_font);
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

// Returns false for an empty slot. spool_path points into the context itself, so it is valid only
// until the report is finished, and page and line are cut to 16 bits.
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
