// The expressions of both formatters: the token reader over the front end's lexer, the
// expression compiler and the evaluator. A formatter gives the names their fields and may give
// keywords in operand place a meaning of its own (aggregates, accumulators) through its host.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

// A field as the expressions see it: a name, its size word and where it lies in the record.
struct fmt_column {
    std::string name;
    int occurs = 1;
    uint16_t size = 0;        // size word
    int element_length = 0;
    char type = 'A';          // A N D T S
    int offset = 0;           // in the record buffer
};

enum fmt_expr_kind : int {
    EK_NUMBER, EK_TEXT, EK_FIELD, EK_ADD, EK_SUB, EK_MUL, EK_DIV, EK_MOD, EK_NEG,
    EK_COMPARE,  // rel: CMP_LESS / CMP_EQUAL / CMP_GREATER bits
    EK_AND, EK_OR, EK_NOT,
    EK_HOST,     // an operand the formatter evaluates (host and host_kind say which)
    EK_CALL,     // a built-in function: code, arguments in args
};

struct fmt_expr {
    int kind = EK_NUMBER;
    double number = 0;
    std::string text;
    uint16_t size = 0;       // size word of a literal or of the computed value
    char type = 'N';         // type letter of the value
    fmt_column* field = nullptr;
    fmt_expr* subscript = nullptr;
    fmt_expr* left = nullptr;
    fmt_expr* right = nullptr;
    uint16_t rel = 0;
    void* host = nullptr;            // the formatter's record behind an EK_HOST operand
    int host_kind = 0;
    int code = 0;                    // built-in code of a call
    std::vector<fmt_expr*> args;     // its arguments
};

// A value during evaluation.
struct fmt_value {
    bool blank = false;
    bool number = true;
    double d = 0;
    std::string text;
    uint16_t size = 0;
    char type = 'N';
};

bool fmt_is_keyword(int32_t t);
// The keyword code of a token, -1 when it is no keyword.
int fmt_keyword(int32_t t);
// Whether the token just read is a whole number written without sign or decimals: its value.
bool fmt_whole_number(int32_t t, long* out);
// The assignment a keyword writes: -1 a plain one (= or TO), the operation's kind (EK_ADD ...)
// for +=, -=, *=, /= and %=, -2 for a keyword that is no assignment.
int fmt_assign_kind(int keyword);

struct fmt_failed {};  // an error that skips the rest of the statement

// One token of look-ahead over the lexer, whose own stickiness is cleared on every read. A
// statement ends at a keyword of the formatter's statement class.
struct fmt_reader {
    int32_t statement_class = 0;
    bool pending = false;
    int32_t cur = 0;
    explicit fmt_reader(int32_t cls) : statement_class(cls) {}
    int32_t next();
    int32_t peek();
    void back() { pending = true; }
    bool is_statement(int32_t t) const;
    // Reads past the rest of the statement: up to a statement keyword, left pending.
    void skip_statement();
    // Reports syntax error n (for the token before the one read ahead) and throws fmt_failed.
    [[noreturn]] void fail(int n);
    // Reports a compile error with its text, likewise for the token before the one read ahead.
    void error(const char* text);
};

// Takes one level off a nesting count (of blocks, parentheses) when the part of the source that
// opened it has been compiled, however its compile ends.
struct fmt_nesting_exit {
    int& depth;
    ~fmt_nesting_exit() { --depth; }
};

class fmt_expr_compiler;

// What a formatter gives the expression compiler.
struct fmt_expr_host {
    virtual ~fmt_expr_host() = default;
    // The field of the name just read (lex_text), null when unknown.
    virtual fmt_column* find_field(const char* name) = 0;
    // A field operand with its subscript, the name just read; null leaves it to the compiler
    // (any numeric expression in square brackets).
    virtual fmt_expr* field_operand(fmt_expr_compiler&) { return nullptr; }
    // A keyword in operand place; null when it is no operand here.
    virtual fmt_expr* keyword_operand(fmt_expr_compiler&, int) { return nullptr; }
};

class fmt_expr_compiler {
public:
    fmt_expr_compiler(fmt_reader& in, std::deque<fmt_expr>& arena, fmt_expr_host& host)
        : in(in), arena(arena), host(host) {}
    fmt_reader& in;

    fmt_expr* condition();   // with and, or and not
    fmt_expr* additive();    // an arithmetic expression
    fmt_expr* new_expr(int kind);
    fmt_expr* binary(int kind, fmt_expr* l, fmt_expr* r);
    fmt_expr* field_ref(fmt_column* f);
    [[noreturn]] void fail(int n) { in.fail(n); }

    static bool numeric(const fmt_expr* e) { return e->type != 'A' && e->type != 'S'; }
    // The size word of a computed number: the largest integer digits plus one, the largest
    // decimals, at most 18 digits in all.
    static uint16_t computed_size(const fmt_expr* a, const fmt_expr* b);
    // The single field an expression is, or null.
    static fmt_column* single_field(const fmt_expr* e) { return e && e->kind == EK_FIELD ? e->field : nullptr; }
    // The first field an expression refers to, or null.
    static fmt_column* first_field(const fmt_expr* e);

    int nesting = 0;  // parentheses, NOT and minus signs open in the current expression

private:
    std::deque<fmt_expr>& arena;
    fmt_expr_host& host;
    fmt_expr* or_expr();
    fmt_expr* and_expr();
    // Operands joined by the keyword into a left-leaning chain of kind (a truth value).
    fmt_expr* joined(int keyword, int kind, fmt_expr* (fmt_expr_compiler::*operand)());
    // Operands joined left to right by the operators given (keyword and the node's kind).
    struct operator_kind {
        int keyword, kind;
    };
    fmt_expr* arithmetic(std::initializer_list<operator_kind> ops, fmt_expr* (fmt_expr_compiler::*operand)());
    fmt_expr* not_expr();
    fmt_expr* relation();
    fmt_expr* term();
    fmt_expr* unary();
    fmt_expr* primary();
    fmt_expr* call(int32_t token);
    fmt_expr* typed_literal();
};

// What a formatter gives the evaluator.
struct fmt_eval_host {
    virtual ~fmt_eval_host() = default;
    // The record buffer the fields are read from and stored into.
    virtual unsigned char* record() = 0;
    virtual fmt_value host_value(const fmt_expr& e) = 0;
    // A subscript outside 1 to occurs; does not return.
    [[noreturn]] virtual void subscript_error(const fmt_column& f, long index) = 0;
};

// The status a compile with errors leaves, as an 8-bit exit status: the line of the first error
// (255 from line 255 on, as for any other failure). An error met at the end of the file, whose
// token carries no line, takes the line of the file's last word.
int fmt_compile_status();

fmt_value fmt_eval(const fmt_expr* e, fmt_eval_host& host);
unsigned char* fmt_field_address(const fmt_column& f, const fmt_expr* subscript, fmt_eval_host& host);
fmt_value fmt_field_value(const fmt_column& f, const fmt_expr* subscript, fmt_eval_host& host);
// Stores a value into a field in its storage form.
void fmt_store(const fmt_column& f, const fmt_expr* subscript, const fmt_value& v, fmt_eval_host& host);
// Numbers as doubles, texts blank-filled to equal length: -1, 0 or 1.
int fmt_compare(const fmt_value& l, const fmt_value& r);
