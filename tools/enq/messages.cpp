// Texts of the reader's messages.
#include "tools/enq/diag.h"

#include "foundation/catalogue.h"
#include "frontend/diag.h"

// Gives a message its wording: syntax messages come from syntax_table, with a general text for
// numbers outside it or without an entry, and the others from the catalogue.
std::string enq_message_text(const enq_message& m) {
    if (m.syntax) {
        if (m.number >= 0 && m.number < SYNTAX_ENTRIES && syntax_table[m.number].text)
            return syntax_table[m.number].text;
        return "Syntax error";
    }
    return msg_text(m.number);
}

std::string enq_message_line(const enq_message& m) {
    // Gives lines such as "a.enq:12: syntax 13 ...", with the token in quotes if there is one.
    std::string s = m.file + ":" + std::to_string(m.line) + ": " + (m.syntax ? "syntax " : "") +
                    std::to_string(m.number) + " " + enq_message_text(m);
    if (!m.token.empty()) s += " '" + m.token + "'";
    return s;
}
