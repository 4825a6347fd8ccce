// tvxdevmenu: the development menu. Start-up: the settings from the environment, the options,
// the mode and the work file; at the end the work file is written back.
#include <climits>
#include <string>
#include <unistd.h>

#include "tools/tvxdevmenu/devmenu.h"

void dm_install_hooks();

namespace {
// The install root: the folder above the program's "bin".
std::string install_root(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
    size_t sep = exe.find_last_of('/');
    std::string bin = sep == std::string::npos ? "." : exe.substr(0, sep);
    sep = bin.find_last_of('/');
    return sep == std::string::npos ? "./" : bin.substr(0, sep + 1);
}
}  // namespace

int main(int argc, char** argv) {
    dm_install_hooks();
    dm_reset();
    dm.program_name = argc > 0 ? argv[0] : "tvxdevmenu";
    dm.install_dir = install_root(dm.program_name.c_str());
    dm.perms = PERM_SHELL | PERM_QUERY | PERM_4GL;
    dm_read_environment();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = dm_parse_options(args);
    if (code != 0) return code;
    if (!dm.work_file_name.empty()) dm_load_work_file(dm.work_file_name);
    if (!dm_load_directory()) return 255;
    if (!dm.work_file_name.empty()) dm_save_work_file(dm.work_file_name);
    return 0;
}
