// Messages of the definition reader: every error sets the definition's error flag; how it is
// shown is the caller's choice (error_mode) and the screens' concern.
#pragma once

#include <string>
#include <vector>

struct enq_message {
    bool syntax = false;  // a numbered syntax error of the front end's table, else a catalogue number
    int number = 0;
    std::string token;    // the token or name the message names
    std::string file;     // source named by the scanner
    int line = 0;
    bool box = false;     // shown in a message box ("%s - %s")
};

struct enq_diag {
    // > 0: every error is kept as a diagnostic line; 0: errors only set the flag; < 0: errors of
    // the parsers are kept for a message box, numbered syntax errors only set the flag.
    int error_mode = 1;
    std::vector<enq_message> messages;
    void (*sink)(const enq_message&) = nullptr;  // called for every message kept

    void clear() { messages.clear(); }
};

// The text of a message: the front end's syntax-error text or the catalogue's.
std::string enq_message_text(const enq_message& m);
// "file:line: text 'token'" for tests and logs.
std::string enq_message_line(const enq_message& m);

// Message numbers of the reader.
enum : int {
    EM_STATEMENT_REQUIRED = 15085,
    EM_TEXT_AFTER_QUERY = 15086,
    EM_UNKNOWN_FORMAT = 15087,
    EM_NOT_IN_OBJECT = 15088,
    EM_EXPECTING_MATCHING = 15089,
    EM_VALUES = 15090,
    EM_NO_OTHER_SELECTIONS = 15091,
    EM_PREFIX_NOT_ALLOWED = 15092,
    EM_NOT_IN_SELECT = 15093,
    EM_FROM_EXPECTED = 15094,
    EM_RECORD_CORRUPT = 15095,
    EM_COMMENTS_AT_START = 15097,
    EM_CANT_OVERWRITE = 15180,
    EM_CANT_OPEN = 15183,
    EM_NOT_IMPLEMENTED = 15237,
    EM_NO_PARAMETERS = 15486,
    EM_PARAMETER_RANGE = 15487,
    EM_UNION_ERRORS = 15490,
    EM_SUBQUERY_BRACKETS = 20000,
    EM_END_IN_EXPRESSION = 20001,
    EM_DUPLICATE_CLAUSE = 20002,
    EM_JUSTIFY_LENGTH = 20003,
    EM_INPUT_PROMPT = 20004,
};
