// File names of one source: the source with ".spl", the table and listing beside it or in the
// -o directory.
#include <cstdio>
#include <cstring>

#include "compiler/writer.h"
#include "foundation/paths.h"

// Builds the file names of one compile and, separately, the -D symbols for a release text.
// derive_names settles the source name first, and the other names follow from it through with_ext.
// Both write their results only into what the caller passes.
compile_names cnames;

namespace {

void with_ext(const char* source, const char* out_dir, const char* ext, char* out) {
    char buf[COMPILE_NAME_SIZE];
    if (out_dir && *out_dir) {
        size_t n = std::strlen(out_dir);
        bool sep = out_dir[n - 1] == '/' || out_dir[n - 1] == '\\';
        // Drops the source's own directory: a/b.spl with out_dir "out" becomes out/b.spl before
        // the extension changes.
        std::snprintf(buf, sizeof buf, "%s%s%s", out_dir, sep ? "" : "/", path_last_part(source));
    } else {
        std::snprintf(buf, sizeof buf, "%s", source);
    }
    path_set_ext(buf, ext, sizeof buf);
    std::snprintf(out, COMPILE_NAME_SIZE, "%s", buf);
}

}  // namespace

void derive_names(const char* arg, const char* out_dir, compile_names& names) {
    std::snprintf(names.source, sizeof names.source, "%s", arg);
    path_set_ext(names.source, ".spl", sizeof names.source);
    with_ext(names.source, out_dir, ".op6", names.table);
    with_ext(names.source, out_dir, ".err", names.listing);
    // Starts from the table name, so the temporary file lands in the table's directory.
    std::snprintf(names.temp, sizeof names.temp, "%s", names.table);
    path_set_ext(names.temp, ".tmp", sizeof names.temp);
}

bool release_symbols(const char* release, char out[5][64]) {
    bool found = std::strlen(release) >= 24 && std::strncmp(release + 16, "Release ", 8) == 0;
    // Text without the marker is still parsed from offset 24; shorter text leaves both numbers
    // empty.
    const char* p = std::strlen(release) >= 24 ? release + 24 : "";
    char major[16] = "", minor[16] = "";
    int n = 0;
    while (*p >= '0' && *p <= '9' && n < 15) major[n++] = *p++;
    major[n] = 0;
    if (*p == '.') ++p;
    n = 0;
    while (*p >= '0' && *p <= '9' && n < 15) minor[n++] = *p++;
    minor[n] = 0;
    // Takes only the first minor digit: 5.12 gives 51 here but 5_12 in out[2].
    std::snprintf(out[0], 64, "-DTALVEX_RELEASE=%s%.1s", major, minor);
    std::snprintf(out[1], 64, "-DTALVEX_RELEASE_%s", major);
    std::snprintf(out[2], 64, "-DTALVEX_RELEASE_%s_%s", major, minor);
    std::snprintf(out[3], 64, "-DTALVEX_RELEASE_4");
    std::snprintf(out[4], 64, "-DTALVEX_RELEASE_5");
    return found;
}
