// Least body until the real one lands: the operating system's login name, lower case.
#include "files/lib_services.h"

#include <cctype>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

const char* srv_user_name() {
    static char name[65];
    const passwd* pw = getpwuid(getuid());
    strncpy(name, pw && pw->pw_name ? pw->pw_name : "unknown", sizeof name - 1);
    for (char* p = name; *p; p++) *p = char(tolower(static_cast<unsigned char>(*p)));
    return name;
}
