// Least body until the real one lands: TALVEX, else "/talvex", ending in '/'.
#include "files/lib_services.h"

#include <cstdlib>
#include <cstring>

char root_dir[261];

void install_root() {
    const char* t = getenv("TALVEX");
    strncpy(root_dir, t && *t ? t : "/talvex", sizeof root_dir - 2);
    size_t n = strlen(root_dir);
    if (n && root_dir[n - 1] != '/' && root_dir[n - 1] != '\\') strcat(root_dir, "/");
}
