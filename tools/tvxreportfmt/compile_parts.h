// The report definition compiler's state and steps, shared by its parts: the keyword classes,
// the sections, and the compiler that reads declarations, sections and statements.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tools/fmtcommon/fmt_expr.h"
#include "tools/tvxreportfmt/report_program.h"

namespace fmt_compile {


// The formatter's statement, section and clause classes of a keyword code.
constexpr int32_t C_STATEMENT = 0x400000, C_CLAUSE = 0x200000, C_SECTION = 0x800000;

bool is_kw(int32_t t);
int kw(int32_t t);
bool is_statement(int32_t t);
bool is_section(int32_t t);
bool is_clause(int32_t t);

using failed = fmt_failed;

enum section_id : int { S_NONE, S_REPORT_HEADER, S_REPORT_FOOTER, S_PAGE_HEADER, S_PAGE_FOOTER, S_DETAIL, S_BEFORE, S_AFTER };

struct compiler : fmt_expr_host {
    rpt_program& p;
    fmt_reader in{C_STATEMENT};
    fmt_expr_compiler ex{in, p.exprs, *this};
    bool in_groups = false;
    int section = S_NONE;
    rpt_section* current = nullptr;
    bool setting_seen[8] = {};
    bool page_since_header = true;  // no report header yet

    explicit compiler(rpt_program& prog) : p(prog) {}

    fmt_expr* new_expr(int kind) { return ex.new_expr(kind); }
    rpt_stmt* new_stmt(int kind);

    // A field looked up by the name just read; the name is what "Field not defined" names.
    rpt_field* lookup();

    [[noreturn]] void fail(int n) { in.fail(n); }
    void message_error(int n) { compile_error(msg_text(n), lex_text); }

    // A whole number without sign or decimals.
    bool whole_number(int32_t t, long* out) { return fmt_whole_number(t, out); }
    void optional(int token);
    void optional_is() { optional(KW_ARE); }

    // --- declarations ---------------------------------------------------------------------
    bool first_setting(int which);
    long setting_number();

    void declaration(int k);

    void field_statement();

    // --- expressions ----------------------------------------------------------------------
    static bool numeric(const fmt_expr* e) { return fmt_expr_compiler::numeric(e); }
    fmt_expr* condition() { return ex.condition(); }
    fmt_expr* additive() { return ex.additive(); }
    fmt_expr* binary(int kind, fmt_expr* l, fmt_expr* r) { return ex.binary(kind, l, r); }
    fmt_expr* field_ref(rpt_field* f) { return ex.field_ref(f); }

    fmt_column* find_field(const char* name) override { return p.find_field(name); }
    // The aggregate functions are the operands this language adds.
    fmt_expr* keyword_operand(fmt_expr_compiler&, int k) override;

    fmt_expr* aggregate(int function);
    bool in_aggregate = false;
    int blocks = 0;   // IF, WHILE, FOR and SWITCH blocks open

    // --- sections -------------------------------------------------------------------------
    void start_section(int id, rpt_section* s);
    void single_section(int id, rpt_section& s);

    void section_statement(int k);

    // --- body statements ------------------------------------------------------------------
    bool page_mode() const { return section == S_PAGE_HEADER || section == S_PAGE_FOOTER; }

    void note_column(int column);

    void print_statement(rpt_stmt* s);
    bool item_has_column = false, item_has_font = false, no_new_line = false;
    // Where the item being compiled ended: its width is known only once the next token has been
    // read, and its diagnostics name the item's own line and last word.
    int item_line = 0;
    char item_text[LEX_TEXT_SIZE] = {};
    void note_item_end();
    bool column_unknown = false;

    void item_clauses(rpt_stmt* s, int& running);

    // Running-column bookkeeping once an item's clauses are known.
    void finish_item(print_item& it, int& running);

    int count_value(bool allow_default);

    stmt_list block_until(std::initializer_list<int> ends, int* ended);

    rpt_stmt* statement();

    rpt_stmt* set_statement();

    rpt_stmt* switch_statement();

    // --- the whole file -------------------------------------------------------------------
    void skip_to_format();

    void run();
};

}  // namespace fmt_compile
