// tvxcompile: compiles 4GL sources (".spl") into operations tables (".op6").
#include "compiler/driver.h"
#include "compiler/init.h"
#include "foundation/catalogue.h"

extern msg_entry compiler_msg_table[1];

int main(int argc, char** argv) {
    compiler_init();
    msg_set_program_table(compiler_msg_table, 1);
    compiler_main(argc, argv);
}
