// Least body until the real one lands.
#include "foundation/temp_name_pending.h"

#include <cstdio>
#include <cstdlib>

const char* temp_dir() {
    const char* d = std::getenv("TEMP");
    if (!d || !*d) d = std::getenv("TMP");
    return d && *d ? d : "/tmp";
}

// Only kind 'M' is served; others leave buffer untouched. A size of zero or below is taken as the
// 64 bytes of the local name.
int temp_name(char* buffer, int size, int kind) {
    static long counter = 0;
    if (kind != 'M') return -1;
    char name[64];
    std::snprintf(name, sizeof name, "/mem/tmp%ld_", counter++);
    std::snprintf(buffer, size > 0 ? static_cast<size_t>(size) : sizeof name, "%s", name);
    return 0;
}
