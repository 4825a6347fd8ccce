// The macro table: 8192 entries with open addressing. The start slot is the sum of the codes of
// the name's first 8 characters modulo 8190; probing goes upwards and wraps once.
#pragma once

#include <string>
#include <string_view>

enum class macro_kind {
    object,    // replaced by its body
    function,  // called with an argument list
    newlabel,  // label macro: moves to the next label number
    label,     // label macro: gives "_L" and the current label number
};

// Body encoding: a parameter reference is param_mark followed by the parameter's position
// (1 to 60); a literal param_mark byte is param_mark followed by literal_mark.
constexpr char param_mark = '\x01';
constexpr char literal_mark = '\x7f';

struct macro_def {
    std::string name;
    macro_kind kind = macro_kind::object;
    int params = 0;
    std::string body;
};

const macro_def* sym_find(std::string_view name);
// Enters or replaces a definition; "Symbol table overflow" (fatal) when the table is full.
void sym_define(macro_def def);
void sym_remove(const std::string& name);
void sym_clear();
