// The object loader.
#include "tools/tvxscrdesign/loader.h"

#include <cstdio>
#include <fstream>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tools/tvxscrdesign/expr_scan.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/placement.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

bool (*ask_paint_anyway)() = nullptr;
std::string painter_source_name;

namespace {

bool kw(int k) { return tok_is(rd.tok, k); }

bool object_keyword() { return kw(KW_SCREEN) || kw(KW_MENU) || kw(KW_PROC) || kw(KW_API); }

void start_pass() {
    ld.error_count = 0;
    ld.stopped = false;
    diag_reset_file();
    // The painters never end at the shared reporter's limit: they stop reporting and go on.
    diag_no_limit = true;
}

// Past the statement's keyword to the name after it: false, with the error shown and the
// statement skipped, when no name follows.
bool name_follows(int error) {
    consume();
    next_tok();
    if (is_name_word(rd.tok)) return true;
    report_syntax(error);
    skip_stmt();
    return false;
}

void new_object() {
    obj_node o;
    o.kind = kw(KW_SCREEN) ? OBJ_SCREEN : kw(KW_MENU) ? OBJ_MENU : OBJ_PROCEDURE;
    int line = rd.tok_line;
    if (!name_follows(2)) return;
    o.name = rd.tok_text.substr(0, 30);
    o.line = line;
    pm.objects.push_back(o);
    pm.cur_obj = int(pm.objects.size()) - 1;
    parse_header_clauses(pm.objects.back(), false);
    pm.cur_obj = -1;
}

void new_objdef() {
    if (!name_follows(11)) return;
    objdef_node d;
    d.name = rd.tok_text.substr(0, 30);
    d.line = rd.tok_line;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || is_statement(rd.tok)) {
            push_back();
            break;
        }
        if (kw(KW_RECORD)) parse_record_fields(d);
    }
    pm.objdefs.push_back(d);
}

bool scan_program(const std::string& path) {
    if (!open_source(path)) return false;
    rd.comment_state = 0;
    start_pass();
    std::snprintf(lex_file, sizeof lex_file, "%s", painter_source_name.empty() ? path.c_str() : painter_source_name.c_str());
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        if (kw(KW_OBJECT)) {
            new_objdef();
        } else if (kw(KW_DEFINE)) {
            consume();
            parse_define_fields();
        } else if (object_keyword()) {
            new_object();
        } else {
            consume();
            skip_stmt();
        }
    }
    close_source_file();
    pm.field_checkpoint = pm.field_list.size();
    rd.from_lines = true;
    if (ld.error_count) painter_status(msg_text(19145));
    return ld.error_count == 0;
}

// A block keyword of the statement walk.
bool opens_block() {
    return kw(KW_IF) || kw(KW_FOR) || kw(KW_REPEAT) || kw(KW_SWITCH) || kw(KW_WHILE) || kw(KW_EXTRACT) ||
           kw(KW_RECORD) || kw(KW_VALIDATION) || kw(KW_SELECT);
}

bool closes_block() {
    return kw(KW_END) || kw(KW_END_IF) || kw(KW_END_FOR) || kw(KW_END_REPEAT) || kw(KW_END_SWITCH) ||
           kw(KW_END_WHILE) || kw(KW_END_VALIDATION) || kw(KW_END_ON) || kw(KW_END_RECORD) || kw(KW_END_SELECT) ||
           kw(KW_END_EXTRACT) || kw(KW_END_CONFIRM);
}

// To the object's header: the text from its start up to the object keyword is passed over, and
// the reader stands on the object's name.
void skip_to_header() {
    rewind_lines();
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || object_keyword()) break;
        consume();
    }
    consume();
    next_tok();
}

// A section keyword at the object's own level changes the section (BEFORE and DETAIL count
// their statements afresh). False for any other token.
bool section_keyword() {
    if (ld.depth != 0) return false;
    if (kw(KW_BEFORE) || kw(KW_DETAIL)) {
        ld.cur_section = kw(KW_BEFORE) ? SECT_BEFORE : SECT_DETAIL;
        for (int& c : ld.counters) c = 0;
        consume();
        return true;
    }
    if (kw(KW_AFTER)) {
        ld.cur_section = SECT_AFTER;
        consume();
        return true;
    }
    return false;
}

// A BOX statement (its place kept for the item) or a DISPLAY statement.
void parse_box_or_display() {
    if (kw(KW_BOX)) {
        cl.stmt_line = rd.cur_line;
        cl.stmt_col = rd.tok_col;
        consume();
        parse_box_stmt();
    } else {
        parse_display_stmt();
    }
}

// A statement that opens a block, and an ON clause with a block of its own (ON ERROR, ON HELP
// KEY, the arrow keys), nest one deeper; any other ON is given back to be read again. False
// for any other token.
bool block_opened() {
    if (opens_block()) {
        ld.depth++;
        consume();
        return true;
    }
    if (!kw(KW_ON)) return false;
    consume();
    next_tok();
    if (kw(KW_ERROR) || kw(KW_HELP_KEY) || kw(KW_UP_ARROW) || kw(KW_DOWN_ARROW) || kw(KW_RIGHT_ARROW) ||
        kw(KW_LEFT_ARROW))
        ld.depth++;
    else
        push_back();
    return true;
}

}  // namespace

bool scan_file(const std::string& path) {
    free_model();
    ld.reporting = 1;
    bool ok = scan_program(path);
    ld.reporting = 0;
    return ok;
}

bool load_object_text(const std::string& path, int index) {
    pm.src_lines.clear();
    if (index < 0 || index >= int(pm.objects.size())) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    int first = pm.objects[size_t(index)].line;
    int last = index + 1 < int(pm.objects.size()) ? pm.objects[size_t(index) + 1].line - 1 : 1 << 30;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n < first) continue;
        if (n > last) break;
        if (line.size() > size_t(LINE_LIMIT)) {
            painter_status(msg_text(19131));
            pm.src_lines.clear();
            return false;
        }
        pm.src_lines.push_back(line + "\n");
    }
    pm.cur_obj = index;
    return true;
}

int load_object_code() {
    obj_node* obj = current_object();
    if (!obj) return 0;
    clear_items();
    start_pass();
    rewind_lines();
    for (int& c : ld.counters) c = 0;
    ld.cur_section = SECT_DETAIL;
    ld.build_items = true;
    ld.search_kind = 0;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        if (object_keyword()) break;
        if (kw(KW_DEFINE)) {
            consume();
            parse_define_fields();
        } else {
            consume();
        }
    }
    consume();
    next_tok();
    if (!is_name_word(rd.tok)) {
        report_syntax(2);
        ld.build_items = false;
        return 0;
    }
    obj->local_fields.clear();
    obj->obj_refs.clear();
    obj->sel_fields.clear();
    obj->button_size = 0;
    parse_header_clauses(*obj, true);
    ld.in_block = true;
    ld.depth = 0;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF || kw(KW_END_SCREEN) || kw(KW_END_MENU) || kw(KW_END_PROCEDURE)) break;
        if (section_keyword() || block_opened()) continue;
        if (kw(KW_ACCEPT)) {
            if (ld.cur_section != SECT_AFTER) parse_field_clauses();
            else consume();
        } else if (kw(KW_DISPLAY) || kw(KW_BOX)) {
            if (ld.cur_section != SECT_AFTER) {
                parse_box_or_display();
            } else {
                consume();
            }
        } else if (kw(KW_OPTION)) {
            if (ld.cur_section != SECT_AFTER) parse_option_clauses();
            else consume();
        } else if (kw(KW_CONFIRM)) {
            ld.depth++;
            if (ld.cur_section != SECT_AFTER) {
                ld.cur_section = SECT_AFTER;
                parse_confirm();
            } else {
                consume();
            }
        } else if (closes_block()) {
            consume();
            if (ld.depth > 0) {
                ld.depth--;
            } else {
                skip_stmt();
                if (rd.tok != TOK_EOF) {
                    char text[160];
                    std::snprintf(text, sizeof text, "%s %d", msg_text(19146), rd.cur_line);
                    painter_status(text);
                }
            }
        } else {
            consume();
        }
    }
    ld.in_block = false;
    ld.build_items = false;
    // Box outlines claim the positions no item holds.
    for (size_t b = 0; b < pm.boxes.size(); ++b) box_mark(int(b));
    if (ld.error_count == 0 || ld.reporting == 2) return 1;
    return ask_paint_anyway && ask_paint_anyway() ? 1 : 0;
}

namespace {

// The statement number and sections of an item, false for an index the object does not have.
bool item_target(int index, uint16_t kind, int* stmt, int* sections) {
    // Fields, texts and boxes keep their sections in the low bits of their flags.
    auto in_flags = [](const auto& item) { return item.flags & 7; };
    auto own = [](const auto& item) { return item.section; };
    auto take = [&](const auto* item, auto sections_of) {
        if (!item) return false;
        *stmt = item->stmt, *sections = sections_of(*item);
        return true;
    };
    switch (kind) {
        case ITEM_FIELD: return take(item_at(pm.fields, index), in_flags);
        case ITEM_EXPR: return take(item_at(pm.exprs, index), own);
        case ITEM_TEXT: return take(item_at(pm.texts, index), in_flags);
        case ITEM_OPTION: return take(item_at(pm.options, index), own);
        case ITEM_BOX: return take(item_at(pm.boxes, index), in_flags);
    }
    return false;
}

bool object_end() { return rd.tok == TOK_EOF || kw(KW_END_SCREEN) || kw(KW_END_PROCEDURE) || kw(KW_END_MENU); }

// Inserts a "before" line in front of line `at` of the object's text (at its end when `at` is
// past the last line); the objects after this one move down a line.
void insert_before_line(int at) {
    if (at > int(pm.src_lines.size())) at = int(pm.src_lines.size());
    pm.src_lines.insert(pm.src_lines.begin() + at, "before\n");
    for (size_t i = size_t(pm.cur_obj) + 1; i < pm.objects.size(); ++i) pm.objects[i].line++;
    ld.found_item = 0;
    seek_src(at, 0);
}

}  // namespace

bool find_stmt(int index, uint16_t kind) {
    if (kind == ITEM_PROMPT) kind = ITEM_FIELD;
    uint16_t code = uint16_t(kind | (index & ITEM_INDEX_MASK));
    if (ld.found_item && code == ld.found_item) return true;
    obj_node* obj = current_object();
    ld.found_item = code;
    ld.cur_section = SECT_DETAIL;
    for (int& c : ld.counters) c = 0;
    int stmt = 0, sections = 0;
    if (!item_target(index, kind, &stmt, &sections)) sections = 0;
    ld.search_kind = kind;
    ld.search_stmt = stmt;
    ld.search_sections = sections;
    ld.found = false;
    int kept_reporting = ld.reporting;
    ld.reporting = 0;
    ld.error_count = 0;
    ld.build_items = false;
    skip_to_header();
    if (obj) parse_header_clauses(*obj, false);
    if (obj && !(obj->kind & OBJ_PROCEDURE)) {
        // Up to BEFORE; without one, a "before" line is put where the walk stopped.
        for (;;) {
            next_tok();
            if (kw(KW_BEFORE)) break;
            if (object_end()) {
                insert_before_line(rd.tok == TOK_EOF ? int(pm.src_lines.size()) : rd.cur_line);
                break;
            }
            consume();
            if (kw(KW_EXTRACT) || kw(KW_FOR) || kw(KW_WHILE)) parse_block_stmt();
            else if (kw(KW_SELECT)) parse_select_clause(nullptr, false);
        }
        // The search counts the statements as the load does, from the header on: statements
        // ahead of "before" (a detail section written first, or one that a "before" line put
        // at the end now follows) are the detail section's.
        skip_to_header();
        parse_header_clauses(*obj, false);
        ld.found_item = code;
    }
    ld.in_block = true;
    ld.depth = 0;
    for (; !ld.found;) {
        next_tok();
        if (object_end()) break;
        bool target = (ld.search_sections & ld.cur_section) != 0;
        if (section_keyword() || block_opened()) continue;
        if (kw(KW_ACCEPT) && target) {
            parse_field_clauses();
        } else if ((kw(KW_DISPLAY) || kw(KW_BOX)) && target &&
                   (kind == ITEM_BOX || kind == ITEM_EXPR || kind == ITEM_TEXT)) {
            parse_box_or_display();
        } else if (kw(KW_OPTION) && target && kind == ITEM_OPTION) {
            parse_option_clauses();
        } else if (kw(KW_CONFIRM)) {
            ld.depth++;
            if (ld.cur_section == SECT_DETAIL) ld.cur_section = SECT_AFTER;
            consume();
        } else if (closes_block()) {
            consume();
            if (ld.depth > 0) ld.depth--;
        } else {
            consume();
        }
    }
    ld.in_block = false;
    ld.search_kind = 0;
    ld.reporting = kept_reporting;
    if (ld.found) return true;
    if (kind != ITEM_CONFIRM) painter_status(msg_text(19148));
    ld.found_item = 0;
    cl.stmt_line = int(pm.src_lines.size());
    cl.stmt_col = 0;
    return false;
}

void skip_item_stmt() {
    int reader_line = rd.cur_line;
    seek_src(cl.stmt_line, cl.stmt_col);
    next_tok();
    bool accept = kw(KW_ACCEPT) || kw(KW_OPTION), display = kw(KW_DISPLAY), confirm = kw(KW_CONFIRM);
    if (!accept && !display && !confirm) {
        seek_src(reader_line, 0);
        return;
    }
    consume();
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        if (accept && (kw(KW_ACCEPT) || kw(KW_OPTION) || kw(KW_CONFIRM))) break;
        if (display && (kw(KW_OPTION) || kw(KW_CONFIRM) || kw(KW_DISPLAY) || kw(KW_ACCEPT) || kw(KW_BOX))) break;
        consume();
    }
    if (cl.stmt_line >= rd.cur_line) seek_src(cl.stmt_line + 1, 0);
}

}  // namespace painter
