// Option parsing: letters case-blind except -I (include directory; -i is the INFO switch) and -w
// (lower case only); several letters may share one '-', and a letter that takes a value takes
// the next argument even in the middle of a group.
#include <cstdlib>
#include <cstring>

#include "compiler/driver.h"

// Reads groups of letters up to the first argument that does not start with '-', takes the rest as
// source files, then adds the environment's include directory. A bad letter or missing value is
// only noted on the way, so out may be partly filled when -1 comes back.
int parse_compile_options(int argc, char** argv, compile_options& out) {
    int i = 1;
    bool bad = false;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        // Kept apart from argv[i], because taking a value advances i while p still walks this
        // group: with "-gu A B", g takes A and u takes B.
        const char* group = argv[i];
        for (const char* p = group + 1; *p; ++p) {
            char c = *p;
            std::string* value = nullptr;
            bool include = false, trace = false;
            // In both switches, continue finishes a plain switch, while break goes on to fetch a
            // value.
            switch (c) {
                case 'I': include = true; break;
                case 'i': out.no_info = true; continue;
                case 'w': out.no_warnings = true; continue;
                case 'W': bad = true; continue;
                default: break;
            }
            if (!include) {
                switch (c | 0x20) {
                    case 'c': out.relax_layout = true; continue;
                    case 'd': out.debug = true; continue;
                    case 'l': out.line_mode = true; continue;
                    case 'n': out.no_dict = true; continue;
                    case 's': out.summary = true; continue;
                    case 't': out.test_only = true; continue;
                    case 'g': value = &out.sys_dict; break;
                    case 'u': value = &out.user_dict; break;
                    case 'o': value = &out.out_dir; break;
                    case 'p': value = &out.system_name; out.has_system_name = true; break;
                    case 'x': trace = true; break;
                    default: bad = true; continue;
                }
            }
            if (i + 1 >= argc) {
                bad = true;  // the value is missing
                continue;
            }
            const char* arg = argv[++i];
            if (include) {
                if (static_cast<int>(out.includes.size()) < MAX_INCLUDE_DIRS) out.includes.push_back(arg);
                else out.includes_dropped = true;
            } else if (trace) {
                out.trace = std::atoi(arg);
            } else {
                *value = arg;
            }
        }
    }
    for (; i < argc; ++i) out.files.push_back(argv[i]);
    // Added last, so run_preprocessor passes it after the -I directories; it counts against the
    // same limit and is dropped when they fill it.
    if (const char* inc = std::getenv("TVXCOMPILEINC"); inc && *inc) {
        if (static_cast<int>(out.includes.size()) < MAX_INCLUDE_DIRS) out.includes.push_back(inc);
        else out.includes_dropped = true;
    }
    if (bad || out.files.empty()) return -1;
    if (out.has_system_name && out.system_name.empty()) return -1;
    // A dictionary given as an empty string counts as not given here, so it does not clash with
    // -n.
    if ((!out.sys_dict.empty() || !out.user_dict.empty()) && out.no_dict) return -1;
    return 0;
}
