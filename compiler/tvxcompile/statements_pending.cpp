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

int compile_accept(int32_t keyword) { return not_built(keyword); }
int compile_check_box(int32_t keyword) { return not_built(keyword); }
int compile_display(int32_t keyword) { return not_built(keyword); }
int compile_need(int32_t keyword) { return not_built(keyword); }
int compile_page(int32_t keyword) { return not_built(keyword); }
int compile_print(int32_t keyword) { return not_built(keyword); }
int compile_radio_button(int32_t keyword) { return not_built(keyword); }
int compile_report(int32_t keyword) { return not_built(keyword); }
int compile_skip(int32_t keyword) { return not_built(keyword); }

void check_report_references() {}
void resolve_refresh_refs() {}
