// tvxquerydef: the query maintenance tool. Edits query definition files (".enq") through the
// character screens; with TVXKEYSCRIPT set it plays a key script on the recording back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tvxquerydef/hooks.h"
#include "files/dict.h"
#include "files/init.h"
#include "format/bigendian.h"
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

int open_named(const char* name) {
    dict_table_mask = 31;
    return open_dictionaries(name && *name ? name : nullptr, 1);
}

// The object table from the key "a" up to the end or a name from "~" on.
int object_names(std::vector<std::string>* names) {
    unsigned char rec[DICT_OBJECT_LEN] = {};
    rec[DO_NAME] = 'a';
    if (dict_object_start(0, rec, 1) < 0) return -1;
    while (dict_object_next(0, rec, 1) >= 0) {
        size_t n = 0;
        while (n < 30 && rec[DO_NAME + n] && rec[DO_NAME + n] != ' ') ++n;
        std::string name(reinterpret_cast<const char*>(rec + DO_NAME), n);
        if (!name.empty() && name[0] == '~') break;
        names->push_back(name);
    }
    return 0;
}

[[noreturn]] void end_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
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
    qd.object_names = object_names;
    qd.open_dict_named = open_named;
    qd.pick_objects = qd_pick_new_objects;
    return enq_main(argc, argv);
}
