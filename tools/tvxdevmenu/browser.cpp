// The browser's file list: reading and sorting the directory, the cursor and the pages.
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

#include "tools/tvxdevmenu/devmenu.h"
#include "tools/tvxdevmenu/messages.h"

namespace {
// Five columns of ROWS entries fill one page, so PAGE must stay 5 * ROWS; the rows on screen are 3
// to 13.
constexpr int PAGE = 55;
constexpr int ROWS = 11;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


int entries() { return static_cast<int>(dm.file_list.size()); }
bool exists_index(int i) { return i >= 0 && i < entries(); }
// The cursor column is 15, 31, 47, 63 or 79, and dividing by 18 gives 0 to 4 for these; 47 / 18 is
// 2, for example.
int col_of() { return dm.list_col / 18; }
// Entries run down a column before going to the next. With list_first 55, row 5 and column 2 the
// index is 55 + 2 + 22 = 79. The result can lie past the end of the list, so callers test it with
// exists_index.
int index_at(int row, int col) { return dm.list_first + (row - 3) + col * ROWS; }
}  // namespace

// Byte by byte as signed characters; a prefix comes first.
bool dm_name_before(const std::string& a, const std::string& b) {
    // Bytes from 0x80 up are negative here and sort before ASCII. The searches in
    // dm_position_on_name rely on the list being in exactly this order.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        signed char x = static_cast<signed char>(a[i]);
        signed char y = static_cast<signed char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void dm_sort_file_list() { std::stable_sort(dm.file_list.begin(), dm.file_list.end(), dm_name_before); }

// 55 entries give one page and 56 give two; an empty list still counts as one page.
int dm_page_count() { return (entries() - 1) / PAGE + 1; }

// Returns 0 with the old list untouched when the directory cannot be opened, since the list is
// cleared only after opendir succeeds.
int dm_load_directory() {
    std::string dir = dm_dir_without_sep(dm.source_dir);
    DIR* d = opendir(dir.c_str());
    if (!d) {
        dm_msg.show(dm_named(17509, dir));
        return 0;
    }
    dm.file_list.clear();
    dm.file_list.push_back("[..]");
    const std::string& slot0 = dm.ext_slots[0];
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The extension starts at the first dot, so "a.b.spl" has the extension ".b.spl". Names
        // starting with a dot are skipped, and only names without a dot are tested for being
        // directories.
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            if (dot == 0) continue;
            std::string ext = lower(name.substr(dot));
            if (ext == slot0 || (slot0 == ".op6" && ext.compare(0, 3, ".op") == 0))
                dm.file_list.push_back(name.substr(0, std::min<size_t>(dot, 29)));
        } else {
            struct stat st;
            std::string path = dm.source_dir + name;
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                dm.file_list.push_back("[" + name.substr(0, 27) + "]");
        }
    }
    closedir(d);
    dm_sort_file_list();
    dm.list_first = 0;
    dm.list_row = 3;
    dm.list_col = 15;
    dm.reload = false;
    return 1;
}

int dm_current_index() { return index_at(dm.list_row, col_of()); }

// Puts the cursor on the first entry whose beginning is not before current_name: a prefix match,
// or else the next name in order. When every entry sorts before it, the first pass substitutes
// "[..]" or the last entry and the second pass looks that up.
void dm_position_on_name(bool fallback) {
    for (int pass = 0; pass < 2; ++pass) {
        int found = -1;
        for (int i = 0; i < entries(); ++i) {
            std::string head = dm.file_list[i].substr(0, dm.current_name.size());
            if (!dm_name_before(head, dm.current_name)) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            dm.current_name = fallback ? "[..]" : (entries() ? dm.file_list.back() : "");
            continue;
        }
        dm.current_name = dm.file_list[found];
        // Entry 80 gives list_first 55 and offset 25, so row 6 and column 47.
        dm.list_first = found / PAGE * PAGE;
        int off = found - dm.list_first;
        dm.list_row = 3 + off % ROWS;
        dm.list_col = 15 + 16 * (off / ROWS);
        return;
    }
}

bool dm_next_page() {
    if (dm.list_first + PAGE >= entries()) return false;
    dm.list_first += PAGE;
    dm.list_row = 3;
    dm.list_col = 15;
    return true;
}

bool dm_prev_page() {
    if (dm.list_first == 0) return false;
    dm.list_first = std::max(0, dm.list_first - PAGE);
    dm.list_row = 3;
    dm.list_col = 15;
    return true;
}

void dm_cursor_down() {
    // The cursor wraps to the top of the same column, both at row 13 and at the end of the list.
    if (dm.list_row != 13 && exists_index(dm_current_index() + 1))
        ++dm.list_row;
    else
        dm.list_row = 3;
}

void dm_cursor_up() {
    if (dm.list_row != 3) {
        --dm.list_row;
        return;
    }
    int row = 13;
    while (row > 3 && !exists_index(index_at(row, col_of()))) --row;
    dm.list_row = row;
}

void dm_cursor_right() {
    int col = col_of();
    if (col == 4) {
        dm.list_col = 15;
        if (dm.list_row != 13) ++dm.list_row;
    } else if (exists_index(index_at(dm.list_row, col + 1))) {
        dm.list_col += 16;
    } else {
        // Nothing lies to the right, so the cursor goes on to the next row of the first column.
        // Beyond the first column that row surely exists, because the earlier columns are full.
        if (dm.list_row != 13 && (exists_index(dm_current_index() + 1) || col != 0)) ++dm.list_row;
        dm.list_col = 15;
    }
}

void dm_cursor_left() {
    int col = col_of();
    if (col != 0) {
        dm.list_col -= 16;
        return;
    }
    if (dm.list_row != 3) --dm.list_row;
    // Finds the last filled column of the row, down to the first.
    int c = 4;
    while (c > 0 && !exists_index(index_at(dm.list_row, c))) --c;
    dm.list_col = 15 + 16 * c;
}

// Returns -1 outside the list area, 0 where there is no entry and 1 when the cursor moved; it is
// changed only in the last case.
int dm_click_to_cursor(int row, int col) {
    if (row < 3 || row > 13 || col < 2 || col > 78) return -1;
    // The first column whose end lies beyond the click, stepping right only over filled columns.
    int c = 0;
    while (15 + 16 * c <= col) {
        if (c == 4 || !exists_index(index_at(3, c + 1))) return 0;
        ++c;
    }
    if (!exists_index(index_at(row, c))) return 0;
    dm.list_row = row;
    dm.list_col = 15 + 16 * c;
    return 1;
}

void dm_enter_directory() {
    dm.reload = true;
    if (dm.current_name == "[..]") {
        // The root stays where it is.
        if (dm.source_dir == "/") return;
        // source_dir ends in a separator, which is dropped before looking for the previous one:
        // "/usr/src/" becomes "/usr/".
        std::string d = dm.source_dir.substr(0, dm.source_dir.size() - 1);
        size_t sep = d.find_last_of("/\\");
        if (sep == std::string::npos) return;
        dm.source_dir = d.substr(0, sep + 1);
        return;
    }
    if (dm.current_name.size() > 2 && dm.current_name.front() == '[')
        dm.source_dir += dm.current_name.substr(1, dm.current_name.size() - 2) + "/";
    dm.current_name = "[..]";
}

// The listed name keeps the case found on disk; the extension is matched case-blind.
std::string dm_real_file(const std::string& ext) {
    std::string want = dm.current_name + ext;
    std::string dir = dm_dir_without_sep(dm.source_dir);
    if (DIR* d = opendir(dir.c_str())) {
        std::string found;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == want) {
                found = name;
                break;
            }
            // An exact match ends the search, while a match that differs only in the case of the
            // extension is kept as second choice. With neither, the path is returned as asked for,
            // so a result does not prove that the file exists.
            if (found.empty() && name.size() == want.size() && name.compare(0, dm.current_name.size(), dm.current_name) == 0 &&
                lower(name.substr(dm.current_name.size())) == lower(ext))
                found = name;
        }
        closedir(d);
        if (!found.empty()) return dm.source_dir + found;
    }
    return dm.source_dir + want;
}
