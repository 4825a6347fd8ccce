#include "files/work_files.h"

#include <unistd.h>

#include <set>
#include <string>

namespace {

std::set<std::string>& noted() {
    static std::set<std::string> files;
    return files;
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
