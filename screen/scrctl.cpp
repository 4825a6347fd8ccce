// Screen control operations and system services. Each checks batch mode where a window would
// be touched and otherwise forwards to the GUI operations, the registry paths, the picture cache
// or the manuals.
#include "screen/scrctl.h"

#include "screen/gui.h"
#include "screen/manual.h"
#include "screen/msg.h"
#include "screen/regpath.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

char scr_pane1_text[30] = "";
char scr_pane2_text[30] = "";
int busy_cancelled = 0;

namespace {

constexpr const char* DEFAULT_APP_TITLE = "TALVEX-Ko";
bool unique_started = false;
uint32_t unique_counter = 0;

// Cuts to 29 characters and terminates; null becomes an empty text. The array reference admits
// only 30-byte buffers, so sizeof is the real size.
void keep29(char (&to)[30], const char* text) { std::snprintf(to, sizeof to, "%s", text ? text : ""); }

}  // namespace

// ---- terminal hooks --------------------------------------------------------------------

void scr_suspend() {}
void scr_resume(int) {}
void scr_update() {}
void win_refresh(scr_window*) {}
void scr_refresh() { win_refresh(scr_default); }
void scr_hook_shell(int) {}
void scr_hook_exec_fail(int) {}
int scr_stub_zero() { return 0; }
int scr_stub_zero2() { return 0; }
void scr_stub_void() {}

int win_input_line(scr_window*, int, int, char* text, int length) {
    if (!text) return -1;
    if (length > 199) length = 199;
    if (length < 0) length = 0;
    char copy[200];
    int n = int(strnlen(text, size_t(length)));
    std::memcpy(copy, text, size_t(n));
    while (n > 0 && copy[n - 1] == ' ') --n;
    copy[n] = 0;
    return -1;
}

void scr_beep() {
    if (!batch_mode && !scr_quiet) gui_beep();
}

// The mask is stored in the window in batch mode too.
void win_set_fkeys(scr_window* window, uint32_t mask) {
    if (!window) window = scr_default_window("");
    if (window) window->fkey_mask = mask;
}

// ---- the main window --------------------------------------------------------------------

void scr_set_menu_title(const char* text) {
    if (!batch_mode) gui_set_menu_title(text);
}

void scr_set_prog_title(const char* text, int marker) {
    if (!batch_mode) gui_set_prog_title(text, marker);
}

void scr_open_doc(const char* path, int flag) {
    if (!batch_mode) gui_open_doc(path, flag);
}

// Unlike its neighbours, this is forwarded in batch mode as well.
void scr_hook_int(int value) { gui_hook_int(value); }

int scr_set_app_title(const char* name) {
    if (!name || !*name) name = DEFAULT_APP_TITLE;
    // An unchanged title causes no GUI call. The test also catches app_title passed as its own new
    // name, which keep29 would otherwise copy onto itself.
    if (std::strcmp(name, app_title) == 0) return 0;
    keep29(app_title, name);
    if (!batch_mode) gui_set_app_title(name);
    return 0;
}

void scr_set_frame_text(const char* text) {
    if (!batch_mode) gui_set_frame_text(text);
}

void scr_set_pane1(const char* text) {
    // Kept before the batch test, so the pane text can be read back even when no window shows it.
    keep29(scr_pane1_text, text);
    if (!batch_mode) gui_set_pane1(text);
}

void scr_set_pane2(const char* text) {
    keep29(scr_pane2_text, text);
    if (!batch_mode) gui_set_pane2(text);
}

void scr_busy(int kind) {
    // Closing (kind 0) leaves the flag alone, so a caller can still see after closing that the
    // user cancelled.
    if (kind != 0) busy_cancelled = 0;
    if (!batch_mode) gui_busy(kind);
}

void scr_frame_mode(int full) {
    if (!batch_mode) gui_frame_mode(full);
}

void scr_show_statusbar(int show) {
    if (!batch_mode) gui_show_statusbar(show);
}

void scr_show_toolbar(int show) {
    if (!batch_mode) gui_show_toolbar(show);
}

int scr_choose_colour(int colour) {
    if (batch_mode) return colour;
    // Without bit 15 the picker gets 0 instead of the word: 0x8012 is passed on, 0x0012 is not. A
    // result of 0 means no choice, and the given word comes back unchanged.
    int chosen = gui_choose_colour((colour & 0x8000) ? colour : 0);
    return chosen != 0 ? chosen : colour;
}

int scr_metric(int what) { return batch_mode ? 0 : gui_metric(what); }

void scr_help(const char* name, int context) {
    if (!batch_mode) help_open_manual(name ? name : "", context);
}

void* scr_load_picture(const char* name) {
    if (batch_mode || !name || !*name) return nullptr;
    return gui_load_picture(name);
}

void scr_release_picture(void* picture) { gui_release_picture(picture); }

// ---- the caret ----------------------------------------------------------------------------

void win_caret_on(scr_window* window) {
    if (!batch_mode) gui_caret_on(window);
}

void win_caret_off(scr_window* window) {
    if (!batch_mode) gui_caret_off(window);
}

void win_caret_move(scr_window* window, int row, int col) {
    if (!batch_mode) gui_caret_move(window, row, col);
}

// ---- objects and views --------------------------------------------------------------------

int sobj_get_text(scr_object* object, char* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    // Emptied first, so the early return below leaves a valid text.
    buffer[0] = 0;
    // The range test relies on the kinds that have a text lying together between SK_ENTRY and
    // SK_BUTTON.
    if (batch_mode || !object || object->kind < SK_ENTRY || object->kind > SK_BUTTON) return 0;
    return gui_sobj_get_text(object, buffer, length);
}

void sobj_set_sort_mark(scr_object* grid_column, int value) {
    // A value of 0 does not remove a mark; the call then does nothing.
    if (!grid_column || grid_column->kind != SK_GRID_COLUMN || value == 0 || batch_mode) return;
    gui_sobj_set_sort_mark(grid_column, value);
}

void win_load_initial_view(scr_window* window) {
    // A null first entry makes the sort list empty. This is done before the view is loaded and in
    // batch mode too, so that no sort or filter of an earlier grid carries over.
    grid_sort_list[0] = nullptr;
    grid_filter_count = 0;
    if (!batch_mode) gui_win_initial_view(window);
}

void win_gui_text(scr_window* window, char* buffer, int length) {
    if (!buffer || length <= 0) return;
    const char* name = batch_mode ? "" : gui_win_view_name(window);
    std::snprintf(buffer, size_t(length), "%s", name);
}

// ---- registry values ----------------------------------------------------------------------

int scr_reg_get(const char* path, char* buffer, int length) {
    // A negative length has to be stopped here, because as a size_t it would become a huge buffer
    // size.
    if (!path || !buffer || length <= 0) return 0;
    return reg_get(path, buffer, size_t(length));
}

int scr_reg_put(const char* path, const char* text) { return path ? reg_put(path, text ? text : "") : 0; }

int scr_reg_delete(const char* path) { return path ? reg_delete_value(path) : 0; }

// ---- files ----------------------------------------------------------------------------------

int file_exists(const char* path) { return path && access(path, F_OK) == 0 ? 1 : 0; }

// Makes only a name: the file is neither created nor looked for.
char* tmp_unique_path(const char* directory, const char* suffix, int skip) {
    std::string path = directory ? directory : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path.back() != '/') path += '/';
    if (!unique_started) {
        // Gives a process its own stretch of 32768 numbers, set on the first call: process 2
        // starts at 65536. The product wraps at 32 bits, so process numbers 131072 apart share a
        // stretch.
        unique_counter = uint32_t(getpid()) * 0x8000u;
        unique_started = true;
    }
    if (skip) unique_counter += 200;
    uint64_t value = unique_counter++;  // 40 bits are read: the top ones are 0
    // Five bits make one character, lowest first: 0 to 25 give A to Z, 26 to 31 give 0 to 5. So
    // 65536, which is 2 shifted left by 15, becomes "AAACAAAA". The 64-bit value keeps the last
    // shift, by 35, defined.
    for (int i = 0; i < 8; ++i) {
        uint32_t bits = uint32_t(value >> (5 * i)) & 31;
        path += bits < 26 ? char('A' + bits) : char('0' + bits - 26);
    }
    if (suffix) path += suffix;
    return strdup(path.c_str());
}

int lock_region(int fd, long offset, long count, int whence, int lock) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    off_t at;
    // lseek turns offset and whence into an absolute position, and so moves the descriptor's file
    // position as a side effect.
    do at = lseek(fd, off_t(offset), whence);
    while (at < 0 && errno == EINTR);
    if (at < 0) return -1;
    // Zeroing matters: open-file-description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_type = short(lock ? F_WRLCK : F_UNLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    // A count of 0 reaches to the end of the file, however far it grows.
    fl.l_len = off_t(count);
    int r;
    // The lock belongs to the open file description, not the process, so a second open of the same
    // file in this process conflicts too, and closing that one does not drop the lock. A conflict
    // returns at once with -1.
    do r = fcntl(fd, F_OFD_SETLK, &fl);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : 0;
}

// Only the stored texts and the flag change; the GUI is not called. The counter of tmp_unique_path
// runs on, so a reset does not make it repeat names.
void scrctl_reset_state() {
    keep29(app_title, DEFAULT_APP_TITLE);
    scr_pane1_text[0] = scr_pane2_text[0] = 0;
    busy_cancelled = 0;
}
