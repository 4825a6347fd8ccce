// The statement parsers of the screen painter. The grammar is tolerant: clauses the painter does
// not need are skipped, and errors are reported by number and passed over.
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/parser_parts.h"

#include <cctype>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "frontend/names.h"
#include "tools/tvxscrdesign/expr_scan.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

// Reads object headers, field definitions, select clauses and nested blocks token by token from
// the shared reader state rd, and stores what the painter needs in the model. The working
// convention is that next_tok takes a token and push_back returns it when it belongs to whoever
// reads next, so a parser must leave the reader where its caller expects it. Errors are counted in
// ld and shown up to a limit, after which parsing resumes at a later clause or statement.
// Expression results pass through the shared ex, and some display options through cl.
clause_buffers cl;
loader_state ld;

namespace parser_parts {

// Literals are excluded by token type, so a quoted "@" is not taken for the sign that starts a
// position.
bool text_is(const char* s) { return rd.tok != TOK_ALPHA && rd.tok != TK_REPEAT && rd.tok_text == s; }
bool kw(int k) { return tok_is(rd.tok, k); }

// Skips an optional "is" or "are".
void optional_is() {
    next_tok();
    if (!kw(KW_ARE)) push_back();
}

// On success the reader stands on the operand, and the caller takes its value from rd. On failure
// the error is already reported and the token pushed back, so the caller can simply go on with its
// own loop.
bool operand_of(int tok, int error) {
    optional_is();
    next_tok();
    if (rd.tok == tok) return true;
    report_syntax(error);
    push_back();
    return false;
}

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One expression's text, alone; with quotes the literals keep theirs, and with is an "is"
// or "are" before it is passed over.
std::string expression_text(bool for_display, bool quotes, bool is) {
    // The quote setting belongs to the shared reader, so it is put back after the scan; otherwise
    // later statements would be read with this expression's setting.
    bool keep = rd.keep_quotes;
    rd.keep_quotes = quotes;
    if (is) optional_is();
    ex.text.clear();
    scan_expr(for_display);
    rd.keep_quotes = keep;
    return ex.text;
}

// A position after "@": true with the row and column.
bool read_position(int* row, int* col) {
    // On failure the error is reported here and the caller's row and column stay untouched.
    if (!scan_expr_pair()) {
        report_syntax(34);
        return false;
    }
    *row = ex.pos_row;
    *col = ex.pos_col;
    return true;
}

// A whole number token: true with its value.
bool whole_number(int* value) {
    // A token that is no number is pushed back, but a fraction is taken: 2.5 stores 2 and returns
    // false. Callers must therefore test the result and not rely on the value alone.
    next_tok();
    if (rd.tok != TOK_NUMBER) {
        push_back();
        return false;
    }
    *value = int(rd.tok_value);
    return rd.tok_value == double(*value);
}

// A picture in picture mode: its text and size word (0 when not a valid picture).
void read_picture(std::string* text, uint16_t* size) {
    rd.tok_word = TK_PICTURE_MODE;
    next_tok();
    // In picture mode "is" arrives as an ordinary name, so it is compared by text. The mode is
    // then requested again for the token that holds the picture itself.
    if (rd.tok == TOK_NAME && rd.tok_text == "is") {
        rd.tok_word = TK_PICTURE_MODE;
        next_tok();
    }
    *text = rd.tok_text;
    *size = picture_compile(text->c_str()) < 0 ? 0 : picture_size;
    // ROUND may follow a picture; it is swallowed here so that the clause loops do not meet it.
    next_tok();
    if (!kw(KW_ROUND)) push_back();
}

// A result of 0 means the current token is no attribute, which lets callers use the value as a
// condition. BELL is not covered here; display_item_clauses tests for it separately.
int attribute_bit() {
    if (kw(KW_BOLD)) return ATTR_BOLD;
    if (kw(KW_DIM)) return ATTR_DIM;
    if (kw(KW_INVERSE)) return ATTR_INVERSE;
    if (kw(KW_UNDERLINE)) return ATTR_UNDERLINE;
    if (kw(KW_BLINK)) return ATTR_FLASH;
    if (kw(KW_FOREGROUND)) return ATTR_FOREGROUND;
    if (kw(KW_BACKGROUND)) return ATTR_BACKGROUND;
    return 0;
}

// Tests the token already read and takes none itself, so the caller must call next_tok first.
bool key_name_follows() {
    return kw(KW_ERROR) || kw(KW_HELP_KEY) || kw(KW_LEFT_ARROW) || kw(KW_RIGHT_ARROW) || kw(KW_UP_ARROW) ||
           kw(KW_DOWN_ARROW);
}

int type_letter(const std::string& w) {
    // Several words share a letter, and money's letter is the digit character '1', not the number
    // 1. The comparison is exact, so a word has to arrive in lower case.
    static const struct {
        const char* word;
        char letter;
    } types[] = {{"alpha", 'A'},   {"boolean", 'B'}, {"date", 'D'},     {"float", 'F'},         {"floating", 'F'},
                 {"money", '1'},   {"numeric", 'N'}, {"number", 'N'},   {"decimal", 'N'},       {"time", 'T'},
                 {"zoned", 'Z'},   {"date_time", 'J'}, {"gmt_date_time", 'J'}, {"string", 'S'}};
    std::string t = w;
    // Dashes count as underscores: "date-time" becomes "date_time" and gives 'J'.
    for (char& c : t)
        if (c == '-') c = '_';
    for (const auto& e : types)
        if (t == e.word) return e.letter;
    return 0;
}

// A 4GL name: not empty, letters, digits, '_', '-', '$', '%', at least one letter, no keyword
// and no date.
bool valid_name(std::string s) { return !s.empty() && check_name(s.data()) == 0; }

// Reads one field definition's clauses into `f`; false when the definition is abandoned.
bool definition_clauses(field_node& f, bool program) {
    bool first = true;
    for (;;) {
        next_tok();
        // The statement word stays in rd.tok, where definitions looks at it to end its list.
        if (is_statement(rd.tok) || rd.tok == TOK_EOF) return true;
        if (kw(KW_OCCURS)) {
            int n = 1;
            // OCCURS without a whole number counts as 1 and is no error, while a whole number
            // outside 1 to 32767 abandons the definition.
            if (!whole_number(&n)) n = 1;
            if (n < 1 || n > 32767) {
                report_syntax(41);
                return false;
            }
            f.occurs = n;
            next_tok();
            if (!kw(KW_TIMES)) push_back();
        } else if (kw(KW_PIC)) {
            std::string text;
            uint16_t size = 0;
            read_picture(&text, &size);
            f.size = size;
        } else if (kw(KW_TYPE)) {
            optional_is();
            next_tok();
            f.type = char(type_letter(rd.tok_text));
            if (!f.type) report_syntax(43);
        } else if (kw(KW_LIKE)) {
            next_tok();
            // lookup_field overwrites the shared cur_field, so the description in use is saved and
            // put back once the copy is made.
            field_desc saved = cur_field;
            lookup_field(rd.tok_text);
            f.type = char(cur_field.type);
            f.size = cur_field.size;
            f.subtype = char(cur_field.subtype);
            f.in_dict = cur_field.in_dict;
            // A count above 1 given before LIKE wins over the model field's count. An OCCURS after
            // LIKE replaces either. A name that is not found leaves a numeric field of one digit.
            if (f.occurs <= 1) f.occurs = cur_field.occurs;
            cur_field = saved;
        } else if (program && first && rd.tok == TOK_NAME && rd.upper_seen) {
            // This applies only directly after the name of a program field. Later clauses in the
            // loop can still replace the type and size set here.
            f.type = 'N';
            f.size = FLD_ONE_DIGIT;
        } else if (rd.tok > 16 && rd.tok != TOK_EOF && !is_statement(rd.tok)) {
            // Clauses the painter does not need (UPPER-CASE, a column name, ...) are passed
            // over with their literal values.
            for (;;) {
                next_tok();
                if (rd.tok != TOK_ALPHA && rd.tok != TOK_NUMBER) break;
            }
            push_back();
        } else {
            // Any other token ends the definition normally and goes back, so that the caller's
            // loop can try it as the next field name.
            push_back();
            return true;
        }
        first = false;
    }
}

// Field definitions: names, each with its clauses, until the statement ends.
void definitions(std::vector<field_node>* into, objdef_node* def, bool program) {
    for (;;) {
        next_tok();
        // A field may itself be called by the word behind TK_DEFINED, so that token is accepted as
        // a name too.
        if (rd.tok != TOK_NAME && rd.tok != TK_DEFINED) {
            if (!is_statement(rd.tok) && rd.tok != TOK_EOF) {
                report_syntax(39);
                skip_stmt();
            } else {
                push_back();
            }
            return;
        }
        field_node f;
        // lookup_field cuts its key to the same 30 characters, so a longer name still matches its
        // own definition. The validity check below uses the full text.
        f.name = cut(rd.tok_text, 30);
        f.line = rd.tok_line + (rd.from_lines ? 0 : 0);
        if (!valid_name(rd.tok_text)) {
            report_syntax(39);
            skip_stmt();
            return;
        }
        // An abandoned field is not stored, and the rest of the statement goes with it; fields
        // finished before it stay.
        if (!definition_clauses(f, program)) {
            skip_stmt();
            return;
        }
        // A field whose type cannot be completed is left out, but the list goes on.
        if (complete_field_type(&f.type, &f.size)) {
            if (f.occurs == 0) f.occurs = 1;
            if (def) {
                pm.field_list.push_back(f);
                // The record keeps an index and not a pointer, because field_list may move its
                // elements as it grows.
                def->fields.push_back(pm.field_list.size() - 1);
            } else {
                into->push_back(f);
            }
        }
        if (is_statement(rd.tok) || rd.tok == TOK_EOF) return;
    }
}

// The BEFORE/DETAIL/AFTER ordinal bookkeeping of one item: its index, or -1 when not made.
int new_item(uint16_t kind) { return ld.build_items ? item_room(kind) : -1; }

// The limits match those of place_cells: rows 1 to max_row + 1, columns 1 to CANVAS_COLS.
bool inside_canvas(int row, int col) { return row >= 1 && row <= pm.max_row + 1 && col >= 1 && col <= CANVAS_COLS; }

// The file line of the current token: the work file's own count, or the painted object's first
// line plus the token's index in its lines.
// The clauses of one item of a DISPLAY, up to the token after them (pushed back).
void display_item_clauses(int* row, int* col, bool* has_row, int* attrs, std::string* picture, uint16_t* pic_size,
                          bool* by_column) {
    // Clauses may come in any order. Attributes add up in one word, while a second position or
    // picture replaces the first.
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) {
            push_back();
            return;
        }
        if (text_is("@")) {
            // A position that fails to parse leaves has_row as it was; read_position has already
            // reported it.
            if (read_position(row, col)) *has_row = true;
        } else if (int a = attribute_bit()) {
            *attrs |= a;
        } else if (kw(KW_BELL)) {
            *attrs |= ATTR_BELL;
        } else if (kw(KW_PIC)) {
            read_picture(picture, pic_size);
        } else if (kw(KW_COL) || kw(KW_IN)) {
            *by_column = true;
            // The column expression is scanned only to get past it; by_column is what the caller
            // learns from it.
            scan_expr(true);
        } else if (kw(KW_BLANK_WHEN_ZERO)) {
            // The two blank-when-zero options go into the shared cl.options and not through a
            // parameter, so they outlast this call.
            cl.options |= ACO_BWZ;
        } else if (kw(KW_BLANK_DECIMALS_WHEN_ZERO)) {
            cl.options |= ACO_BDWZ;
        } else if (is_clause(rd.tok) && !kw(KW_BOX)) {
            // Other clause words are passed over one at a time. BOX is a clause word as well, but
            // it ends the item and goes back to the caller.
            continue;
        } else {
            push_back();
            return;
        }
    }
}

}  // namespace parser_parts

using namespace parser_parts;

// Runs the normal item parse and drops the results; the gain is that the reader ends on the token
// after the item. Errors are still reported, and cl.options can still gain bits.
void skip_display_item() {
    bool keep = rd.keep_quotes;
    rd.keep_quotes = true;
    ex = expr_desc{};
    scan_expr(true);
    rd.keep_quotes = keep;
    int row = 0, col = 0, attrs = 0;
    bool has_row = false, by_column = false;
    std::string picture;
    uint16_t pic_size = 0;
    display_item_clauses(&row, &col, &has_row, &attrs, &picture, &pic_size, &by_column);
}

namespace parser_parts {

int report_line() {
    if (!rd.from_lines) return rd.tok_line;
    const obj_node* o = current_object();
    return (o ? o->line : 1) + rd.tok_line;
}

// An error is counted; true when it is to be shown, with the line it names set. Past the limit
// the painter stops reporting and goes on: nothing painted is lost.
// The statement the search looks for: `stmt` of this kind in one of its sections; found then.
bool search_hit(int kind, int stmt) {
    // Kind, section and ordinal must all agree. search_sections is a bit mask, so one search can
    // cover several sections.
    if (ld.search_kind != kind || !(ld.search_sections & ld.cur_section) || stmt != ld.search_stmt) return false;
    ld.found = true;
    return true;
}

// Counts one more statement and returns its ordinal, from 1, or 0 when it is the one searched for.
// With the counter at 2 the next statement is 3: the result is 3, or 0 if the search wants
// statement 3 of this kind in this section.
int counted_stmt(int counter, int kind) {
    int stmt = ++ld.counters[counter];
    return search_hit(kind, stmt) ? 0 : stmt;
}

bool count_error() {
    // The count goes up even when reporting is off or has stopped, so error_count covers errors
    // that were not shown.
    ld.error_count++;
    if (!ld.reporting || ld.stopped) return false;
    if (ld.error_count > PAINTER_ERROR_LIMIT) {
        // Setting stopped makes the closing message appear once: later errors return at the test
        // above.
        ld.stopped = true;
        if (painter_out.error) painter_out.error(msg_text(19243));
        return false;
    }
    // The line has to be set before the caller issues its message, which is why the reporting
    // routines call count_error first.
    lex_line = report_line();
    return true;
}

}  // namespace parser_parts

void report_syntax(int n) {
    if (!count_error()) return;
    // A number outside the syntax table is shown as entry 0, so the table is not read past its
    // ends.
    if (n < 0 || n >= SYNTAX_ENTRIES) n = 0;
    syntax_error_ctx(n, rd.tok_text.c_str());
}

void report_error(int message, const char* name) {
    if (!count_error()) return;
    compile_error(msg_text(message), name);
}

void report_text(int message) { report_error(message, rd.tok_text.c_str()); }

void skip_stmt() {
    for (;;) {
        next_tok();
        // Inside a block, ON and VALIDATION also stop the skip, since they begin a new part of
        // that block. The stopping token goes back for the caller to read.
        if (rd.tok == TOK_EOF || is_statement(rd.tok) || (ld.in_block && (kw(KW_ON) || kw(KW_VALIDATION)))) {
            push_back();
            return;
        }
    }
}

void skip_to_clause() {
    for (;;) {
        next_tok();
        // A statement word stops the skip as well, so a damaged header clause cannot run on into
        // the object's body.
        if (rd.tok == TOK_EOF || is_statement(rd.tok) || is_clause(rd.tok)) {
            push_back();
            return;
        }
    }
}

// Reads the column list, the FROM list and the trailing clauses in that order. With nodes false
// the same text is read and checked, but no column or object reference is stored.
void parse_select_clause(obj_node* obj, bool nodes) {
    next_tok();
    if (text_is("*")) {
        next_tok();
        // The stray name is reported and stays consumed, so the check for FROM below can still
        // succeed.
        if (rd.tok == TOK_NAME) report_text(19089);
        else push_back();
    } else {
        push_back();
        for (;;) {
            next_tok();
            if (kw(KW_FROM) || is_statement(rd.tok) || rd.tok == TOK_EOF) break;
            if (rd.tok != TOK_NAME) {
                // A token that is no column name is reported and passed over; the loop goes on
                // looking for FROM or the end of the statement.
                report_text(19090);
                continue;
            }
            if (nodes && obj) obj->sel_fields.push_back(cut(rd.tok_text, 30));
            next_tok();
            // For a column written as name = expression, only the name is stored; the expression
            // is read to get past it.
            if (text_is("=")) expression_text(true);
            else push_back();
        }
        // FROM goes back so that the star form and the column list meet at the same check below.
        push_back();
    }
    next_tok();
    if (!kw(KW_FROM)) {
        report_text(19091);
        skip_stmt();
        return;
    }
    for (;;) {
        next_tok();
        // The token that ends the names stays current, and the next loop tests it without reading
        // another.
        if (rd.tok != TOK_NAME) break;
        if (nodes && obj) obj->obj_refs.push_back({cut(rd.tok_text, 30), object_dictionary(rd.tok_text)});
    }
    for (;;) {
        if (kw(KW_WHEN)) {
            expression_text(false);
        } else if (kw(KW_ORDER) || kw(KW_GROUP)) {
            // The word is remembered now because the following reads replace rd.tok, and the error
            // number depends on it.
            bool order = kw(KW_ORDER);
            next_tok();
            if (!kw(KW_BY)) push_back();
            next_tok();
            if (text_is("*")) report_text(order ? 19092 : 19094);
            else if (rd.tok != TOK_NAME) report_text(order ? 19093 : 19095);
            while (rd.tok == TOK_NAME) next_tok();
            push_back();
        } else if (kw(KW_HAVING)) {
            expression_text(false);
        } else if (kw(KW_FOR)) {
            next_tok();
            if (!kw(KW_UPDATE)) {
                // FOR without UPDATE is reported, and the token after it is returned to be tried
                // as the next clause.
                report_syntax(128);
                push_back();
            }
        } else {
            push_back();
            return;
        }
        next_tok();
    }
}

// Used by both passes over a header. Window, review and local field data are stored in either
// pass, while object references, select fields and the button size are stored only when
// object_pass is set.
void parse_header_clauses(obj_node& obj, bool object_pass) {
    for (;;) {
        next_tok();
        // SELECT is a statement word too; in the header it is the object's select clause.
        if (kw(KW_SELECT)) {
            consume();
            parse_select_clause(&obj, object_pass);
            continue;
        }
        // SELECT has to be tested before this line, which would otherwise end the header at it.
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) {
            push_back();
            return;
        }
        if (kw(KW_WINDOW)) {
            // WINDOW starts from the full 24 by 80 area, which stays in force when no position
            // follows or the position is faulty.
            obj.win_top = 1, obj.win_left = 1, obj.win_bottom = 24, obj.win_right = 80;
            for (;;) {
                next_tok();
                if (text_is("@")) {
                    int r1, c1, r2, c2;
                    if (!read_position(&r1, &c1)) {
                        skip_to_clause();
                        break;
                    }
                    next_tok();
                    if (!kw(KW_TO)) {
                        report_syntax(34);
                        push_back();
                        break;
                    }
                    next_tok();
                    if (!text_is("@") || !read_position(&r2, &c2)) {
                        report_syntax(34);
                        skip_to_clause();
                        break;
                    }
                    // The corners are stored only after both have been read, so half a window
                    // never replaces the default.
                    obj.win_top = r1, obj.win_left = c1, obj.win_bottom = r2, obj.win_right = c2;
                } else if (kw(KW_RELATIVE)) {
                    next_tok();
                    if (!kw(KW_TO)) push_back();
                    next_tok();
                    int r, c;
                    if (!text_is("@") || !read_position(&r, &c)) {
                        report_syntax(34);
                        skip_to_clause();
                        break;
                    }
                    // These offsets are what row_off and col_off return while this object is the
                    // current one.
                    obj.row_offset = r, obj.col_offset = c;
                } else {
                    push_back();
                    break;
                }
            }
        } else if (kw(KW_REVIEW)) {
            // The review bit is added to the kind before the row count is checked, so it stays set
            // when the count is refused.
            obj.kind |= OBJ_REVIEW;
            next_tok();
            if (!kw(KW_OCCURS)) push_back();
            int n = 0;
            if (!whole_number(&n) || n < 1 || n > 24) {
                report_syntax(41);
                skip_to_clause();
                continue;
            }
            obj.review_rows = n;
            next_tok();
            if (kw(KW_BY)) {
                int m = 0;
                if (!whole_number(&m) || m < 0 || m > 12) {
                    report_syntax(41);
                    skip_to_clause();
                    continue;
                }
                // BY 0 is accepted and stored as 1. Without BY the step keeps the value it had.
                obj.review_step = m ? m : 1;
            } else {
                push_back();
            }
        } else if (kw(KW_PRIMARY)) {
            next_tok();
            if (kw(KW_SAME)) next_tok();
            if (rd.tok != TOK_NAME) {
                report_syntax(11);
                push_back();
                continue;
            }
            if (object_pass) {
                bool held = false;
                // The dictionary is resolved before cur_dict can change, so a name no dictionary
                // holds takes the flag in force before this clause.
                obj_ref ref{cut(rd.tok_text, 30), object_dictionary(rd.tok_text, &held)};
                // A primary object that a dictionary holds makes that dictionary current.
                if (held) pm.cur_dict = ref.dict;
                obj.obj_refs.push_back(ref);
            }
            skip_to_clause();
        } else if (kw(KW_BUTTON_SIZE)) {
            if (!operand_of(TOK_NUMBER, 41)) continue;
            double v = rd.tok_value;
            // Only whole numbers from 1 to 80 pass, so 2.5 and 81 both fail.
            bool good = v == double(int(v)) && v >= 1 && v <= 80;
            // A bad size is reported in the first pass only; the object pass stores -1 instead, so
            // the same mistake is not reported twice.
            if (object_pass) obj.button_size = good ? int(v) : -1;
            else if (!good) report_syntax(41);
        } else if (kw(KW_LOCAL)) {
            parse_local_fields(obj);
        } else if (kw(KW_PARAMETER) || kw(KW_RETURN)) {
            skip_to_clause();
        } else if (is_clause(rd.tok)) {
            skip_to_clause();
        } else {
            // Anything else stands before the next clause; its words are passed over.
        }
    }
}

// Program fields go straight into pm.field_list. Those added after the checkpoint are dropped
// again by restore_field_checkpoint.
void parse_define_fields() { definitions(&pm.field_list, nullptr, true); }

namespace {

// A field list must start with a name: the token is left to be read again, and without a name
// the syntax error is reported.
bool field_name_follows() {
    next_tok();
    bool any = rd.tok == TOK_NAME;
    push_back();
    if (!any) report_syntax(39);
    return any;
}

}  // namespace

void parse_local_fields(obj_node& obj) {
    next_tok();
    if (kw(KW_DEFINE)) consume();
    else push_back();
    if (!field_name_follows()) return;
    // The fields go into the object's own list, so lookup_field finds them only while this object
    // is current.
    definitions(&obj.local_fields, nullptr, false);
}

// Reads a record's fields into the program's field list and notes their indices in the record.
// Unlike definitions, it ends quietly at the first token that is not a name.
void parse_record_fields(objdef_node& def) {
    optional_is();
    if (!field_name_follows()) return;
    for (;;) {
        next_tok();
        if (rd.tok != TOK_NAME) {
            push_back();
            return;
        }
        field_node f;
        f.name = cut(rd.tok_text, 30);
        f.line = rd.tok_line;
        if (!definition_clauses(f, false)) {
            skip_stmt();
            return;
        }
        if (complete_field_type(&f.type, &f.size)) {
            pm.field_list.push_back(f);
            // The index is taken after the append: with 12 fields already in the list, the new one
            // stands at index 12 and 12 is noted.
            def.fields.push_back(pm.field_list.size() - 1);
        }
    }
}

// Call this with the opening word already read; it returns once the closing word has been taken.
// Blocks inside are handled by recursion, so for an IF that holds a WHILE, END WHILE ends the
// inner call and END IF the outer one.
void parse_block_stmt() {
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) {
            // The file ended with this block still open.
            report_syntax(25);
            return;
        }
        // Statement words are taken here too, since the loop has to move through whole statements
        // to reach the end of the block.
        consume();
        // The first END word met closes the innermost open level; its kind is not compared with
        // the word that opened it.
        if (kw(KW_END) || kw(KW_END_CONFIRM) || kw(KW_END_EXTRACT) || kw(KW_END_FOR) || kw(KW_END_IF) ||
            kw(KW_END_ON) || kw(KW_END_RECORD) || kw(KW_END_SWITCH) || kw(KW_END_VALIDATION) || kw(KW_END_WHILE) ||
            kw(KW_END_SELECT) || kw(KW_END_REPEAT))
            return;
        if (kw(KW_VALIDATION) || kw(KW_CONFIRM) || kw(KW_EXTRACT) || kw(KW_FOR) || kw(KW_REPEAT) || kw(KW_WHILE) ||
            kw(KW_IF) || kw(KW_SELECT)) {
            parse_block_stmt();
        } else if (kw(KW_ON)) {
            next_tok();
            // ON opens a nested block only before one of the listed keys. Otherwise the token goes
            // back and is read as part of the current level, so that no extra END is expected.
            if (key_name_follows()) parse_block_stmt();
            else push_back();
        }
    }
}

}  // namespace painter
