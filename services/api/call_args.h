// The parameter list of a procedure call request: "(name[index]=value, ...)".
#pragma once

#include <string>
#include <vector>

constexpr int API_NAME_MAX = 30;  // characters of a procedure or parameter name that count

struct call_arg {
    std::string name;   // its first 30 characters, A-Z made small
    int index = 0;      // from 0; no index is 0
    std::string value;  // the quote doubling undone
};

// A name as the requests compare it: the first 30 characters, A-Z made small.
std::string api_name(const std::string& text);
// Splits the argument text of a call request into the procedure name (through api_name) and
// the text after it and the blanks that follow it.
void split_call(const std::string& text, std::string* proc, std::string* rest);
// Reads the parameter list (the text after the procedure name): true with its items, false
// for a list that is malformed. An empty text, "()" and a list without ")" at the end of the
// text are well formed; after ")" only blanks may follow.
bool parse_call_args(const std::string& text, std::vector<call_arg>* args);
