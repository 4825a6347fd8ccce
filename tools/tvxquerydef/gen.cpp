// Lst->Rpt's report program generator: from a list query it makes the same query with
// "format is rpt" and a whole report program (totals, subtotals and change flags, headers with
// the title lines, date, time and page number, the column titles, one before and after section
// per group of break fields, the detail and the report footer). Columns are spread over the
// report width; a title wider than its field is re-flowed over several lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/names.h"
#include "screen/msg.h"
#include "tools/enq/writer.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

// Counted in characters of the statement text built so far, not in report columns.
constexpr int TITLE_ROW_LIMIT = 800;  // a column-title statement stops taking items here
constexpr int FLOW_WIDTH = 40;        // re-flowed title lines stay below this width

using group = std::vector<const sel_field*>;

bool quoted(const std::string& s) { return !s.empty() && (s[0] == '"' || s[0] == '\''); }
// A field with one occurrence gets no subscript. Occurrence 3 of a field with occurs 12 gives
// "[3]", and ref puts the name in front of it.
std::string suffix(const sel_field* f) { return f->occurs > 1 ? "[" + std::to_string(f->occurrence) + "]" : ""; }
std::string ref(const sel_field* f) { return f->name + suffix(f); }

// Groups hold pointers into q.fields, so comparing two groups compares field identity and order: a
// break on A then B is not the same group as B then A. A null list gives an empty group.
group to_group(const field_ref* r) {
    group g;
    for (; r; r = r->next) g.push_back(r->field);
    return g;
}
bool same(const field_ref* r, const group& g) { return to_group(r) == g; }
bool same(const field_ref* a, const field_ref* b) { return to_group(a) == to_group(b); }

int title_len(const std::string& s) { return int(s.size()); }

// run drives everything and appends program text to out in statement order. prepare_layout must
// come first among the section writers, because it fills printed, the field widths and columns,
// has_unique and SF_BREAKS_ARE_PAGES, which the others only read. collect_groups must come before
// the loops over groups. The results are stored in the query's own sel_field records, so q is
// changed by a run and must outlive the generator.
class generator {
public:
    explicit generator(query_def& q) : q(q) {}
    std::string run();

private:
    // With eol false the caller's text must already end in a newline.
    void line(const std::string& text, bool eol = true) {
        out += text;
        if (eol) out += '\n';
    }
    void prepare_layout();
    void centre(sel_field* f);
    void reflow(sel_field* f);
    void declarations();
    void page_header();
    void column_titles();
    void collect_groups();
    std::string detail_item(const sel_field* f) const;
    void detail_line();
    void sums(const char* prefix, bool subtotal, const group* g, bool skip_after);

    query_def& q;
    std::string out;
    // Fields in output order, which need not be the order of q.fields. It may hold suppressed
    // fields named in q.field_order, so detail_line tests the flag again.
    std::vector<sel_field*> printed;
    int printed_count = 0, total_width = 0;
    // True when a selected, printed field has SF_UNIQUE; detail_line then writes one print
    // statement per field instead of one for the whole line.
    bool has_unique = false;
    // Distinct break groups in the order found; each gives one before and one after section.
    std::vector<group> groups;
};

// Every title line of the field centred in the field's title width.
void generator::centre(sel_field* f) {
    for (text_line* t = f->titles; t; t = t->next) {
        // Old leading blanks are dropped first, so centring again after reflow does not add up
        // padding. With a title width of 10, "Name" gets (10 - 4) / 2 = 3 blanks; an odd remainder
        // falls on the right.
        size_t start = t->text.find_first_not_of(' ');
        std::string bare = start == std::string::npos ? "" : t->text.substr(start);
        int pad = (f->title_width - title_len(bare)) / 2;
        t->text = std::string(size_t(std::max(pad, 0)), ' ') + bare;
    }
}

// Re-flows the title over as many lines as make it narrowest: words move from the end of a line
// to the front of the next while that line stays below 40 and not longer than the one above.
void generator::reflow(sel_field* f) {
    std::vector<std::string> words;
    for (text_line* t = f->titles; t; t = t->next) {
        std::string w;
        // The appended blank closes the last word of each line. Blanks and hyphens both end a word
        // and neither is kept.
        for (char c : t->text + " ") {
            if (c == ' ' || c == '-') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
    }
    if (words.empty()) return;
    int best = FLOW_WIDTH;
    std::vector<std::vector<std::string>> kept;
    // Tries one line, then two, and so on up to one word per line. "Total Sales Amount" over a
    // field of width 8 gives widths 18 (k = 1), 11 ("Total Sales", "Amount") and 6 (one word
    // each); 6 fits the field, so the search ends there.
    for (size_t k = 1; k <= words.size(); ++k) {
        std::vector<std::vector<std::string>> lines(k);
        lines[0] = words;
        // Length of the words joined by single blanks. An empty line counts as -1, so that adding
        // a first word of 6 letters gives -1 + 6 + 1 = 6, with no blank charged for it.
        auto len = [&](size_t i) {
            if (lines[i].empty()) return -1;
            int n = -1;
            for (auto& w : lines[i]) n += int(w.size()) + 1;
            return n;
        };
        // Passes repeat until nothing moves. This ends because words only ever move towards later
        // lines.
        for (bool moved = true; moved;) {
            moved = false;
            // Runs from the bottom up, so a lower line makes room before the one above it is
            // examined. With k = 1 the body is never entered.
            for (size_t j = k - 1; j >= 1; --j) {
                if (lines[j - 1].empty()) continue;
                int w = int(lines[j - 1].back().size());
                int grown = len(j) + w + 1;
                if (grown < FLOW_WIDTH && (len(j - 1) >= FLOW_WIDTH || grown <= len(j - 1))) {
                    lines[j].insert(lines[j].begin(), lines[j - 1].back());
                    lines[j - 1].pop_back();
                    moved = true;
                }
            }
        }
        int width = 0;
        for (size_t i = 0; i < k; ++i) width = std::max(width, len(i));
        // Strictly narrower only, so among equal widths the arrangement with fewer lines wins.
        // best starts at 40, so if no arrangement is below 40 wide nothing is kept and the title
        // stays as it was.
        if (width < best) {
            best = width;
            kept = lines;
            if (width <= f->width) break;
        }
    }
    if (kept.empty()) return;
    // The kept lines replace the title records in order; empty lines are left out.
    text_line** at = &f->titles;
    for (auto& l : kept) {
        if (l.empty()) continue;
        std::string text;
        for (auto& w : l) text += (text.empty() ? "" : " ") + w;
        // Existing records are reused and new ones are made only when they run out; the null
        // written after the loop cuts off any left over.
        if (!*at) *at = q.reg.make<text_line>();
        (*at)->text = text;
        at = &(*at)->next;
    }
    *at = nullptr;
    // Relies on the caller passing only fields whose title is wider than the field, because then
    // title_width is exactly what was counted in total_width. Width 8 with a title going from 18
    // to 6 changes the total by 8 - 18 = -10.
    total_width += std::max(f->width, best) - f->title_width;
    f->title_width = best;
}

void generator::prepare_layout() {
    // The explicit field order comes first; selected, unsuppressed fields it does not name follow
    // in query order.
    for (const field_ref* r = q.field_order; r; r = r->next) printed.push_back(r->field);
    for (sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && !(f->flags & SF_SUPPRESS) &&
            std::find(printed.begin(), printed.end(), f) == printed.end())
            printed.push_back(f);
    for (sel_field* f = q.fields; f; f = f->next)
        f->width = field_width(f->type, f->disp_size ? f->disp_size : f->size, f->disp_type);
    for (sel_field* f = q.fields; f; f = f->next) {
        if (f->flags & SF_SUPPRESS) continue;
        // An untitled field takes its own name as title, except where qd_digit_name holds: that
        // field stays untitled with title width 0.
        if (!f->titles && !qd_digit_name(f->name)) {
            f->titles = q.reg.make<text_line>();
            f->titles->text = f->name;
        }
        f->title_width = 0;
        for (text_line* t = f->titles; t; t = t->next) {
            // Quotes must go before the width is measured, or they would count as two columns.
            // column_titles puts quotes back when it writes the text. A lone quote becomes an
            // empty title.
            if (quoted(t->text)) t->text = t->text.size() >= 2 ? t->text.substr(1, t->text.size() - 2) : "";
            f->title_width = std::max(f->title_width, title_len(t->text));
        }
        centre(f);
        total_width += std::max(f->width, f->title_width);
        ++printed_count;
    }
    // Only titles wider than their field are re-flowed, and those with SF_TITLES keep their lines.
    // centre runs again because reflow changes title_width.
    for (sel_field* f = q.fields; f; f = f->next) {
        if (f->flags & (SF_SUPPRESS | SF_TITLES) || f->width >= f->title_width) continue;
        reflow(f);
        centre(f);
    }
    int report = q.report_width.empty() ? 132 : std::atoi(q.report_width.c_str());
    int available = report - total_width, n = printed_count;
    // The free space is first shared over n + 1 gaps, margins included. If that gives nothing,
    // only the n - 1 gaps between columns are used: 3 free columns and 3 fields give 3 / 4 = 0,
    // then 3 / 2 = 1. The gap is at least 1, so when the fields need more than the report width
    // the columns run past it instead of overlapping.
    int gap = available / (n + 1);
    if (gap <= 0 && n > 1) gap = available / (n - 1);
    if (gap <= 0 || n == 1) gap = 1;
    // What the division leaves over is handed out one column at a time from the left. With 33 free
    // and 3 fields the gap is 8 and spare is 1, so the first field starts at column 8 and is
    // followed by 9 blanks, the next by 8.
    int spare = available - (n + 1) * gap;
    int col = spare > 0 ? gap : 1;
    for (sel_field* f : printed) {
        f->column = col;
        col += std::max(f->width, f->title_width) + gap;
        if (spare > 0) {
            ++col;
            --spare;
        }
    }
    // A subtotal over the very break list of q.unique_record is printed by the detail line itself,
    // which run then places in that group's after section. The flag makes detail_item use the
    // sub-tot- field and makes sums leave it out.
    for (sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && (f->flags & SF_SUBTOTAL) && same(f->breaks, q.unique_record))
            f->flags |= SF_BREAKS_ARE_PAGES;
    for (sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && (f->flags & SF_UNIQUE) && !(f->flags & SF_SUPPRESS)) has_unique = true;
}

void generator::declarations() {
    // The name last declared for totals, subtotals and change flags in turn. Elements of one array
    // that follow each other in q.fields share a name, so the array is declared once.
    std::string last[3];
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED)) continue;
        if ((f->flags & SF_TOTAL) && last[0] != f->name) {
            line("field total-" + f->name + " like " + f->name);
            last[0] = f->name;
        }
        if ((f->flags & SF_SUBTOTAL) && last[1] != f->name) {
            line("field sub-tot-" + f->name + " like " + f->name);
            last[1] = f->name;
        }
        if ((f->flags & SF_UNIQUE) && last[2] != f->name) {
            // The change flag repeats the occurs of its field, so that new- can take the same
            // subscript from ref.
            line("field new-" + f->name + " pic 9" + (f->occurs > 1 ? " occurs " + std::to_string(f->occurs) : ""));
            last[2] = f->name;
        }
    }
}

void generator::page_header() {
    line("header");
    int R = q.report_width.empty() ? 0 : std::atoi(q.report_width.c_str());
    char buf[256];
    if (!q.title_lines) {
        if (R) {
            // The date, time and page block needs about 35 columns at the right edge. Width 100
            // gives columns 65, 78, 88 and 96; a report of 40 or less starts it at column 1.
            int C = R > 40 ? R - 35 : 1;
            std::snprintf(buf, sizeof buf,
                          "\tprint today() in col %d\n\t\ttod() in col %d\n\t\t\"Pageno.\" in col %d\n\t\tpageno() in col %d",
                          C, C + 13, C + 23, C + 31);
            line(buf);
        } else {
            line("\tprint today() in col 95\n\t\ttod() in col 108\n\t\t\"Pageno.\" in col 118\n\t\tpageno() in col 126");
        }
    }
    // The inner loop advances t over all neighbouring records with the same line number, so each
    // round writes one print statement and the outer loop has no step of its own.
    for (const text_line* t = q.title_lines; t;) {
        const text_line* first = t;
        std::string texts;
        for (int n = t->line; t && t->line == n; t = t->next) texts += t->text;
        int C, E;
        if (R) {
            // Centres the title on the page: width 80 and a title of 30 give C = 25 and E = 55. E
            // marks where the title ends and decides below what still fits to its right.
            C = R / 2 - first->width / 2;
            if (C <= 0) C = 1;
            E = C + first->width;
        } else {
            C = 66 - first->width / 2;
            E = 66 + first->width / 2;
        }
        // first_len splits the text so that "in col" lands directly after the first item; the rest
        // follows it. The clamp keeps substr within the text.
        size_t cut = std::min(size_t(std::max(first->first_len, 0)), texts.size());
        line("\tprint " + texts.substr(0, cut) + " in col " + std::to_string(C) + " " + texts.substr(cut));
        if (first->line != 1) continue;
        if (R) {
            // The date is dropped first, then the time; the page number is always printed. With R
            // = 80 and E = 55, 55 + 35 does not fit but 55 + 22 = 77 does, so the time goes to
            // column 58 and the page number to 76.
            if (E + 35 < R)
                std::snprintf(buf, sizeof buf,
                              "\t\ttoday () in col %d\n \t\ttod() in col %d\n \t\t\"Pageno.\" in col %d\n \t\tpageno() in col %d",
                              R - 35, R - 22, R - 12, R - 4);
            else if (E + 22 < R)
                std::snprintf(buf, sizeof buf,
                              "\t\ttod() in col %d\n \t\t\"Pageno.\" in col %d\n \t\tpageno() in col %d", R - 22,
                              R - 12, R - 4);
            else
                std::snprintf(buf, sizeof buf, "\t\t\"Pageno.\" in col %d\n \t\tpageno() in col %d", R - 12, R - 4);
            line(buf);
        } else {
            std::string s;
            if (E < 95) s += "\t\ttoday () in col 95\n";
            if (E < 108) s += "\t\ttod() in col 108\n";
            s += "\t\t\"Pageno.\" in col 118\n\t\tpageno() in col 126";
            line(s);
        }
    }
    line("\tskip 1");
    column_titles();
    line("\tskip 1");
}

void generator::column_titles() {
    // One print statement per title row. Shorter titles simply have no item in later rows, and the
    // first row without any title ends the loop before its statement is written.
    for (int row = 0;; ++row) {
        bool any = false;
        std::string text = "\tprint\n";
        bool full = false;
        for (const sel_field* f : printed) {
            const text_line* t = f->titles;
            for (int i = 0; t && i < row; ++i) t = t->next;
            if (!t) continue;
            any = true;
            // Once the row is full the loop goes on without adding items, so the message appears
            // once per row. The limit is tested before an item is added, so the text can end a
            // little above it.
            if (full) continue;
            if (int(text.size()) >= TITLE_ROW_LIMIT) {
                status_clear();
                status_printf("%s", qd_msg(15325));
                full = true;
                continue;
            }
            std::string quote = quoted(t->text) ? "" : "\"";
            text += "\t\t" + quote + t->text + quote + " in col " + std::to_string(f->column) + "\n";
        }
        if (!any) break;
        line(text, false);
    }
}

void generator::collect_groups() {
    // Keeps the first place of a group and ignores repeats, so a subtotal and a page break on the
    // same fields share one before and one after section.
    auto add = [this](const group& g) {
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    };
    for (const sel_field* f = q.fields; f; f = f->next) {
        if ((f->flags & SF_UNIQUE) && !(f->flags & SF_SUPPRESS)) add(group{f});
        if (f->flags & SF_SUBTOTAL) add(to_group(f->breaks));
    }
    if (q.page_breaks) add(to_group(q.page_breaks));
    if (q.unique_record) add(to_group(q.unique_record));
}

std::string generator::detail_item(const sel_field* f) const {
    std::string s = (f->flags & SF_BREAKS_ARE_PAGES) ? "sub-tot-" : "";
    // Such a field has no usable name in the report, so its expression is printed, its lines
    // joined by blanks.
    if (qd_digit_name(f->name)) {
        std::string e;
        for (const text_line* t = f->expr; t; t = t->next) e += (e.empty() ? "" : " ") + t->text;
        s += e;
    } else {
        s += ref(f);
    }
    s += " in col " + std::to_string(f->column);
    if (!f->disp_pic.empty()) s += " pic is " + f->disp_pic;
    return s;
}

void generator::detail_line() {
    // Without change flags one print statement takes all columns. With them each field needs its
    // own statement, since a unique field's is wrapped in an if; nonewline keeps them on one
    // report line and the final skip ends it.
    if (!has_unique) {
        line("\tprint");
        for (const sel_field* f : printed)
            if (!(f->flags & SF_SUPPRESS)) line("\t\t" + detail_item(f));
        return;
    }
    for (const sel_field* f : printed) {
        if (f->flags & SF_SUPPRESS) continue;
        // The keyword is no_new_line: written as one word so that the formatter reads it.
        std::string stmt = "\tprint " + detail_item(f) + " nonewline";
        if (f->flags & SF_UNIQUE) stmt = "\tif (new-" + ref(f) + ")\n\t" + stmt + "\n\tendif";
        line(stmt);
    }
    line("\tskip");
}

// The rule and value lines of the subtotals of a group (subtotal) or of the totals; a
// suppressed field is printed by name instead of in its column.
void generator::sums(const char* prefix, bool subtotal, const group* g, bool skip_after) {
    // rule and value grow side by side, column for column; hidden collects whole statements for
    // the suppressed fields.
    std::string rule = "\tprint", value = "\tprint", hidden;
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED)) continue;
        if (subtotal) {
            // g is read only for subtotals, so the totals call may pass null.
            if (!(f->flags & SF_SUBTOTAL) || (f->flags & SF_BREAKS_ARE_PAGES) || !same(f->breaks, *g)) continue;
        } else if (!(f->flags & SF_TOTAL)) {
            continue;
        }
        std::string pic = f->disp_pic.empty() ? "" : " pic is " + f->disp_pic;
        if (f->flags & SF_SUPPRESS) {
            hidden += "\tprint \"" + ref(f) + " = \" " + prefix + ref(f) + pic + "\n";
        } else {
            rule += "\n\t\t\"" + std::string(size_t(std::max(f->width, 0)), '-') + "\" in col " + std::to_string(f->column);
            value += "\n\t\t" + std::string(prefix) + ref(f) + " in col " + std::to_string(f->column) + pic;
        }
    }
    bool written = false;
    // The bare "\tprint" is 6 characters, so a longer text means that at least one column was
    // added.
    if (rule.size() > 7) {
        line(rule);
        line(value);
        written = true;
    }
    if (!hidden.empty()) {
        // hidden already ends in a newline; without the skip that follows subtotals, the extra one
        // leaves a blank line in the program.
        line(hidden, !skip_after);
        written = true;
    }
    if (skip_after && written) line("\tskip");
}

std::string generator::run() {
    // The query text is taken before prepare_layout, which strips title quotes, re-flows titles
    // and sets flags in q.
    out = enq_write_query_text(q);
    line("format is rpt");
    prepare_layout();
    declarations();
    line("report header\n\tpage");
    for (const sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && (f->flags & SF_TOTAL)) line("\tset total-" + ref(f) + " = 0");
    page_header();
    collect_groups();
    // The before sections prepare their group: change flag set to 1, subtotals back to 0, and a
    // new page where the group is the page break.
    for (const group& g : groups) {
        std::string head = "before";
        for (const sel_field* f : g) head += " " + ref(f);
        line(head);
        for (const sel_field* f = q.fields; f; f = f->next) {
            if (!(f->flags & SF_SELECTED)) continue;
            if ((f->flags & SF_UNIQUE) && g == group{f}) line("\tset new-" + ref(f) + " = 1");
            if ((f->flags & SF_SUBTOTAL) && same(f->breaks, g)) line("\tset sub-tot-" + ref(f) + " = 0");
        }
        if (q.page_breaks && same(q.page_breaks, g)) line("\tpage");
    }
    line("\ndetail");
    // With a unique_record the detail section only accumulates, and the line is printed once per
    // group in its after section.
    if (!q.unique_record) detail_line();
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED)) continue;
        if (f->flags & SF_TOTAL) line("\tset total-" + ref(f) + " += " + ref(f));
        if (f->flags & SF_SUBTOTAL) line("\tset sub-tot-" + ref(f) + " += " + ref(f));
        // Cleared after the detail line has been printed, so the field shows on the first record
        // of its group and stays blank until the next before section sets the flag.
        if (f->flags & SF_UNIQUE) line("\tset new-" + ref(f) + " = 0");
    }
    for (const group& g : groups) {
        std::string head = "after";
        for (const sel_field* f : g) head += " " + ref(f);
        line(head);
        // The group's line must come before its subtotals, which are printed beneath it.
        if (q.unique_record && same(q.unique_record, g)) detail_line();
        sums("sub-tot-", true, &g, true);
    }
    line("report footer");
    sums("total-", false, nullptr, false);
    return out;
}

}  // namespace

// Replaces out and reports success in every case. q comes back with its layout, titles and flags
// altered.
bool gen_report_program(query_def& q, std::string& out) {
    generator g(q);
    out = g.run();
    return true;
}
