// Least body until the real one lands: a name under TEMP, TMP or /tmp that no file has yet.
#include "files/lib_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int temp_name(char* buffer, int size, int kind) {
    static unsigned counter = 0;
    if (kind == 'M') {
        snprintf(buffer, size > 0 ? size : 64, "/mem/tmp%u_", counter++);
        return 0;
    }
    const char* dir = getenv("TEMP");
    if (!dir || !*dir) dir = getenv("TMP");
    if (!dir || !*dir) dir = "/tmp";
    char name[300];
    for (int i = 0; i < 1000; i++) {
        snprintf(name, sizeof name, "%s/%05x%03x", dir, unsigned(getpid()) & 0xFFFFF, (counter++) & 0xFFF);
        if (kind == 0 && access(name, F_OK) == 0) continue;
        if (size <= 0 || int(strlen(name)) < size) strcpy(buffer, name);
        return 0;
    }
    return 0;
}
