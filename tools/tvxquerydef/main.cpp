// tvxquerydef: the query maintenance tool. Edits query definition files (".enq") through the
// character screens; with TVXKEYSCRIPT set it plays a key script on the recording back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/dict.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "screen/init.h"
#include "screen/key_script.h"
#include "tools/enq/dictionary.h"
#include "tools/tvxquerydef/messages.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

int open_all() {
    dict_table_mask = 31;
    return open_dictionaries(nullptr, 1);
}

[[noreturn]] void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    screen_init();
    files_init();
    msg_set_program_table(querydef_msg_table, querydef_msg_count);
    std::string why;
    if (key_script_from_env(&why) < 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    qd.dict = enq_files_dictionary();
    qd.open_dicts = open_all;
    qd.close_dicts = close_dictionaries;
    qd.end_process = end_process;
    return enq_main(argc, argv);
}
