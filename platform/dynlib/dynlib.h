// A shared library loaded at its first use rather than linked: a program that never needs it
// does not load it, nor the libraries it needs, when it starts. The entries a caller calls are
// named once, in a list of X(name) items; DYNLIB_TABLE makes of the list a struct with a member
// of each entry's own type, and dynlib_load fills every member or reports that it could not.
#pragma once

#include <dlfcn.h>

// One entry of lib into out: false when lib has no such entry.
template <class F>
bool dynlib_take(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

#define DYNLIB_MEMBER_(name) decltype(&::name) name;
#define DYNLIB_TAKE_(name) &&dynlib_take(lib, #name, this->name)

// struct table { a member per entry of LIST; take_all(lib), which fills them all }.
#define DYNLIB_TABLE(table, LIST)                                    \
    struct table {                                                   \
        LIST(DYNLIB_MEMBER_)                                         \
        bool take_all(void* lib) { return true LIST(DYNLIB_TAKE_); } \
    }

// Opens the library soname and fills table from it: true when the library and every entry are
// there. Called once per table (dynlib_once, or a static of the caller keeps the answer).
template <class Table>
bool dynlib_load(const char* soname, Table& table) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    return lib && table.take_all(lib);
}

// The table of soname, loaded at the first call and kept (one table of each type): null when
// the library or an entry is missing.
template <class Table>
const Table* dynlib_once(const char* soname) {
    static Table table;
    static const bool loaded = dynlib_load(soname, table);
    return loaded ? &table : nullptr;
}
