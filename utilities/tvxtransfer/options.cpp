// The command line: option letters (grouped or alone, case-sensitive), their values, and the
// words left for the run.
#include "utilities/tvxtransfer/run.h"

#include <cctype>
#include <cstring>

// Turns the option letters into settings, stopping at the first word that does not begin with '-'
// or is a bare '-'. Each option word and each value is also kept in option_words, so that a child
// copy can be started with the same ones; what is left goes to words. Letters act in the order
// given and a later one overrides an earlier one: "-yN" leaves pause mode 2, "-Ny" leaves 1. A
// return of 2 can leave the settings partly filled.
int parse_copy_options(int argc, const char* const* argv, copy_settings& s) {
    int i = 1;
    for (; i < argc; ++i) {
        const char* w = argv[i];
        if (w[0] != '-' || !w[1]) break;
        s.option_words.push_back(w);
        for (const char* p = w + 1; *p; ++p) {
            // A value is the next whole argument, even for a letter inside a group: in "-dw main
            // out" d takes main and w takes out. Moving i on keeps the outer loop from reading the
            // value as an option, while p goes on in its own group.
            auto value = [&]() -> const char* {
                if (i + 1 >= argc) return nullptr;
                s.option_words.push_back(argv[i + 1]);
                return argv[++i];
            };
            switch (*p) {
            case 'd': {
                const char* v = value();
                if (!v) return 2;
                s.dict_name = v;
                break;
            }
            case 'w': {
                const char* v = value();
                if (!v) return 2;
                s.flat_dir = v;
                if (!s.flat_dir.empty() && s.flat_dir.back() != '/' && s.flat_dir.back() != '\\') s.flat_dir += '/';
                break;
            }
            case 'c': {
                const char* v = value();
                if (!v || !*v) return 2;
                // Digits only and at most nine of them, so atoi cannot overflow an int: 999999999
                // passes, ten digits are a usage error. A sign is refused and 0 is accepted.
                for (const char* d = v; *d; ++d)
                    if (!std::isdigit(static_cast<unsigned char>(*d))) return 2;
                if (std::strlen(v) > 9) return 2;
                s.commit_every = std::atoi(v);
                break;
            }
            case 'f': {
                const char* v = value();
                if (!v || !*v || *v == '-') return 2;
                s.child_file = v;
                s.batch = true;
                s.pause_mode = 2;
                break;
            }
            case 'r': s.reverse = true; break;
            case 'I': s.keyless_source = true; break;
            case 's': s.deferred_index = false; break;
            case 't': s.truncate = true; break;
            case 'm': s.merge = true; break;
            case 'u': s.update_run = 1; break;
            case 'y': s.update_run = 1; s.pause_mode = 1; break;
            case 'Y': s.update_run = 2; s.pause_mode = 2; break;
            case 'i': s.update_run = 1; s.load_kind = 1; s.pause_mode = 2; break;
            case 'l': s.update_run = 1; s.load_kind = 2; s.quoted = true; s.pause_mode = 2; break;
            case 'x': s.unload = true; s.quoted = true; s.truncate = true; s.pause_mode = 1; break;
            case 'n': s.pause_mode = 1; break;
            case 'N': s.pause_mode = 2; break;
            case 'p': s.quoted = true; break;
            case 'z': s.area_copy = 1; s.truncate = true; s.pause_mode = 2; break;
            case 'Z': s.area_copy = 2; s.truncate = true; s.pause_mode = 2; break;
            case 'v': s.verbose = true; break;
            case 'b': s.batch = true; s.pause_mode = 2; break;
            default: return 2;
            }
        }
    }
    // "-" alone ends the options (a single copy reads it as its flat-file mark).
    for (; i < argc; ++i) s.words.push_back(argv[i]);
    return 0;
}
