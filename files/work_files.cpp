#include "files/work_files.h"

#include <unistd.h>

#include <set>
#include <string>

namespace {

// Never destroyed: program levels held in static storage give back their scroll lists, and with
// them their work files, while the program's statics are being destroyed.
std::set<std::string>& noted() {
    static auto* files = new std::set<std::string>;
    return *files;
}

}  // namespace

void work_file_made(const char* path) {
    if (path && *path) noted().insert(path);
}

void work_file_erase(const char* path) {
    if (!path || !*path) return;
    ::unlink(path);
    noted().erase(path);
}

void work_files_erase_all() {
    for (const std::string& path : noted()) ::unlink(path.c_str());
    noted().clear();
}
