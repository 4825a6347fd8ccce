// Preloaded into tvxcompile by a test: right after the program removes a ".tmp" file, a symbolic
// link to the file named by TVX_PLANT_TARGET appears under that name, as another user of the
// directory racing the compiler could plant one.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int unlink(const char* path) {
    using unlink_fn = int (*)(const char*);
    static unlink_fn real = reinterpret_cast<unlink_fn>(dlsym(RTLD_NEXT, "unlink"));
    int rc = real(path);
    const char* target = std::getenv("TVX_PLANT_TARGET");
    size_t n = std::strlen(path);
    if (target && n > 4 && std::strcmp(path + n - 4, ".tmp") == 0) (void)!symlink(target, path);
    return rc;
}
