// tvxcompile: compiles 4GL sources (".spl") into operations tables (".op6").
#include "compiler/driver.h"
#include "compiler/init.h"
#include "compiler/tvxcompile/hooks.h"
#include "foundation/catalogue.h"

// The compiler has no program-specific message texts: its own table holds one empty entry.
msg_entry compiler_msg_table[1] = {{0, "", nullptr}};

int main(int argc, char** argv) {
    install_program_hooks();
    compiler_init();
    msg_set_program_table(compiler_msg_table, 1);
    compiler_main(argc, argv);
}
