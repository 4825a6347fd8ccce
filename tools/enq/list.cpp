// The list-format statement parser: titles and labels, widths, suppressed and unique fields,
// field order, titles, display types and pictures, totals, subtotals, page breaks and the sort.
#include "foundation/picture.h"
#include "tools/enq/names.h"
#include "tools/enq/parser.h"

// Turns list-format statements into flags, record lists and strings of the query definition. The
// driver makes the scanner stop at list-format keywords, hands each one to list_statement and
// skips the rest of a statement that comes back false. Fields are looked up among those the query
// put in q.fields, so the query must be parsed first. Titles and similar texts are gathered with
// sc.keep_quotes on, and some through text_list; both are shared by all statements, so a method
// that changes them puts them back on every way out. For a report format read_rpt_body takes the
// place of the statements.
void enq_parser::parse_enq_statements() {
    sc.stop_class = STOP_LIST;
    func_class = FUNC_LIST;
    sc.keep_quotes = false;
    int32_t c = next();
    while (!is_stop(c)) c = next();  // whatever stands before the first statement is passed over
    for (;;) {
        // The loop relies on a stop keyword being delivered again until consume() takes it: the
        // keyword that ended the pass above was only looked at, so this call sees it once more.
        c = next();
        if (c == TOK_EOF) return;
        if (!is_stop(c)) {
            syntax_error(1);
            sc.skip_statement();
            continue;
        }
        // The keyword is noted before consume(), because tok() reads the scanner's current token
        // code.
        int k = tok();
        sc.consume();
        if (!list_statement(k)) sc.skip_statement();
    }
}

// Handles one statement whose keyword has been consumed. False means that the caller still has to
// skip the rest; helpers that skip for themselves are followed by true, so that a second skip does
// not swallow the next statement.
bool enq_parser::list_statement(int k) {
    int32_t c;
    switch (k) {
        case KW_NEW:
            if (!is_kw(next(), KW_PAGE)) return syntax_error(0), false;
            // Filler words such as this one are optional: the token is read, and pushed back when
            // it turns out to belong to what follows.
            if (!is_kw(next(), KW_ON)) sc.push_back();
            field_list(q.page_breaks, true);
            return true;
        case KW_SUB_TOTAL:
            subtotal_stmt();
            return !q.error_flag || true;
        case KW_TOTAL: {
            c = next();
            if (is_kw(c, KW_ON)) c = next();
            if (!names_field(c)) return syntax_error(13), false;
            sel_field* f = ref_with_subscript(sc.token);
            if (!f) return false;
            f->flags |= SF_TOTAL;
            return true;
        }
        case KW_DISTINCT:
            if (is_kw(next(), KW_RECORD)) {
                // A second KW_DISTINCT KW_RECORD statement is refused with syntax error 41, which
                // leaves the first field list as it was.
                if (q.list_flags & LF_UNIQUE_RECORD) return syntax_error(41), false;
                q.list_flags |= LF_UNIQUE_RECORD;
                if (!is_kw(next(), KW_ON)) sc.push_back();
                field_list(q.unique_record, true);
                return true;
            }
            // This token should already be the first field, so it goes back for flag_list to read.
            sc.push_back();
            flag_list(SF_UNIQUE);
            return true;
        case KW_SORT:
            sort_list(true);
            return true;
        case KW_NO:
            if (!is_kw(next(), KW_HEADER)) return syntax_error(0), false;
            q.no_headings = true;
            return true;
        case KW_SUPPRESS:
            flag_list(SF_SUPPRESS);
            return true;
        case KW_TITLE:
            title_line(false);
            return true;
        case KW_DISPLAY:
            display_stmt();
            return true;
        case KW_LABEL:
            c = next();
            if (is_kw(c, KW_LINE)) {
                // title_line expects to read KW_LINE itself, whereas label_width_stmt starts
                // behind KW_WIDTH; hence the push_back in this branch alone.
                sc.push_back();
                title_line(true);
                return true;
            }
            if (is_kw(c, KW_WIDTH)) {
                label_width_stmt();
                return true;
            }
            return syntax_error(0), false;
        case KW_ELSE:
        case KW_END:
            return syntax_error(24), false;
        case KW_DEFINE:
            c = next();
            if (is_kw(c, KW_ORDER)) {
                c = next();
                if (is_kw(c, KW_ARE)) c = next();
                if (!names_field(c)) return syntax_error(13), false;
                // The first field was read only to make sure that the list is not empty;
                // field_list has to see it again.
                sc.push_back();
                field_ref* list = nullptr;
                field_list(list, false);
                // Moves the references one by one to q.field_order and drops fields already there.
                // With an empty order, the list a b a adds a and b and drops the second a. Records
                // are compared, not names, so two occurrences of one field both stay.
                for (field_ref* r = list; r;) {
                    field_ref* n = r->next;
                    bool dup = false;
                    for (field_ref* o = q.field_order; o; o = o->next) dup = dup || o->field == r->field;
                    // Unlinked before the append, since list_append would otherwise carry the
                    // whole rest of the list along, duplicates included.
                    r->next = nullptr;
                    if (!dup) list_append(q.field_order, r);
                    r = n;
                }
                return true;
            }
            if (is_kw(c, KW_TITLE)) {
                sc.consume();
                field_title_stmt();
                return true;
            }
            return syntax_error(0), false;
        case KW_IF:
        case KW_SET:
            // These keywords are recognised just to get a message of their own instead of a plain
            // syntax error.
            parse_error(EM_NOT_IMPLEMENTED, sc.token);
            return false;
        case KW_REPORT:
            if (!is_kw(next(), KW_WIDTH)) return syntax_error(0), false;
            if (!is_kw(next(), KW_ARE)) sc.push_back();
            if (!unsigned_number(q.report_width)) return syntax_error(10), false;
            return true;
    }
    syntax_error(1);
    return false;
}

// Accepts a number token made of digits alone: 80 is taken, 8.5 is not. The digits are kept as
// text. On failure the output string is unchanged and the token is not pushed back, so callers
// report and skip.
bool enq_parser::unsigned_number(std::string& out) {
    int32_t c = next();
    if (c != TOK_NUMBER || sc.token.find_first_not_of("0123456789") != std::string::npos) return false;
    out = sc.token;
    return true;
}

// Sets one flag on every field of a list that must hold at least one. Flags are set while reading,
// so fields in front of a faulty one keep theirs.
void enq_parser::flag_list(uint16_t flag) {
    int32_t c = next();
    if (!names_field_or_skip(c)) return;
    while (names_field(c)) {
        sel_field* f = ref_with_subscript(sc.token);
        if (!f) {
            sc.skip_statement();
            return;
        }
        f->flags |= flag;
        c = next();
    }
    // The list may end only at a statement keyword; another token means that something other than
    // a field was written.
    if (!is_stop(c)) {
        syntax_error(13);
        sc.skip_statement();
    }
}

// Reads the line number and then the items of one title or label line. The expression parser
// collects the text and leaves widths in bk; when all items are read, the records are stamped and
// appended to q.title_lines. If an item fails, nothing is appended, though the list flag stays
// set.
void enq_parser::title_line(bool label) {
    if (!is_kw(next(), KW_LINE)) {
        syntax_error(0);
        sc.skip_statement();
        return;
    }
    q.list_flags |= label ? LF_LABEL_LINES : LF_TITLE_LINES;
    if (next() != TOK_NUMBER) {
        syntax_error(0);
        sc.skip_statement();
        return;
    }
    // One digit from 1 to 9 is wanted: 3 passes, while 0, 10 and 1.5 give syntax error 10.
    if (sc.token.find_first_not_of("0123456789") != std::string::npos || sc.token_value < 1 || sc.token_value > 9) {
        syntax_error(10);
        sc.skip_statement();
        return;
    }
    int number = static_cast<int>(sc.token_value);
    text_line* lines = nullptr;
    text_begin(&lines);
    // Switched on before the next token is read, as that token may already be the first quoted
    // literal of the line.
    sc.keep_quotes = true;
    if (!is_kw(next(), KW_ARE)) sc.push_back();
    int width = 0, first_len = -1;
    size_t length = 0;
    for (;;) {
        int32_t c = next();
        if (is_stop(c)) break;
        sc.push_back();
        if (parse_expr_start(1)) {
            // Both text collection and quote keeping are turned off before skipping, so that the
            // next statement starts in the normal state.
            text_list = nullptr;
            sc.keep_quotes = false;
            sc.skip_statement();
            return;
        }
        int w;
        // Chooses the width by what the item turned out to be: a single alpha operand, or an
        // expression without any digits, takes the alpha width; the rest is sized as a number.
        if (bk.operand_count == 1 && bk.has_alpha) {
            w = bk.alpha_width;
        } else if (!bk.int_digits && !bk.decimals && bk.alpha_width) {
            w = bk.alpha_width;
        } else {
            int digits = bk.int_digits;
            uint16_t sign = bk.sign;
            // A result of several operands can outgrow them, so it gets one more digit and a fixed
            // sign part. With 5 digits, 2 decimals and two operands, digits becomes 6 and the size
            // word 0x4000 + 0x0400 + 6 * 32 + 2 = 0x44C2.
            if (bk.operand_count > 1) {
                ++digits;
                sign = 0x0400;
            }
            w = enq_field_width(static_cast<uint16_t>(0x4000 | (digits & 31) << 5 | (bk.decimals & 31) | sign),
                                bk.result_type);
        }
        width += w;
        // Summed after the item was collected, so first_len runs to the end of the first item with
        // a width, that item's own text included.
        length = 0;
        for (text_line* t = lines; t; t = t->next) length += t->text.size();
        if (first_len < 0 && w > 0) first_len = static_cast<int>(length);
    }
    text_list = nullptr;
    sc.keep_quotes = false;
    if (!lines) lines = q.reg.make<text_line>();  // a line without items is kept as an empty line
    // Each record of the line carries the same number, total width and first length; first_len is
    // 0 when no item had a width.
    for (text_line* t = lines; t; t = t->next) {
        t->line = number;
        t->width = width;
        t->first_len = first_len < 0 ? 0 : first_len;
    }
    list_append(q.title_lines, lines);
}

void enq_parser::label_width_stmt() {
    if (!is_kw(next(), KW_ARE)) sc.push_back();
    if (!unsigned_number(q.label_width)) {
        syntax_error(10);
        sc.skip_statement();
        return;
    }
    // Without a repeat count the token belongs to the next statement, and q.label_repeat keeps the
    // value it had.
    if (!is_kw(next(), KW_REPEATING)) {
        sc.push_back();
        return;
    }
    if (!unsigned_number(q.label_repeat)) {
        syntax_error(10);
        sc.skip_statement();
        return;
    }
    if (!is_kw(next(), KW_TIMES)) sc.push_back();
}

// Flags one field for subtotals, then reads the mandatory break fields and an optional text. The
// flag is set before the break words are checked, so it stays even if they are missing.
void enq_parser::subtotal_stmt() {
    int32_t c = next();
    if (is_kw(c, KW_ON)) c = next();
    if (!names_field_or_skip(c)) return;
    sel_field* f = ref_with_subscript(sc.token);
    if (!f) {
        sc.skip_statement();
        return;
    }
    f->flags |= SF_SUBTOTAL;
    if (!is_kw(next(), KW_WITH) || !is_kw(next(), KW_BREAKS)) {
        syntax_error(99);
        sc.skip_statement();
        return;
    }
    if (!is_kw(next(), KW_ON)) sc.push_back();
    // Appended, so another subtotal statement for the same field adds to its breaks.
    field_list(f->breaks, true);
    if (!is_kw(next(), KW_WITHIN)) {
        sc.push_back();
        return;
    }
    // The text runs to the next statement keyword; its literals keep their quotes, so the mode is
    // set before the first of its tokens is read.
    sc.keep_quotes = true;
    text_begin(&f->within);
    for (;;) {
        c = next();
        if (is_stop(c)) break;
        text_token();
    }
    text_list = nullptr;
    sc.keep_quotes = false;
}

void enq_parser::field_title_stmt() {
    int32_t c = next();
    if (is_kw(c, KW_OF)) c = next();
    if (!names_field_or_skip(c)) return;
    // Must precede ref_with_subscript: while looking for a bracket that method reads one token
    // past the name, and this may already be the first title literal.
    sc.keep_quotes = true;
    sel_field* f = ref_with_subscript(sc.token);
    if (!f) {
        sc.keep_quotes = false;
        sc.skip_statement();
        return;
    }
    c = next();
    if (is_kw(c, KW_ARE)) c = next();
    int n = 0;
    while (c == TOK_ALPHA) {
        text_line* t = q.reg.make<text_line>();
        t->text = sc.token;
        t->line = sc.line_no;
        // One record per literal, appended, so a further statement for the same field adds title
        // lines.
        list_append(f->titles, t);
        ++n;
        c = next();
    }
    sc.keep_quotes = false;
    // The token that ended the titles belongs to the next statement.
    sc.push_back();
    if (n == 0) {
        syntax_error(8);
        sc.skip_statement();
        return;
    }
    f->flags |= SF_TITLES;
}

// Sets the display type letter or the picture of one field. Both forms share the path up to the
// value, including the subscript and the filler word.
void enq_parser::display_stmt() {
    int32_t c = next();
    bool pic;
    if (is_kw(c, KW_TYPE)) pic = false;
    else if (is_kw(c, KW_PIC)) pic = true;
    else {
        syntax_error(0);
        sc.skip_statement();
        return;
    }
    c = next();
    if (is_kw(c, KW_OF)) c = next();
    if (!names_field_or_skip(c)) return;
    // Looks up the bare name instead of calling ref_with_subscript, whose search for a separate
    // bracket token does not fit the reading mode used below.
    sel_field* f = find_enq_field(sc.token);
    if (!f) {
        sc.skip_statement();
        return;
    }
    // The picture is read in picture mode, where brackets belong to a word: a subscript written
    // right after the name arrives as the word "[n]".
    sc.cur_flags = LEX_RAW_REQUEST;
    c = next();
    // At least three characters guarantee something between the brackets. The word [2] gives 2;
    // [x] gives 0 and so fails the range test with syntax error 10.
    if (sc.token.size() >= 3 && sc.token.front() == '[' && sc.token.back() == ']') {
        std::string digits = sc.token.substr(1, sc.token.size() - 2);
        int n = digits.find_first_not_of("0123456789") == std::string::npos ? std::stoi(digits) : 0;
        if (n < 1 || n > f->occurs) {
            syntax_error(10);
            sc.skip_statement();
            return;
        }
        // Occurrences stand next to each other in the field list, so occurrence n is n - 1 steps
        // on.
        for (int i = 1; i < n && f->next; ++i) f = f->next;
        // Requested again before each further read, so that the picture itself is read in the same
        // mode.
        sc.cur_flags = LEX_RAW_REQUEST;
        c = next();
    }
    if (is_kw(c, KW_ARE)) {
        sc.cur_flags = LEX_RAW_REQUEST;
        c = next();
    }
    if (!pic) {
        int k = tok();
        bool kw = c > ET_COMMENT && c != TOK_EOF;
        // Letter 0 stands for a word that is no display type, whether another keyword or no
        // keyword at all; it leads to syntax error 43.
        char letter = !kw ? 0
                      : k == KW_ALPHA ? 'A'
                      : k == KW_DATE ? 'D'
                      : k == KW_MONEY ? '1'
                      : k == KW_DECIMAL ? 'N'
                      : k == KW_TIME ? 'T'
                      : k == KW_STRING ? 'S'
                                       : 0;
        if (!letter) {
            syntax_error(43);
            sc.skip_statement();
            return;
        }
        f->disp_type = letter;
        return;
    }
    // The picture is compiled here to prove that it is usable, and picture_size is read below only
    // after that succeeded.
    if (c == TOK_EOF || c == ET_COMMENT || is_stop(c) || sc.token.empty() || picture_compile(sc.token.c_str()) < 0) {
        syntax_error(42);
        sc.skip_statement();
        return;
    }
    f->disp_pic = sc.token;
    f->disp_size = picture_size;
}

void enq_parser::read_rpt_body() {
    // A body that has been read is kept, so a repeated call adds nothing.
    if (q.rpt_body) return;
    // What is left of the line with the format clause is not part of the body.
    sc.skip_line_rest();
    std::string line;
    // Body lines are kept exactly, lines that begin with '#' included.
    while (sc.next_src_line(line, true)) {
        body_line* b = q.reg.make<body_line>();
        b->text = line;
        list_append(q.rpt_body, b);
    }
}
