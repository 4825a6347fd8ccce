/*
 * Lists a directory through one active search, whose open stream sits in a table and is known by
 * its index. Beginning or restoring a search closes the active one first, and reading past the
 * last name closes it as well. Saving only detaches the search: its stream stays open at its
 * position until it is restored and then read to the end or closed.
 */
#include "foundation/dirsearch.h"

#include "foundation/text_compare.h"

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

static std::vector<DIR*> listings;  // handle = index; null slots are free
static int active = -1;
static std::string active_filter;
static bool has_filter = false;

static int keep(DIR* d) {
    // A freed entry is reused before the table grows; entries are never removed, because that
    // would shift the handles of parked searches.
    for (size_t i = 0; i < listings.size(); ++i)
        if (!listings[i]) {
            listings[i] = d;
            return static_cast<int>(i);
        }
    listings.push_back(d);
    return static_cast<int>(listings.size() - 1);
}

void dir_search_close() {
    if (active >= 0 && static_cast<size_t>(active) < listings.size() && listings[static_cast<size_t>(active)]) {
        closedir(listings[static_cast<size_t>(active)]);
        listings[static_cast<size_t>(active)] = nullptr;
    }
    active = -1;
}

int dir_search_begin(const char* directory, const char* filter) {
    dir_search_close();
    has_filter = filter != nullptr;
    active_filter = filter ? std::string(filter).substr(0, 259) : std::string();
    std::string dir = directory && *directory ? directory : ".";
    for (char& c : dir)
        if (c == '\\') c = '/';
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    active = keep(d);
    return 0;
}

const char* dir_search_read() {
    static char name[261];
    if (active < 0) return nullptr;
    DIR* d = listings[static_cast<size_t>(active)];
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::strncpy(name, e->d_name, sizeof name - 1);
        name[sizeof name - 1] = '\0';
        if (!has_filter || pattern_search(name, active_filter.c_str())) return name;
    }
    dir_search_close();
    return nullptr;
}

int dir_search_save() {
    int h = active;
    active = -1;
    return h;
}

void dir_search_restore(const char* filter, int handle) {
    dir_search_close();
    // The filter is not kept with a parked search, so the caller has to hand it over again. A
    // handle whose entry is empty leaves no search active.
    has_filter = filter != nullptr;
    active_filter = filter ? filter : "";
    if (handle >= 0 && static_cast<size_t>(handle) < listings.size() && listings[static_cast<size_t>(handle)])
        active = handle;
}
