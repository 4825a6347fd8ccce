// The definition parsers (private to this library): the query statement, the expressions inside
// it and the list-format statements, all reading through one scanner into one query_def.
#pragma once

#include <string>

#include "foundation/keywords.h"
#include "tools/enq/dictionary.h"
#include "tools/enq/model.h"
#include "tools/enq/scanner.h"

// Class bits of the keyword codes the parsers stop at.
constexpr uint32_t STOP_CLAUSE = KWC_QUERY;          // clause keywords of a query statement
constexpr uint32_t STOP_LIST = KWC_LIST_FORMAT;      // list-format statement keywords
constexpr uint32_t FUNC_QUERY = KWC_VALUE | KWC_CLASS1;      // functions inside the query
constexpr uint32_t FUNC_LIST = KWC_VALUE | 0x00020000;       // functions inside title items

// What the expression parser learns of one expression.
struct expr_book {
    int operand_count = 0;
    int number_count = 0;
    double last_number = 0;
    bool has_alpha = false;
    int alpha_width = 0;
    int int_digits = 0;
    int decimals = 0;
    uint16_t sign = 0;
    char result_type = 'N';
    bool in_allowed = false;
    int paren_depth = 0;
    bool in_aggregate = false;
    bool had_input = false;
    std::string input_prompt, input_help;
    uint16_t input_case = 0;
    int input_justify = 0;
    bool input_alpha = false;
};

class enq_parser {
public:
    enq_parser(query_def& q, const enq_dictionary* dict, enq_diag& diag)
        : q(q), dict(dict), diag(diag), sc(diag, q.error_flag) {}

    // The query part: 0 no query (empty or comments only), 1 a query.
    int parse_query(bool check_unions);
    // The list-format statements, to the end of the source.
    void parse_enq_statements();
    // The report body: every remaining line.
    void read_rpt_body();

    query_def& q;
    const enq_dictionary* dict;
    enq_diag& diag;
    enq_scanner sc;

private:
    friend struct expr_scope;
    friend from_obj* enq_add_from_obj(query_def&, const std::string&, const std::string&);
    friend sel_field* enq_add_sel_field(query_def&, const enq_dictionary*, const std::string&, const std::string&,
                                        uint16_t, int);
    friend sel_field* enq_add_sel_field_alias(query_def&, const enq_dictionary*, const std::string&,
                                              const std::string&, uint16_t, int);
    // Tokens.
    int32_t next();
    int tok() const { return keyword_token(sc.token_code); }
    bool is_kw(int32_t code, int kw) const { return code > ET_COMMENT && code != TOK_EOF && keyword_token(code) == kw; }
    bool is_stop(int32_t code) const { return (static_cast<uint32_t>(code) & sc.stop_class) != 0; }
    void parse_error(int number, const std::string& token) { sc.report(false, number, token); }
    void syntax_error(int number) { sc.report(true, number, sc.token); }
    // The token names a field: a name, or the number of an unnamed expression.
    bool names_field(int32_t code) const;
    // The same where a statement needs a field: without one, syntax error 13 and the statement
    // is skipped.
    bool names_field_or_skip(int32_t code);

    // Text collection.
    void text_begin(text_line** list);
    void text_append(const std::string& s);
    void text_token(bool blank = true);  // the current token, once
    void text_drop_blank();

    // Expressions.
    int parse_expr_start(int flag);
    int parse_expr_from_name(const std::string& name, int* subscript);
    int parse_expression();
    int parse_expr_tail();
    int field_operand(const std::string& name, int* subscript);
    int function_step(int32_t code);
    int input_attributes();

    // Query statements.
    bool parse_select();
    bool select_list();
    bool from_list();
    bool select_item_named(std::string word);
    void read_into_record(sel_field* f);
    void field_list(field_ref*& list, bool append);
    bool sort_list(bool list_format);
    void collect_union();
    bool parse_update();
    bool parse_delete();
    bool parse_insert();
    void check_unions();
    void expand_all_fields();

    // Model helpers.
    sel_field* find_enq_field(const std::string& name, bool quiet = false);
    sel_field* ref_with_subscript(const std::string& name, bool quiet = false);
    sel_field* add_sel_field(const std::string& name, const std::string& prefix, bool prefix_is_object,
                             uint16_t flags, int dict_index);
    from_obj* add_from_obj(const std::string& name, const std::string& alias);
    void add_object_fields(from_obj* o, uint16_t flags);
    field_ref* new_ref(sel_field* f);
    // After "[": the number and "]", and f moved on to that occurrence; false after the syntax
    // error of a number outside the field's occurrences (the statement skipped).
    bool occurrence_subscript(sel_field*& f);

    // List-format statements.
    bool list_statement(int kw);
    void title_line(bool label);
    void label_width_stmt();
    void subtotal_stmt();
    void flag_list(uint16_t flag);
    void field_title_stmt();
    void display_stmt();
    bool unsigned_number(std::string& out);

    expr_book bk;
    text_line** text_list = nullptr;   // the list text is appended to; null: text mode off
    long last_text_token = -1;         // token_count of the token last appended
    bool in_subquery = false;
    bool single_object = false;
    bool in_insert_select = false;
    uint32_t func_class = FUNC_QUERY;
    bool skip_comments = false;
};
