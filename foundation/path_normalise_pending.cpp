// least body until the real one lands: drops "./" parts and folds "../" in place, keeping '/'.
#include <cstring>

void path_normalise(char* path) {
    char* out = path;
    const char* in = path;
    while (*in) {
        bool at_start = in == path || in[-1] == '/' || in[-1] == '\\';
        if (at_start && in[0] == '.' && (in[1] == '/' || in[1] == '\\' || in[1] == 0)) {
            in += in[1] ? 2 : 1;
            continue;
        }
        if (at_start && in[0] == '.' && in[1] == '.' && (in[2] == '/' || in[2] == '\\' || in[2] == 0)) {
            in += in[2] ? 3 : 2;
            if (out > path) {
                char* p = out - 1;  // the separator before the current component
                while (p > path && p[-1] != '/') --p;
                out = p;
            }
            continue;
        }
        *out++ = *in == '\\' ? '/' : *in;
        ++in;
    }
    *out = 0;
}
