// Tokens of an SQL text, for the engines' rewriting of the system's statements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class sql_tok { word, number, string, quoted, placeholder, punct, comment, space };

struct sql_token {
    sql_tok kind;
    std::string text;
    bool is(std::string_view word) const;  // a word equal to word, case-blind
};

std::vector<sql_token> sql_tokens(std::string_view text);
std::string sql_join(const std::vector<sql_token>& tokens);

// Index of the first token at or after i that is neither space nor comment (size() if none).
size_t sql_next(const std::vector<sql_token>& t, size_t i);

// A table name at significant token i: "name" or "schema.name"; the index after it in *end.
// Empty when token i is not a word.
std::string sql_table_at(const std::vector<sql_token>& t, size_t i, size_t* end);

// Where the tables of a statement stand: indexes of the first token of each table name
// (after from, into, update, table, join, the ',' of a from list, and on of create index).
std::vector<size_t> sql_table_positions(const std::vector<sql_token>& t);

// Replaces tokens [from, to) by one token of the given text.
void sql_replace(std::vector<sql_token>& t, size_t from, size_t to, const std::string& text);

// Index of the ')' that closes the '(' at i (size() if none).
size_t sql_close_paren(const std::vector<sql_token>& t, size_t i);

// Index of the first token at or after i whose text is s at parenthesis depth 0 (size() if none).
size_t sql_find(const std::vector<sql_token>& t, size_t i, std::string_view s);

// Placeholder names in order of first appearance.
std::vector<std::string> sql_placeholders(const std::vector<sql_token>& t);
