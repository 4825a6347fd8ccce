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
#include "tools/tvxscrdesign/reader.h"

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

void new_object() {
    obj_node o;
    o.kind = kw(KW_SCREEN) ? OBJ_SCREEN : kw(KW_MENU) ? OBJ_MENU : OBJ_PROCEDURE;
    int line = rd.tok_line;
    consume();
    next_tok();
    if (!is_name_word(rd.tok)) {
        report_syntax(2);
        skip_stmt();
        return;
    }
    o.name = rd.tok_text.substr(0, 30);
    o.line = line;
    pm.objects.push_back(o);
    pm.cur_obj = int(pm.objects.size()) - 1;
    parse_header_clauses(pm.objects.back(), false);
    pm.cur_obj = -1;
}

void new_objdef() {
    consume();
    next_tok();
    if (!is_name_word(rd.tok)) {
        report_syntax(11);
        skip_stmt();
        return;
    }
    objdef_node d;
    d.name = rd.tok_text.substr(0, 30);
    d.line = rd.tok_line;
    for (;;) {
        next_tok();
        if (rd.tok == TK_END || is_statement(rd.tok)) {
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
        if (rd.tok == TK_END) break;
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
        if (rd.tok == TK_END) break;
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
        if (rd.tok == TK_END || kw(KW_END_SCREEN) || kw(KW_END_MENU) || kw(KW_END_PROCEDURE)) break;
        if ((kw(KW_BEFORE) || kw(KW_DETAIL)) && ld.depth == 0) {
            ld.cur_section = kw(KW_BEFORE) ? SECT_BEFORE : SECT_DETAIL;
            for (int& c : ld.counters) c = 0;
            consume();
        } else if (kw(KW_AFTER) && ld.depth == 0) {
            ld.cur_section = SECT_AFTER;
            consume();
        } else if (kw(KW_ACCEPT)) {
            if (ld.cur_section != SECT_AFTER) parse_field_clauses();
            else consume();
        } else if (kw(KW_DISPLAY) || kw(KW_BOX)) {
            if (ld.cur_section != SECT_AFTER) {
                if (kw(KW_BOX)) {
                    consume();
                    parse_box_stmt();
                } else {
                    parse_display_stmt();
                }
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
        } else if (opens_block()) {
            ld.depth++;
            consume();
        } else if (kw(KW_ON)) {
            consume();
            next_tok();
            if (kw(KW_ERROR) || kw(KW_HELP_KEY) || kw(KW_UP_ARROW) || kw(KW_DOWN_ARROW) || kw(KW_RIGHT_ARROW) ||
                kw(KW_LEFT_ARROW))
                ld.depth++;
            else
                push_back();
        } else if (closes_block()) {
            consume();
            if (ld.depth > 0) {
                ld.depth--;
            } else {
                skip_stmt();
                if (rd.tok != TK_END) {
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
    if (ld.error_count == 0 || ld.reporting == 2) return 1;
    return ask_paint_anyway && ask_paint_anyway() ? 1 : 0;
}
