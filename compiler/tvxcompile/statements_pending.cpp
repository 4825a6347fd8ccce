// least body until the real ones land: every statement compiler reports that its statement
// cannot be compiled yet and skips it, so the file fails cleanly instead of producing a table
// without the statement; the end-of-compilation passes do nothing.
#include "compiler/program.h"
#include "compiler/statements.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"

namespace {

int not_built(int32_t) {
    compile_error("Statement not implemented", statement_keyword_text());
    return skip_statement();
}

}  // namespace

int compile_display(int32_t keyword) { return not_built(keyword); }
int compile_print(int32_t keyword) { return not_built(keyword); }

void resolve_refresh_refs() {}
