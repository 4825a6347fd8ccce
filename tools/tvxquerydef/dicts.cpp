// The tool's dictionary routines over the dictionaries opened with open_dictionaries: the
// reader's interface, opening and closing, and the object names of the object list.
#include <string>
#include <vector>

#include "files/dict.h"
#include "tools/enq/dictionary.h"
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

}  // namespace

void qd_install_dictionaries() {
    qd.dict = enq_files_dictionary();
    qd.open_dicts = open_all;
    qd.close_dicts = close_dictionaries;
    qd.object_names = object_names;
    qd.open_dict_named = open_named;
}
