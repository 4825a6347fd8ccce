// Opening and closing dictionaries.
#include "files/dict_tables.h"
#include "files/io.h"
#include "files/srv.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "screen/msg.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

// Bits choosing which tables open_dict opens. A table left out keeps handle -1, and the access
// functions then answer -1 for it.
int dict_table_mask = 0x1F;
// Works for one open only: open_dict copies and clears it on entry, so it must be set again before
// each open that should fail without a message on the object table.
int dict_quiet = 0;
int dict_open_count = 0;

int dict_count() { return dict_open_count; }
int dict_current = 0;
dict_state dict_slots[DICT_MAX];

namespace {

constexpr int NO_SUCH_FILE = 2;

void close_tables(dict_state& d) {
    for (int t = 0; t < DT_COUNT; ++t) {
        if (d.handle[t] >= 0)
            io_dispatch(IO_CLOSE, d.call_flags, d.handle[t], nullptr, 0, nullptr, 0,
                        dict_table_image(t, ""));
        // Marking the handle closed makes a second pass over the same slot do nothing.
        d.handle[t] = -1;
    }
}

// Gives up the slot being opened: its tables are closed and it is not counted, so that no
// handle stays open behind a slot that a later open would overwrite.
int give_up(dict_state& d) {
    // The closes may change iserrno, and the caller needs the value from the open that failed.
    int saved = iserrno;
    close_tables(d);
    d.path[0] = '\0';
    iserrno = saved;
    return -1;
}

int open_table(dict_state& d, int t, int flags, const std::string& file) {
    // Must come before the driver call: building the image also fills the key descriptions, and
    // dict_table_keys returns null until then. As an argument beside it, the order of the two
    // would not be fixed.
    unsigned char* image = dict_table_image(t, file.c_str());
    int h = io_dispatch(IO_OPEN, flags, 0, const_cast<char*>(file.c_str()), 0, dict_table_keys(t),
                        dict_table_key_count(t), image);
    d.handle[t] = h;
    d.cur_key[t] = 1;
    return h;
}

// A version file that cannot be opened or read is not an error; the version just stays empty.
void read_version(dict_state& d, int flags, const std::string& file) {
    d.version[0] = '\0';
    unsigned char* image = dict_version_image(file.c_str());
    int h = io_dispatch(IO_OPEN, flags, 0, const_cast<char*>(file.c_str()), 0, nullptr, 0, image);
    if (h < 0) return;
    char line[20] = {};
    if (io_dispatch(IO_READ, flags | IOF_NEXT, h, line, 19, nullptr, 0, image) == 0) {
        // Drops the padding: "ABC" followed by 16 blanks gives n = 3. At most 19 characters
        // remain, which leaves room for the terminator in the 20-byte version.
        int n = 19;
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\0')) --n;
        std::memcpy(d.version, line, n);
        d.version[n] = '\0';
    }
    io_dispatch(IO_CLOSE, flags, h, nullptr, 0, nullptr, 0, image);
}

}  // namespace

int open_dict(const char* prefix, int read_only) {
    int quiet = dict_quiet;
    dict_quiet = 0;
    if (dict_open_count >= DICT_MAX) {
        msg_printf("Too many dictionaries open");
        tidy_up(-1);
    }
    dict_state& d = dict_slots[dict_open_count];
    int call_flags = 0;
    const char* stored = prefix;
    // A leading ':' forces local access and is not part of the path: ":/data/app" is stored as
    // "/data/app".
    if (prefix[0] == ':') {
        call_flags = IOF_LOCAL;
        stored = prefix + 1;
    } else {
        int slot = -1;
        const char* path = srv_resolve_path(prefix, &slot);
        if (path && slot >= 0) {
            // The slot is stored plus one in the top bits, so slot 0 becomes 0x10000000 and zero
            // bits still mean that no server is involved.
            call_flags = (slot + 1) << 28;
            stored = path;
        }
    }
    if (std::strlen(stored) >= sizeof d.path) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    // Opening the same stored path again succeeds without taking a second slot.
    for (int i = 0; i < dict_open_count; ++i)
        if (std::strcmp(dict_slots[i].path, stored) == 0) return 0;

    std::strcpy(d.path, stored);
    d.call_flags = call_flags;
    // A slot can be reused after close_dictionaries. Every handle must be -1 before the first
    // open, because give_up closes whatever is not.
    for (int t = 0; t < DT_COUNT; ++t) {
        d.handle[t] = -1;
        d.cur_key[t] = 1;
    }
    d.version[0] = '\0';
    int flags = call_flags | (read_only ? IOF_READ_ONLY : 0);
    std::string base = d.path;

    // The -1 entry marks where the version file is read, after the relation tables and before the
    // documentation table.
    static const int order[] = {DT_OBJECT, DT_FIELD, DT_RECORD, DT_KEY, DT_OBJ_REL, DT_PROG_REL,
                                DT_PROG_OBJ, -1, DT_DOC};
    for (int t : order) {
        if (t < 0) {
            if (dict_table_mask & DICT_MASK_VERSION) read_version(d, flags, base + "-dict.ver");
            continue;
        }
        if (!(dict_table_mask & dict_tables[t].mask)) continue;
        // With base "/data/app" the object relation table becomes "/data/appOR4".
        std::string file = base + dict_tables[t].letters + "4";
        bool relation = t == DT_OBJ_REL || t == DT_PROG_REL || t == DT_PROG_OBJ;
        // The relation tables ignore read_only and are opened with the plain call flags, so they
        // can be written in a dictionary opened read-only.
        int h = open_table(d, t, relation ? call_flags : flags, file);
        if (h >= 0) continue;
        switch (t) {
        case DT_OBJECT:
            if (quiet) return give_up(d);
            // The message has to precede give_up, which clears d.path.
            msg_printf("Can't open/access dictionary '%s' error %d", d.path, iserrno);
            give_up(d);
            tidy_up(-1);
        case DT_FIELD:
        case DT_RECORD:
        case DT_KEY:
            msg_printf("Can't open dictionary file '%s'", file.c_str());
            give_up(d);
            tidy_up(-1);
        case DT_DOC:
            return give_up(d);
        default:
            // A missing relation table is created. If that fails, or the open failed for another
            // reason, the table stays closed and the dictionary still opens.
            if (iserrno == NO_SUCH_FILE) open_table(d, t, call_flags | IOF_CREATE, file);
            break;
        }
    }
    // Counted only once the tables are dealt with, so a failed open never becomes visible to the
    // access functions.
    dict_open_count++;
    return 0;
}

int open_dictionaries(const char* name, int read_only) {
    if (name && name[0]) return open_dict(name, read_only);
    // This order fixes the slot order, and so which dictionary wins in a search with a negative
    // index.
    static const char* const vars[] = {"TVXUSRDICT", "TVXDISTDICT", "TVXDICT"};
    bool any = false;
    int r = 0;
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        if (!value) continue;
        any = true;
        // A variable set to nothing counts as set and is skipped; only when none of the three
        // exists does the program end.
        if (!value[0]) continue;
        r = open_dict(value, read_only);
        // Stops at the first failure; dictionaries opened earlier in the loop remain open.
        if (r != 0) return r;
    }
    if (!any) {
        msg_printf("Dictionary (TVXDICT) environments not set");
        tidy_up(-1);
    }
    return r;
}

bool dict_named_in_env() {
    for (const char* v : {"TVXDICT", "TVXUSRDICT"}) {
        const char* value = std::getenv(v);
        if (value && *value) return true;
    }
    return false;
}

void close_dictionaries() {
    for (int i = 0; i < dict_open_count; ++i) close_tables(dict_slots[i]);
    dict_open_count = 0;
    dict_current = 0;
}

const char* dict_path(int i) { return i >= 0 && i < dict_open_count ? dict_slots[i].path : ""; }
const char* dict_version(int i) { return i >= 0 && i < dict_open_count ? dict_slots[i].version : ""; }
