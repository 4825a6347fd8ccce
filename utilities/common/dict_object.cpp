#include "utilities/common/dict_object.h"

#include "files/dict.h"
#include "foundation/paths.h"

std::string text_field(const unsigned char* p, int n) {
    int len = 0;
    while (len < n && p[len]) ++len;
    std::string s(reinterpret_cast<const char*>(p), len);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string object_path(const unsigned char* rec, bool with_version) {
    char path[300];
    expand_path_vars(text_field(rec + DO_FILE, 40).c_str(), path, sizeof path);
    std::string p = path;
    if (with_version && rec[DO_VERSION] > ' ') p += static_cast<char>(rec[DO_VERSION]);
    return p;
}
