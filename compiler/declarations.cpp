// The declarations LINK (component libraries the program uses) and VERSION-NUMBER (version
// records of the table).
#include <cstring>
#include <string>

#include "compiler/stmt_helpers.h"
#include "format/op_layout.h"
#include "compiler/statements.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

// Adds a node to the link list in the operation area's header for each new library name after
// LINK, and one to the version list for each VERSION-NUMBER. Nodes hold offsets of texts stored
// with put_string.
int compile_link(int32_t) {
    if (!is_keyword(gettok(), KW_TO)) lex_flags |= LEX_PUSHBACK;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        if (t != TOK_ALPHA) {
            syntax_error(8);
            return skip_statement();
        }
        std::string name(lex_text, lex_size);
        for (char& c : name)
            if (c == '/') c = '\\';
        // Only a dot after the last separator starts an extension: "a.b/lib.x" becomes "a.b\lib",
        // while "a.b/lib" keeps its dot.
        size_t dot = name.find_last_of('.');
        size_t slash = name.find_last_of('\\');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
        unsigned char* header = op_area();
        bool known = false;
        uint16_t count = 0;
        // The walk does not stop at a match because it also counts the nodes; the count numbers a
        // new one, so the first gets 0 and the second 1.
        for (uint32_t n = get_be24(header + OPH_LINKS); n; n = get_be24(op_addr(n) + NODE_NEXT), ++count)
            if (name == reinterpret_cast<const char*>(op_addr(get_be24(op_addr(n) + LINKN_TARGET)))) known = true;
        if (known) continue;
        // A new node goes to the front, numbered with the count of the nodes already there.
        unsigned char* node = alloc_op(LINKN_SIZE);
        put_be16(node + LINKN_ORDINAL, count);
        put_be24(node + LINKN_TARGET, op_offset(put_string(name.c_str())));
        put_be24(node + NODE_NEXT, get_be24(header + OPH_LINKS));
        put_be24(header + OPH_LINKS, op_offset(node));
        max_opt_ver(6);
    }
    return 0;
}

int compile_version_number(int32_t) {
    // The raw request must be set before the token is read, and again after ARE, since the version
    // follows as a new token.
    lex_flags = LEX_RAW_REQUEST;
    int32_t t = gettok();
    if (is_keyword(t, KW_ARE)) {
        lex_flags = LEX_RAW_REQUEST;
        t = gettok();
    }
    if (t == TOK_RAW) lex_flags = 0;  // the raw token's code equals the raw request: clear it
    if (t != TOK_RAW && t != TOK_ALPHA && t != TOK_NUMBER) {
        syntax_error(138);
        return skip_statement();
    }
    // Other characters in a raw version only bring a warning; the text is stored as written.
    if (t == TOK_RAW && std::strspn(lex_text, "0123456789.") != std::strlen(lex_text)) syntax_warning(138);
    unsigned char* header = op_area();
    unsigned char* node = append_node(header + OPH_VERSIONS, VERR_SIZE);
    put_be24(node + VERR_TEXT, op_offset(put_string(lex_text)));
    std::string source = lex_file;
    // The size test keeps a lone quote from being taken for both the opening and the closing one.
    if (source.size() >= 2 && source.front() == '"' && source.back() == '"') source = source.substr(1, source.size() - 2);
    put_be24(op_addr(op_offset(node)) + VERR_SOURCE, op_offset(put_string(source.c_str())));
    return 0;
}
