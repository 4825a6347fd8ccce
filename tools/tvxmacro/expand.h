// Macro expansion: a macro name is replaced by its body (with the arguments of a call put in
// for the parameters) and the result is read again through the push-back store.
#pragma once

#include <string>
#include <string_view>

enum class expansion {
    pushed,   // the replacement was pushed back to be read again
    literal,  // the name stands for itself: write it as it is
    dropped,  // the name disappears (an error was reported)
};

// Expands a name just read. Arguments of a call are read from the input.
expansion expand_name(const std::string& name);

// Whether a name read would be anything but itself (a macro, __FILE or __LINE).
bool name_may_expand(std::string_view name);

// Starts a new input line: the count of expansions begins again.
void reset_line_expansions();

// Set when an expansion read line ends (from a body or from an argument list): the output line
// then needs a line marker after it.
extern bool expansion_spanned;
