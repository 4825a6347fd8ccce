// The work list of recently used files and its work file (the raw image of the 15 entries).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/tvxdevmenu/devmenu.h"
#include "tools/tvxdevmenu/messages.h"

// Keeps recently used files as fixed-size byte records in one global array that goes to disk and
// back just as it lies in memory. Remembering puts a new file in front; choosing moves an entry
// there and makes its directories, dictionaries and mode the current ones in dm. Entries in use
// are packed from index 0 and end at the first empty name, so each removal has to close the gap
// and clear what is left over at the end. Changing a field's offset or size changes the file
// format too.
unsigned char work_list[WORK_ENTRIES][WE_SIZE];

namespace {
const struct {
    int offset, size;
} text_fields[] = {{WE_NAME, WE_NAME_LEN}, {WE_SOURCE, WE_DIR_LEN}, {WE_DATA, WE_DIR_LEN},
                   {WE_GLOBAL, WE_DIR_LEN}, {WE_LOCAL, WE_DIR_LEN}};

int field_size(int offset) {
    for (const auto& f : text_fields)
        if (f.offset == offset) return f.size;
    return 0;
}

// Zeroes the whole field first, so that no tail of a longer earlier value stays in the record or
// the file, and cuts the value to size - 1 bytes to keep a closing zero.
void put_field(unsigned char* e, int offset, const std::string& value) {
    int size = field_size(offset);
    std::memset(e + offset, 0, size);
    std::memcpy(e + offset, value.data(), std::min<size_t>(value.size(), size - 1));
}

bool valid_type(unsigned char t) { return t == 'S' || t == 'E' || t == 'O' || t == 'H'; }

void error_message(const std::string& name) {
    dm_msg.show(std::string(dm_text(17453)) + " '" + std::to_string(errno) + "' " + dm_text(17540) + " '" + name + "'");
}
}  // namespace

void dm_clear_work_list() { std::memset(work_list, 0, sizeof work_list); }

std::string dm_work_field(int entry, int offset) {
    return std::string(reinterpret_cast<const char*>(work_list[entry] + offset),
                       strnlen(reinterpret_cast<const char*>(work_list[entry] + offset), field_size(offset)));
}

int dm_work_count() {
    int n = 0;
    while (n < WORK_ENTRIES && work_list[n][WE_NAME]) ++n;
    return n;
}

// Read raw; every text then ends inside its field, and an entry with a type letter that no
// mode has is dropped (the entries after it move up).
int dm_load_work_file(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return 0;
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        error_message(name);
        return -1;
    }
    // The list is cleared only now, so a missing or unopenable file leaves the entries in memory
    // as they were, and a file shorter than the image leaves zeroed entries behind its data.
    dm_clear_work_list();
    unsigned char* p = &work_list[0][0];
    size_t got = 0;
    while (got < sizeof work_list) {
        ssize_t r = read(fd, p + got, sizeof work_list - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    close(fd);
    for (auto& e : work_list)
        for (const auto& f : text_fields) e[f.offset + f.size - 1] = 0;
    // The entries in use end at the first empty name.
    int used = 0;
    while (used < WORK_ENTRIES && work_list[used][WE_NAME]) ++used;
    // With types S, X, E in three used entries, the third is copied over the second and the loop
    // below clears the third; without that, its old copy would still count as in use.
    int out = 0;
    for (int i = 0; i < used; ++i) {
        if (!valid_type(work_list[i][WE_TYPE])) continue;
        if (out != i) std::memcpy(work_list[out], work_list[i], WE_SIZE);
        ++out;
    }
    for (int i = out; i < used; ++i) std::memset(work_list[i], 0, WE_SIZE);
    return 1;
}

// The first 16,080 bytes of the file are written; bytes after them stay.
int dm_save_work_file(const std::string& name) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) {
        error_message(name);
        return -1;
    }
    bool written = dm_write_all(fd, &work_list[0][0], sizeof work_list);
    int rc = close(fd);
    if (!written || rc != 0) {
        error_message(name);
        return -1;
    }
    return 1;
}

void dm_remember_work_entry() {
    if (dm.current_name.empty() || dm.current_name[0] == '[') return;
    // A file already listed, by source directory and name, gets its data directory and
    // dictionaries refreshed where it stands; its position, type and mark stay.
    for (int i = 0; i < WORK_ENTRIES; ++i) {
        if (dm_work_field(i, WE_SOURCE) == dm.source_dir && dm_work_field(i, WE_NAME) == dm.current_name) {
            put_field(work_list[i], WE_DATA, dm.data_dir);
            put_field(work_list[i], WE_GLOBAL, dm.global_dict);
            put_field(work_list[i], WE_LOCAL, dm.local_dict);
            return;
        }
    }
    // When the last slot is taken, the hindmost entry marked R or M gives up its place; with no
    // such mark, the shift below pushes the last entry out.
    if (work_list[WORK_ENTRIES - 1][WE_SOURCE]) {
        for (int i = WORK_ENTRIES - 1; i >= 0; --i) {
            unsigned char m = work_list[i][WE_MARK];
            if (m == 'R' || m == 'M') {
                std::memmove(work_list[i], work_list[i + 1], (WORK_ENTRIES - 1 - i) * WE_SIZE);
                std::memset(work_list[WORK_ENTRIES - 1], 0, WE_SIZE);
                break;
            }
        }
    }
    // Read after the removal above and before the shift, since the new entry takes over the mark
    // of the entry that was first.
    unsigned char mark = work_list[0][WE_MARK];
    std::memmove(work_list[1], work_list[0], (WORK_ENTRIES - 1) * WE_SIZE);
    unsigned char* e = work_list[0];
    std::memset(e, 0, WE_SIZE);
    put_field(e, WE_NAME, dm.current_name);
    put_field(e, WE_SOURCE, dm.source_dir);
    put_field(e, WE_DATA, dm.data_dir);
    put_field(e, WE_GLOBAL, dm.global_dict);
    put_field(e, WE_LOCAL, dm.local_dict);
    e[WE_TYPE] = static_cast<unsigned char>(dm.file_mode);
    e[WE_MARK] = mark;
}

void dm_choose_work_entry(int chosen) {
    // The index stays put after a removal because the next entry has moved into it, and chosen
    // follows its entry: with 4 chosen and 1 and 2 marked d, it goes to 3 and then 2. Choosing an
    // entry that is itself marked ends in -1, and nothing further changes.
    for (int i = 0; i < WORK_ENTRIES;) {
        if (work_list[i][WE_NAME] && work_list[i][WE_MARK] == 'd') {
            std::memmove(work_list[i], work_list[i + 1], (WORK_ENTRIES - 1 - i) * WE_SIZE);
            std::memset(work_list[WORK_ENTRIES - 1], 0, WE_SIZE);
            work_list[WORK_ENTRIES - 1][WE_MARK] = ' ';
            if (chosen > i) --chosen;
            else if (chosen == i) chosen = -1;
        } else {
            ++i;
        }
    }
    if (chosen < 0 || chosen >= dm_work_count()) return;
    unsigned char* e = work_list[chosen];
    std::string data = dm_work_field(chosen, WE_DATA), global = dm_work_field(chosen, WE_GLOBAL),
                local = dm_work_field(chosen, WE_LOCAL), source = dm_work_field(chosen, WE_SOURCE);
    if (data != dm.data_dir && chdir(data.c_str()) == 0) {
        dm.data_dir = data;
        dm_set_env("CWD", data);
        dm.panel_dirty = true;
    }
    if (global != dm.global_dict) {
        dm.global_dict = global;
        dm_set_env("TVXDICT", global);
        dm.panel_dirty = true;
    }
    if (local != dm.local_dict) {
        dm.local_dict = local;
        dm_set_env("TVXUSRDICT", local);
        dm.panel_dirty = true;
    }
    if (source != dm.source_dir) {
        dm.source_dir = source;
        dm.reload = true;
    }
    dm.current_name = dm_work_field(chosen, WE_NAME);
    char type = static_cast<char>(e[WE_TYPE]);
    if (type > 'A' && type != dm.file_mode) {
        dm_set_mode(type);
        dm.redraw = 1;
        dm.reload = true;
    }
    // The entry is copied aside because the shift overwrites its slot: choosing 2 moves entries 0
    // and 1 to 1 and 2, then puts the copy at 0.
    unsigned char keep[WE_SIZE];
    std::memcpy(keep, e, WE_SIZE);
    std::memmove(work_list[1], work_list[0], chosen * WE_SIZE);
    std::memcpy(work_list[0], keep, WE_SIZE);
    if (!dm.reload) {
        int first = dm.list_first;
        dm_position_on_name(false);
        if (dm.list_first != first) dm.redraw = 2;
    }
}
