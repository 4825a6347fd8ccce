// The screen painter's parser, the screen items: ACCEPT fields with their clauses, boxes,
// DISPLAY statements, the options of a menu and the confirm line, each laid out on the canvas.
#include "tools/tvxscrdesign/parser_parts.h"

#include <cctype>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "frontend/names.h"
#include "tools/tvxscrdesign/expr_scan.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

using namespace parser_parts;

namespace {

// The values of an ALLOW or DISALLOW clause, "a to b" ranges included, as one text in list.
void read_value_list(std::string& list) {
    // Each pass reads one value. After "to" the loop goes straight back for the upper bound, so "1
    // to 5" stays one range in the list. Otherwise the next token decides whether another value
    // follows.
    for (;;) {
        list += expression_text(true);
        next_tok();
        if (kw(KW_TO)) {
            list += "to ";
            continue;
        }
        push_back();
        // A pushed back token can still be looked at in rd.tok, so the end of the list is tested
        // here without reading ahead again.
        if (is_clause(rd.tok) || is_statement(rd.tok) || rd.tok == TOK_EOF) break;
        // The same token is read once more and must be able to begin a value: a name, number,
        // literal, repeat or minus sign. It is pushed back in both cases, for expression_text or
        // for the caller's clause loop.
        next_tok();
        if (rd.tok != TOK_NAME && rd.tok != TOK_NUMBER && rd.tok != TOK_ALPHA && rd.tok != TK_REPEAT &&
            !text_is("-")) {
            push_back();
            break;
        }
        push_back();
    }
    list = cut(list, 511);
}

// A HELP SCREEN clause and its options: read and passed over.
void skip_help_screen() {
    // Options may come in any order. The first token that is not one of them is pushed back and
    // ends the clause, so the ACCEPT loop sees it as its next clause.
    for (;;) {
        next_tok();
        if (text_is("@")) {
            int r, c;
            read_position(&r, &c);
        } else if (kw(KW_PRIMARY) || kw(KW_USING)) {
            next_tok();
        } else if (kw(KW_SHOWING)) {
            for (;;) {
                next_tok();
                if (rd.tok == TOK_NAME || rd.tok == TOK_ALPHA) continue;
                if (text_is("[")) {
                    // The bracket goes back first because scan_subscript_value reads the subscript
                    // from its opening bracket.
                    push_back();
                    scan_subscript_value();
                    continue;
                }
                push_back();
                break;
            }
        } else if (kw(KW_OCCURS)) {
            // The numbers are read only to check the syntax and to move past them; n is not kept.
            int n;
            if (!whole_number(&n)) report_syntax(9);
            next_tok();
            if (kw(KW_BY)) {
                if (!whole_number(&n)) report_syntax(9);
            } else {
                push_back();
            }
        } else {
            push_back();
            break;
        }
    }
}

// The field item of an ACCEPT statement read, with the cells of the field and its prompt.
void add_field_item(const std::string& name, int subscript, int stmt, int row, int col, bool picture_given) {
    // The index i goes into the cell codes, and the placement commands take an index back out of
    // such a code to find the item. One successful new_item must therefore be matched by one
    // push_back on the item's list.
    int i = new_item(ITEM_FIELD);
    if (i < 0) return;
    field_item f;
    f.name = name;
    // A picture decides the width when there is one: its own width if positive, else one worked
    // out from its size word, and a single cell when the picture was not valid (size word 0).
    // Without a picture the field's own type and size decide.
    f.width = picture_given ? (cl.pic_size ? (picture_width > 0 ? picture_width : field_width(cur_field.type, cl.pic_size, 0)) : 1)
                            : field_width(cur_field.type, cur_field.size, cur_field.subtype);
    f.subscript = subscript;
    f.stmt = stmt;
    f.flags = current_item_flags;
    f.prompt = cl.prompt;
    f.prompt_row = cl.prompt_row;
    f.prompt_col = cl.prompt_col;
    f.type = cur_field.type;
    f.size = cur_field.size;
    f.subtype = cur_field.subtype;
    f.pic_size = picture_given ? cl.pic_size : 0;
    f.picture = cl.picture;
    f.attrs = cl.attrs;
    pm.fields.push_back(f);
    // The record keeps positions as the statement writes them; the offsets are added only for the
    // cells on the canvas.
    int ro = row_off(), co = col_off();
    int frow = row + ro, fcol = col + co;
    int prow = cl.prompt_row + ro, pcol = cl.prompt_col + co;
    // Row and column both 0 mean that the prompt has no "@" of its own. It then takes the field's
    // position and pushes the field right: with no offsets, a field at 5,10 with a 6-character
    // prompt puts the prompt at column 10 and the field at column 16.
    if (!cl.prompt.empty() && cl.prompt_row == 0 && cl.prompt_col == 0) {
        place_cells(uint16_t(ITEM_PROMPT | i), frow, fcol, int(cl.prompt.size()));
        place_cells(uint16_t(ITEM_FIELD | i), frow, fcol + int(cl.prompt.size()), f.width);
    } else {
        place_cells(uint16_t(ITEM_FIELD | i), frow, fcol, f.width);
        if (!cl.prompt.empty()) place_cells(uint16_t(ITEM_PROMPT | i), prow, pcol, int(cl.prompt.size()));
    }
}

}  // namespace

// Reads an ACCEPT in two stages: the clause loop collects everything into cl and local variables,
// in whatever order the clauses come, and only then is the statement counted, compared with the
// search and made into an item.
void parse_field_clauses() {
    cl = clause_buffers{};
    // The placement commands find a statement through a search and then edit the text at this
    // position, so it must be taken before the reader moves on.
    cl.stmt_line = rd.cur_line;
    cl.stmt_col = rd.tok_col;
    consume();
    next_tok();
    if (rd.tok != TOK_NAME && rd.tok != TK_DEFINED) {
        report_syntax(39);
        push_back();
        return;
    }
    current_item_flags = ld.cur_section;
    std::string name = cut(rd.tok_text, 30);
    // An unknown field is flagged but still read to its end, so it keeps its statement number and
    // can be painted.
    if (!lookup_field(name)) current_item_flags |= ITF_UNKNOWN;
    current_item_flags |= cur_field.flags & ITF_IN_CODE;
    // cur_field is shared state that reading the clauses may change. This copy is put back before
    // the item is built, since add_field_item takes type and size from cur_field.
    field_desc field = cur_field;
    int subscript = scan_subscript_value();
    int row = 0, col = 0;
    bool positioned = false, picture_given = false;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) break;
        if (kw(KW_LOWER_CASE)) cl.options |= ACO_LOWER;
        else if (kw(KW_UPPER_CASE)) cl.options |= ACO_UPPER;
        else if (kw(KW_OPTIONAL)) cl.options |= ACO_OPTIONAL;
        else if (kw(KW_AUTO_RETURN)) cl.options |= ACO_AUTO_RETURN;
        else if (kw(KW_BLANK_WHEN_ZERO)) cl.options |= ACO_BWZ;
        else if (kw(KW_BLANK_DECIMALS_WHEN_ZERO)) cl.options |= ACO_BDWZ;
        else if (int a = attribute_bit()) cl.attrs |= a;
        else if (kw(KW_BLANK) || kw(KW_NO_CLEAR) || kw(KW_SHOW_VALUE)) continue;
        else if (text_is("@")) {
            if (read_position(&row, &col)) {
                positioned = true;
                obj_node* o = current_object();
                // Only the first positioned item sets the review row; a value other than 0 is left
                // alone.
                if (o && o->review_top == 0) o->review_top = row;
            }
        } else if (kw(KW_PROMPT) || kw(KW_TITLE)) {
            if (!operand_of(TOK_ALPHA, 8)) continue;
            cl.prompt = cut(rd.tok_text, 79);
            // A position after the prompt is optional. Without one prompt_row and prompt_col stay
            // 0, which add_field_item takes as a prompt directly in front of the field.
            next_tok();
            if (text_is("@")) read_position(&cl.prompt_row, &cl.prompt_col);
            else push_back();
        } else if (kw(KW_HELP)) {
            cl.help = cut(trim_right(expression_text(true, false, true)), 119);
            // Kept apart from the text so that a help clause with an empty text still differs from
            // no help clause.
            cl.has_help = true;
        } else if (kw(KW_DEFAULT)) {
            cl.default_text = cut(expression_text(true, true, true), 511);
        } else if (kw(KW_WHEN)) {
            cl.when = cut(expression_text(false), 79);
        } else if (kw(KW_ALLOW) || kw(KW_DISALLOW)) {
            // The list must be chosen before read_value_list runs, because kw tests the current
            // token and that call moves past it.
            std::string& list = kw(KW_ALLOW) ? cl.allowed : cl.disallowed;
            read_value_list(list);
        } else if (kw(KW_LOOK_UP)) {
            next_tok();
            // The words are gathered in the order of the statement, so "not in" and the name end
            // up as one text; KEY and ON INDEX later append to the same text.
            if (kw(KW_NOT)) cl.lookup += "not ", next_tok();
            if (kw(KW_IN)) cl.lookup += "in ", next_tok();
            if (rd.tok != TOK_NAME) {
                report_syntax(11);
                push_back();
                continue;
            }
            cl.lookup += rd.tok_text;
            cl.lookup = cut(cl.lookup, 79);
        } else if (kw(KW_KEY)) {
            cl.lookup = cut(cl.lookup + " key is " + trim_right(expression_text(true, true, true)), 79);
        } else if (kw(KW_ON)) {
            // ON has three outcomes: an index name joins the lookup text, a key name starts a
            // block of statements that is passed over, and anything else is reported while the
            // loop goes on.
            next_tok();
            if (kw(KW_INDEX)) {
                next_tok();
                cl.lookup = cut(cl.lookup + " on index " + rd.tok_text, 79);
            } else if (key_name_follows()) {
                parse_block_stmt();
            } else {
                report_error(19088, rd.tok_text.c_str());
            }
        } else if (kw(KW_VALIDATION)) {
            parse_block_stmt();
        } else if (kw(KW_TIME_OUT)) {
            cl.timeout = cut(expression_text(true, false, true), 79);
        } else if (kw(KW_PIC)) {
            read_picture(&cl.picture, &cl.pic_size);
            picture_given = true;
        } else if (kw(KW_FILL)) {
            // WITH and LEADING or TRAILING are both optional. Each one that is absent is pushed
            // back, so the last next_tok lands on the fill value in every form of the clause.
            next_tok();
            if (!kw(KW_WITH)) push_back();
            next_tok();
            if (!kw(KW_LEADING) && !kw(KW_TRAILING)) push_back();
            next_tok();
        } else if (kw(KW_HELP_SCREEN)) {
            skip_help_screen();
        } else if (kw(KW_BEFORE_ACCEPT)) {
            // Statements run before the entry: passed over to their end word.
            for (;;) {
                next_tok();
                consume();
                // The end of the text also stops the loop; otherwise a missing end word would keep
                // it running.
                if (rd.tok == TOK_EOF || kw(KW_END_BEFORE_ACCEPT)) break;
            }
        } else if (kw(KW_READ_ONLY) || kw(KW_SUPPRESS) || kw(KW_ITALIC) || kw(KW_SUNKEN) || kw(KW_EDIT) ||
                   kw(KW_FIXED_WIDTH_FONT) || kw(KW_NO_TITLE) || kw(KW_CENTER) || kw(KW_CENTER_COORD) ||
                   kw(KW_LEFT) || kw(KW_RIGHT) || kw(KW_RIGHT_COORD) || kw(KW_JUSTIFY)) {
            // Clauses of the language that change nothing the painter shows.
            continue;
        } else if (kw(KW_COLOR) || kw(KW_COLUMN_TITLE) || kw(KW_HELP_CONTEXT) || kw(KW_SCALE) || kw(KW_TAG)) {
            // The operand is read and dropped, so that its tokens are not mistaken for clauses of
            // the ACCEPT.
            expression_text(true, true, true);
        } else if (is_clause(rd.tok)) {
            report_error(19088, rd.tok_text.c_str());
        } else {
            push_back();
            break;
        }
    }
    // A field without a position is reported and left before the counter moves, so it takes no
    // statement number.
    if (!positioned) {
        report_syntax(65);
        return;
    }
    // Counted even if no item can be made afterwards, so the number follows the statements in the
    // text and not the items on the canvas.
    int stmt = ++ld.counters[CNT_ACCEPT];
    cur_field = field;
    if ((current_item_flags & ITF_UNKNOWN) && picture_given && !(cl.pic_size & 0x7800)) cur_field.type = 'A';
    // When this is the statement searched for, no item is made and cl is left holding its position
    // and clauses for the searcher.
    if (search_hit(ITEM_FIELD, stmt)) {
        return;
    }
    add_field_item(name, subscript, stmt, row, col, picture_given);
}

// Returns 1 only when the box is the statement being searched for. Syntax errors, boxes off the
// canvas and boxes made normally all return 0.
int parse_box_stmt() {
    obj_node* o = current_object();
    int top = 0, left = 0, bottom = 0, right = 0;
    next_tok();
    if (text_is("@")) {
        if (!scan_expr_pair()) ex.pos_row = ex.pos_col = 0;
        top = ex.pos_row, left = ex.pos_col;
        next_tok();
        if (!kw(KW_TO)) {
            report_syntax(0);
            skip_stmt();
            return 0;
        }
        next_tok();
        if (!text_is("@")) {
            report_syntax(0);
            skip_stmt();
            return 0;
        }
        if (!scan_expr_pair()) ex.pos_row = ex.pos_col = 0;
        bottom = ex.pos_row, right = ex.pos_col;
    } else {
        push_back();
        // A box without coordinates follows the border of the object's window; with no window
        // there is nothing to draw, and the statement is skipped uncounted.
        if (!o || !o->win_top) {
            skip_stmt();
            return 0;
        }
        top = o->win_top, left = o->win_left, bottom = o->win_bottom, right = o->win_right;
    }
    int stmt = counted_stmt(CNT_BOX, ITEM_BOX);
    if (!stmt) return 1;
    int ro = row_off(), co = col_off();
    // Both corners are tested before new_item, so a box that does not fit takes a statement number
    // but no item index.
    if (!inside_canvas(top + ro, left + co) || !inside_canvas(bottom + ro, right + co)) return 0;
    int i = new_item(ITEM_BOX);
    if (i < 0) return 0;
    // The corners are stored without the offsets, because the outline code in the placement
    // commands adds them itself. No cells are placed here either; box_mark writes them from this
    // record.
    pm.boxes.push_back({top, left, bottom, right, ld.cur_section, stmt});
    return 0;
}

// Each pass of the loop handles one item of the statement: a box, or an expression with its
// clauses, which becomes an expression item or a text item. The result is 1 as soon as the
// searched item is met, with cl at its position.
int parse_display_stmt() {
    cl.stmt_line = rd.cur_line;
    cl.stmt_col = rd.tok_col;
    consume();
    obj_node* o = current_object();
    bool first_item = true;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) {
            push_back();
            return 0;
        }
        if (kw(KW_BOX)) {
            if (parse_box_stmt()) return 1;
            continue;
        }
        // A clause word where an item would start ends the statement.
        if (is_clause(rd.tok) && !(rd.tok & 0x08000000)) {
            push_back();
            return 0;
        }
        push_back();
        // A later item of the statement is found at its own start.
        if (!first_item) cl.stmt_line = rd.tok_line, cl.stmt_col = rd.tok_col;
        first_item = false;
        ex = expr_desc{};
        current_item_flags = ld.cur_section;
        std::string picture;
        uint16_t pic_size = 0;
        // Quotes are kept only while the item's expression is read, then the reader's earlier
        // setting returns. The text branch below needs them to tell the delimiters from the text.
        bool keep = rd.keep_quotes;
        rd.keep_quotes = true;
        scan_expr(true);
        rd.keep_quotes = keep;
        // Copied out because reading the clauses may use the shared ex again. As an example of the
        // size word, 5 integer digits, 2 decimals and a sign of 0 give 0x40A2 for one term; with
        // several terms one integer digit is added, which gives 0x44C2.
        expr_desc item = ex;
        // The size word: the longest text when the expression has one, else its digits.
        uint16_t size = item.alpha_len ? uint16_t(item.alpha_len)
                        : item.n_terms <= 1 ? uint16_t(0x4000 | item.int_digits << 5 | item.decimals | item.sign)
                                            : uint16_t((item.int_digits + 1) << 5 | item.decimals | 0x4400);
        cl.options = 0;
        int row = 0, col = 0, attrs = 0;
        bool has_row = false, by_column = false;
        display_item_clauses(&row, &col, &has_row, &attrs, &picture, &pic_size, &by_column);
        if (has_row && o && ld.cur_section == SECT_DETAIL && o->review_top == 0) o->review_top = row;
        // Items placed by column, without a row, or with nothing to show are passed over before
        // any counter moves, so they have no statement number.
        if (by_column || !has_row || (item.n_terms == 0 && item.n_alpha == 0)) continue;
        if ((current_item_flags & ITF_UNKNOWN) && !picture.empty() && !(pic_size & 0x7800)) item.type = 'A';
        int ro = row_off(), co = col_off();
        // One term or more makes it an expression, shown with a computed width; literals alone
        // make a text item, shown as written.
        if (item.n_terms >= 1) {
            int stmt = counted_stmt(CNT_EXPR, ITEM_EXPR);
            if (!stmt) return 1;
            int i = new_item(ITEM_EXPR);
            // The item is not made, but the rest of the statement must still be read and counted.
            if (i < 0) continue;
            expr_item e;
            e.text = cut(item.text, 70);
            e.width = pic_size ? (picture_width > 0 ? picture_width : field_width(item.type, pic_size, 0))
                               : field_width(item.type, size, 0);
            e.stmt = stmt;
            e.section = ld.cur_section;
            e.attrs = attrs;
            e.size = size;
            e.type = item.type;
            e.picture = picture;
            pm.exprs.push_back(e);
            place_cells(uint16_t(ITEM_EXPR | i), row + ro, col + co, e.width);
        } else {
            int stmt = counted_stmt(CNT_TEXT, ITEM_TEXT);
            if (!stmt) return 1;
            int i = new_item(ITEM_TEXT);
            if (i < 0) continue;
            text_item t;
            std::string lit = item.last_literal;
            // Only a matching pair of quotes is removed, so 'abc' becomes abc and takes 3 cells.
            // The kind of quote survives in the flags.
            if (lit.size() >= 2 && (lit[0] == '\'' || lit[0] == '"') && lit.back() == lit[0]) lit = lit.substr(1, lit.size() - 2);
            t.text = cut(lit, 132);
            t.attrs = attrs;
            t.stmt = stmt;
            t.flags = ld.cur_section | (item.n_alpha == 2 ? TEXTF_REPEATED : 0) | (item.last_quote == '\'' ? TEXTF_SINGLE_QUOTES : 0);
            pm.texts.push_back(t);
            place_cells(uint16_t(ITEM_TEXT | i), row + ro, col + co, int(t.text.size()));
        }
    }
}

void parse_option_clauses() {
    cl.stmt_line = rd.cur_line;
    cl.stmt_col = rd.tok_col;
    consume();
    cl.opt_text = cut(trim_right(expression_text(true)), 79);
    // Unlike ACCEPT, this clears only the texts an option can set; the other fields of cl keep
    // what an earlier statement left.
    cl.help.clear(), cl.security.clear(), cl.log.clear(), cl.when.clear();
    int row = 0, col = 0;
    bool positioned = false;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) break;
        if (text_is("@")) {
            // Row and column must both be nonzero to count as a position, and a later "@" replaces
            // the result of an earlier one.
            positioned = read_position(&row, &col) && row && col;
        } else if (kw(KW_HELP)) {
            cl.help = cut(trim_right(expression_text(true, false, true)), 119);
        } else if (kw(KW_LOG)) {
            next_tok();
            // A token that is not a literal goes back and is read again as the next clause.
            if (rd.tok == TOK_ALPHA) cl.log = cut(rd.tok_text, 79);
            else push_back();
        } else if (kw(KW_SECURITY)) {
            next_tok();
            if (!kw(KW_LEVEL)) push_back();
            cl.security = cut(trim_right(expression_text(true, false, true)), 2);
        } else if (kw(KW_WHEN)) {
            cl.when = cut(expression_text(false), 79);
        } else if (is_clause(rd.tok)) {
            report_error(19088, rd.tok_text.c_str());
        } else {
            push_back();
            break;
        }
    }
    push_back();
    if (!positioned) {
        report_syntax(65);
        return;
    }
    // 0 means this option is the one searched for. It returns with cl filled and makes no item.
    int stmt = counted_stmt(CNT_OPTION, ITEM_OPTION);
    if (!stmt) return;
    int i = new_item(ITEM_OPTION);
    if (i < 0) return;
    pm.options.push_back({cl.opt_text, stmt, ld.cur_section, 0x0800, 0, {}});
    place_cells(uint16_t(ITEM_OPTION | i), row + row_off(), col + col_off(),
                int(cl.opt_text.size()));
}

void parse_confirm() {
    consume();
    confirm_stmt c;
    c.present = true;
    // The catalogue's prompt stands unless a PROMPT clause gives a literal.
    c.prompt = msg_text(19099);
    bool col_given = false;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) break;
        if (kw(KW_AUTO)) {
            c.flags |= CONFF_AUTO;
        } else if (text_is("@")) {
            col_given = read_position(&c.row, &c.col);
        } else if (kw(KW_NO_PROMPT)) {
            c.flags |= CONFF_NO_PROMPT;
        } else if (kw(KW_PROMPT)) {
            optional_is();
            next_tok();
            if (rd.tok == TOK_ALPHA) c.prompt = rd.tok_text;
            next_tok();
            if (text_is("@")) col_given = read_position(&c.row, &c.col);
            else push_back();
        } else if (kw(KW_DEFAULT)) {
            optional_is();
            next_tok();
            // Only the first character of the literal is the default answer; an empty literal is a
            // syntax error, as there is no character to take.
            if (rd.tok == TOK_ALPHA && !rd.tok_text.empty()) c.answer = rd.tok_text[0];
            else report_syntax(8);
        } else if (kw(KW_WHEN)) {
            c.when = expression_text(false);
        } else {
            skip_to_clause();
        }
    }
    push_back();
    // Worked out after the loop because it needs the final prompt: with a right column of 80 and a
    // 20-character prompt the column is 57.
    if (!col_given) c.col = pm.right_col - int(c.prompt.size()) - 3;
    if (ld.build_items) {
        // There is one confirm per object, so a later statement replaces an earlier one. Its cells
        // are placed without the window's offsets, which matches how write_move stores a moved
        // confirm.
        pm.confirm = c;
        place_cells(ITEM_CONFIRM, c.row, c.col, int(c.prompt.size()));
    }
}

}  // namespace painter
