// The list statements: titles, order, pictures, suppression, sorting, page breaks, group
// indication, totals and subtotals with their breaks, title and label lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "frontend/names.h"
#include "tools/tvxlistfmt/list.h"
#include "tools/tvxlistfmt/messages.h"

int list_def::find(const std::string& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (strncasecmp(columns[i].name.c_str(), name.c_str(), 30) == 0) return static_cast<int>(i);
    return -1;
}

namespace {

constexpr int32_t C_LIST = 0x80000;

bool is_kw(int32_t t) { return t != TOK_EOF && t > TOK_RAW; }
int kw(int32_t t) { return is_kw(t) ? keyword_token(t) : -1; }
bool is_statement(int32_t t) { return t == TOK_EOF || (is_kw(t) && (t & C_LIST)); }

struct failed {};

struct compiler {
    list_def& d;
    bool pending = false;
    int32_t cur = 0;
    int field_sets = 0;
    bool seen_sort = false, seen_summary = false, seen_title = false, seen_label = false;

    explicit compiler(list_def& def) : d(def) {}

    int32_t next() {
        if (pending) {
            pending = false;
            return cur;
        }
        cur = gettok();
        if (cur != TOK_EOF) lex_flags = 0;
        return cur;
    }
    void back() { pending = true; }
    void skip_statement() {
        while (!is_statement(next())) {
        }
        back();
    }
    void optional(int token) {
        if (kw(next()) != token) back();
    }
    [[noreturn]] void fail(int n) {
        // With a token read ahead, the error belongs to the one before it.
        if (pending) {
            int line = lex_line;
            char text[LEX_TEXT_SIZE];
            std::memcpy(text, lex_text, sizeof text);
            lex_line = lex_prev_line;
            std::memcpy(lex_text, lex_prev_text, sizeof text);
            syntax_error(n);
            lex_line = line;
            std::memcpy(lex_text, text, sizeof text);
        } else {
            syntax_error(n);
        }
        throw failed{};
    }
    void message(int n) { compile_error(msg_text(n), lex_text); }
    bool whole(int32_t t, long* out) {
        if (t != TOK_NUMBER || fld_decimals(lex_size) || lex_value < 0 || lex_text[0] == '-' || lex_text[0] == '+')
            return false;
        *out = static_cast<long>(lex_value);
        return true;
    }

    // A column by name with its optional literal subscript.
    int column_ref() {
        std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", lex_text);
        int c = d.find(lex_text);
        if (c < 0) fail(16);
        int occurs = d.columns[c].occurs;
        if (kw(next()) == KW_LBRACKET) {
            long n;
            if (!whole(next(), &n)) fail(74);
            if (kw(next()) != KW_RBRACKET) fail(74);
            if (occurs <= 1) fail(76);
            if (n < 1 || n > occurs) fail(77);
            return c + static_cast<int>(n) - 1;
        }
        back();
        if (occurs > 1) fail(75);
        return c;
    }

    std::vector<int> field_set() {
        std::vector<int> set;
        for (;;) {
            int32_t t = next();
            if (t != TOK_NAME) {
                back();
                break;
            }
            set.push_back(column_ref());
        }
        if (set.empty()) fail(13);
        if (++field_sets > 50) message(LM_FIELD_SETS);
        return set;
    }

    // Names up to the next statement keyword.
    std::vector<int> name_list() {
        std::vector<int> list;
        for (;;) {
            int32_t t = next();
            if (is_statement(t)) {
                back();
                return list;
            }
            if (t != TOK_NAME) fail(13);
            list.push_back(column_ref());
        }
    }

    void subtotal() {
        optional(KW_ON);
        if (next() != TOK_NAME) fail(13);
        int c = column_ref();
        list_column& col = d.columns[c];
        if (!fld_is_number(col.size)) fail(86);
        if (col.flags & LC_SUBTOTALLED) fail(41);
        if (kw(next()) != KW_WITH || kw(next()) != KW_BREAKS) fail(99);
        optional(KW_ON);
        subtotal_rec s;
        s.column = c;
        s.breaks = field_set();
        if (kw(next()) == KW_WITHIN) {
            if (s.breaks.size() != 1) {
                message(LM_WITHIN_ONE);
                throw failed{};
            }
            const list_column& b = d.columns[s.breaks[0]];
            bool numeric = fld_is_number(b.size);
            for (;;) {
                int32_t t = next();
                if (is_statement(t)) {
                    back();
                    break;
                }
                if (numeric) {
                    if (t != TOK_NUMBER && t != TOK_DATE && t != TOK_TIME) fail(9);
                    if (!s.number_limits.empty() && lex_value <= s.number_limits.back()) fail(97);
                    s.number_limits.push_back(lex_value);
                } else {
                    if (t != TOK_ALPHA) fail(8);
                    std::string v = lex_text;
                    if (v.size() > static_cast<size_t>(b.element_length)) fail(48);
                    v.resize(static_cast<size_t>(b.element_length), ' ');
                    if (!s.text_limits.empty() && v <= s.text_limits.back()) fail(97);
                    s.text_limits.push_back(v);
                }
            }
            d.bands = true;
        } else {
            back();
        }
        col.flags |= LC_SUBTOTALLED;
        col.subtotal = static_cast<int>(d.subtotals.size());
        d.subtotals.push_back(s);
        d.subtotal_mode = true;
    }

    void title_line(bool label) {
        if ((label && seen_title) || (!label && seen_label)) syntax_error(94);
        if (label) seen_label = true;
        else seen_title = true;
        int32_t t = next();
        if (t != TOK_NUMBER) fail(0);
        long n;
        if (!whole(t, &n) || n < 1 || n > 9) fail(10);
        int line = static_cast<int>(n) - 1;
        if (label) {
            d.labels = true;
            d.headings_off = true;
        } else {
            d.title_given = true;
        }
        if (d.title_lines < n) d.title_lines = static_cast<int>(n);
        optional(KW_ARE);
        if (d.heading.size() < 9) d.heading.resize(9);
        std::string& text = d.heading[line];
        int pos = 0;
        int limit = label ? 2048 : 2048;
        int first_item = static_cast<int>(d.titles.size());
        for (;;) {
            int32_t u = next();
            if (is_statement(u)) {
                back();
                break;
            }
            if (u == TOK_ALPHA) {
                std::string v = lex_text;
                if (pos + static_cast<int>(v.size()) > limit) fail(95);
                if (text.size() < static_cast<size_t>(pos) + v.size()) text.resize(static_cast<size_t>(pos) + v.size(), ' ');
                text.replace(static_cast<size_t>(pos), v.size(), v);
                pos += static_cast<int>(v.size());
                continue;
            }
            if (u != TOK_NAME) fail(13);
            title_item it;
            it.line = line;
            it.position = pos;
            it.column = column_ref();
            const list_column& c = d.columns[it.column];
            it.size = c.display_size;
            it.has_picture = c.has_picture;
            it.picture = c.picture;
            int width = c.has_picture ? picture_code_width(c.picture.c_str())
                                      : field_width(c.type, c.display_size, c.display_type);
            if (kw(next()) == KW_PIC) {
                optional(KW_ARE);
                lex_flags = LEX_RAW_REQUEST;
                next();
                if (picture_compile(lex_text) < 0) fail(42);
                if (fld_is_number(picture_size) != fld_is_number(c.size)) fail(46);
                it.size = picture_size;
                it.has_picture = fld_is_number(picture_size);
                it.picture = picture_code;
                width = picture_width;
            } else {
                back();
            }
            if (pos + width > limit) fail(95);
            d.titles.push_back(it);
            pos += width;
        }
        if (!label) {
            // A title line is centred on the page width, its items with it.
            int shift = (d.width - pos) / 2;
            if (shift > 0) {
                text.insert(0, static_cast<size_t>(shift), ' ');
                for (size_t i = static_cast<size_t>(first_item); i < d.titles.size(); ++i) d.titles[i].position += shift;
            }
        }
    }

    void display() {
        int w = kw(next());
        if (w != KW_TYPE && w != KW_PIC) fail(0);
        optional(KW_OF);
        if (next() != TOK_NAME) fail(13);
        list_column& c = d.columns[column_ref()];
        optional(KW_ARE);
        if (w == KW_TYPE) {
            char t;
            switch (kw(next())) {
            case KW_ALPHA: t = 'A'; break;
            case KW_DATE: t = 'D'; break;
            case KW_MONEY: t = '1'; break;
            case KW_DECIMAL: t = 'N'; break;
            case KW_TIME: t = 'T'; break;
            case KW_STRING: t = 'S'; break;
            default: fail(43);
            }
            bool numeric = fld_is_number(c.size);
            if ((t == 'A' || t == 'S') == numeric) fail(44);
            c.display_type = t;
            return;
        }
        lex_flags = LEX_RAW_REQUEST;
        next();
        if (picture_compile(lex_text) < 0) fail(42);
        if (fld_is_number(picture_size) != fld_is_number(c.size)) fail(46);
        c.display_size = picture_size;
        if (fld_is_number(picture_size)) {
            c.has_picture = true;
            c.picture = picture_code;
            c.display_width = picture_width;
        }
    }

    void field_statement() {
        int w = kw(next());
        if (w == KW_ORDER) {
            optional(KW_ARE);
            d.order = name_list();
            return;
        }
        if (w != KW_TITLE) fail(0);
        optional(KW_OF);
        if (next() != TOK_NAME) fail(13);
        list_column& c = d.columns[column_ref()];
        optional(KW_ARE);
        std::vector<std::string> lines;
        for (int32_t t = next();; t = next()) {
            if (t != TOK_ALPHA) {
                if (lines.empty()) fail(8);
                back();
                break;
            }
            if (std::strlen(lex_text) > 39) fail(96);
            if (lines.size() == 9) {
                message(LM_FIELD_TITLES);
                throw failed{};
            }
            lines.push_back(lex_text);
        }
        c.titles = lines;
        c.flags |= LC_TITLE_GIVEN;
        d.field_titles = true;
    }

    void statement(int32_t t) {
        switch (kw(t)) {
        case KW_NEW:
            if (kw(next()) != KW_PAGE) fail(0);
            optional(KW_ON);
            d.new_page_sets.push_back(field_set());
            break;
        case KW_TOTAL: {
            optional(KW_ON);
            if (next() != TOK_NAME) fail(13);
            list_column& c = d.columns[column_ref()];
            if (!fld_is_number(c.size)) fail(86);
            if (c.flags & LC_TOTALLED) fail(41);
            c.flags |= LC_TOTALLED;
            d.totals = true;
            break;
        }
        case KW_SUB_TOTAL: subtotal(); break;
        case KW_DISTINCT: {
            if (kw(next()) == KW_RECORD) {
                if (seen_summary) fail(41);
                seen_summary = true;
                optional(KW_ON);
                d.summary_set = field_set();
                d.summary = true;
            } else {
                back();
                d.unique_sets.push_back(field_set());
            }
            break;
        }
        case KW_SORT: {
            if (seen_sort) fail(41);
            seen_sort = true;
            optional(KW_ON);
            for (;;) {
                int32_t u = next();
                if (is_statement(u)) {
                    back();
                    break;
                }
                bool desc = kw(u) == KW_DESC;
                if (desc) u = next();
                if (u != TOK_NAME) fail(13);
                int c = column_ref();
                d.columns[c].flags |= LC_SORT_KEY | (desc ? uint32_t{LC_DESCENDING} : 0u);
                d.sort.push_back({c, desc});
            }
            d.sorted = !d.sort.empty();
            break;
        }
        case KW_NO: {
            if (kw(next()) != KW_HEADER) fail(0);
            d.headings_off = true;
            break;
        }
        case KW_SUPPRESS:
            for (int c : name_list()) d.columns[c].flags |= LC_SUPPRESSED;
            break;
        case KW_TITLE:
        case KW_LABEL: {
            int w = kw(next());
            if (w == KW_LINE) {
                title_line(kw(t) == KW_LABEL);
            } else if (kw(t) == KW_LABEL && w == KW_WIDTH) {
                optional(KW_ARE);
                long wd, m = 1;
                if (!whole(next(), &wd) || wd < 1) fail(10);
                if (kw(next()) == KW_REPEATING) {
                    if (!whole(next(), &m) || m < 1) fail(10);
                    optional(KW_TIMES);
                } else {
                    back();
                }
                if (wd * m >= 2048) fail(95);
                d.label_width = static_cast<int>(wd);
                d.labels_across = static_cast<int>(m);
            } else {
                fail(0);
            }
            break;
        }
        case KW_DISPLAY: display(); break;
        case KW_DEFINE: field_statement(); break;
        case KW_REPORT: {
            if (kw(next()) != KW_WIDTH) fail(0);
            optional(KW_ARE);
            long n;
            if (!whole(next(), &n) || n < 1 || n > 2048) fail(10);
            if (d.to_screen && n > 255) n = 255;
            d.width = static_cast<int>(n);
            break;
        }
        case KW_ELSE:
        case KW_END:
        case KW_END_IF: syntax_error(24); skip_statement(); break;
        default:
            // Computed columns (set, if) are not part of this build.
            syntax_error(1);
            skip_statement();
        }
    }

    void run() {
        for (;;) {
            int32_t t = next();
            if (t == TOK_EOF) return;
            if (kw(t) == KW_FORMAT) break;
        }
        if (kw(next()) != KW_ARE) back();
        next();
        for (;;) {
            int32_t t = next();
            if (t == TOK_EOF) break;
            try {
                if (!is_statement(t)) {
                    syntax_error(1);
                    skip_statement();
                    continue;
                }
                statement(t);
            } catch (const failed&) {
                skip_statement();
            }
        }
    }
};

}  // namespace

int compile_list(list_def& def) {
    compiler c(def);
    c.run();
    // Heading lines: the title lines and the column title lines.
    int most = 0;
    for (const list_column& col : def.columns)
        if (col.flags & LC_TITLE_GIVEN) most = std::max(most, static_cast<int>(col.titles.size()));
    def.heading_lines = def.title_lines + (def.field_titles ? most : (def.labels ? 0 : 1));
    if (def.heading_lines > 9) compile_error(msg_text(LM_TOO_MANY_TITLES), "");
    def.heading.resize(9);
    for (list_column& col : def.columns)
        if (!def.summary_set.empty())
            for (const subtotal_rec& s : def.subtotals)
                if (s.column == static_cast<int>(&col - &def.columns[0]) && s.breaks == def.summary_set &&
                    !(col.flags & LC_SUPPRESSED))
                    col.flags |= LC_SHOWS_SUBTOTAL;
    return diag_errors;
}
