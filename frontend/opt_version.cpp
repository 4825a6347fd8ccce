// The table version of the file being compiled: statement compilers raise it for features that
// older engines cannot run.
#include "frontend/diag.h"
#include "frontend/expr_hooks.h"

int opt_version = 3;

void max_opt_ver(int n) {
    if (n > 7) {
        compile_warning("Internal compiler error in max_opt_ver", nullptr);
        return;
    }
    if (n > opt_version) opt_version = n;
}
