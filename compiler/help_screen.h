// HELP-SCREEN: the clause of ACCEPT that gives a field a generated look-up screen, a data-grid list
// of the records of one object in a box whose select mode copies a field of the chosen record
// into the accepted field.
#pragma once

#include <cstdint>

// The HELP-SCREEN clause after its keyword (the keyword's text still in the lexer), with the
// ACCEPT's descriptor buffer `desc` (ACD_MAX_SIZE bytes: its field, subscript and object are
// read) and its length so far. Makes a new screen entry, reads the sub-clauses, generates the
// screen's sections and stores the entry in the descriptor, raising `length` to cover it.
// `help_given` tells whether HELP-KEY or HELP-SCREEN was given before (syntax error 41) and is set.
// 0, or -1 after an error that skipped the statement (the caller ends its clause loop).
int compile_help_screen(unsigned char* desc, int& length, bool& help_given);
