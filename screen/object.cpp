// Screen objects: creation with reuse and overlap rules, changes, deletion, help texts, search.
#include "screen/batch_log.h"
#include "screen/gui.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Columns the object really covers: a width of 20 at 150 percent covers 30, and a scale of 0
// leaves the width as it is.
static double occupied(double width, int size_pct) { return size_pct > 0 ? width * size_pct / 100 : width; }

// Adds at the newest end, the front, where searches that start from window->newest meet the object
// first; on an empty list it becomes the oldest as well.
static void link_head(scr_window* w, scr_object* o) {
    o->older = w->newest;
    o->newer = nullptr;
    if (w->newest) w->newest->newer = o;
    w->newest = o;
    if (!w->oldest) w->oldest = o;
}

// Needs o->window still set, since an object at either end of the list hands that end of the
// window to its neighbour. The links are nulled, the window pointer stays.
static void unlink(scr_object* o) {
    scr_window* w = o->window;
    if (o->newer)
        o->newer->older = o->older;
    else
        w->newest = o->older;
    if (o->older)
        o->older->newer = o->newer;
    else
        w->oldest = o->newer;
    o->newer = o->older = nullptr;
}

void sobj_to_front(scr_object* o) {
    if (!o || o->window->newest == o) return;
    unlink(o);
    link_head(o->window, o);
}

// A scale of 100 is the normal size, as 0 is: the window's control may have written either.
static bool same_scale(int a, int b) { return (a == 100 ? 0 : a) == (b == 100 ? 0 : b); }

// Row and column -1, mode 0 and no bits make this a pure colour change. sobj_modify takes colour 0
// as "leave alone", so an object reused with 0 keeps its present colour.
static void apply_colours(scr_object* o, int fg, int bg) {
    if (fg != o->fg || bg != o->bg) sobj_modify(o, 0, 0, -1, -1, fg, bg, nullptr);
}

// Moves an alignment column (right edge or centre) to the object's left column; a column
// that falls below 0 shortens the width by the overflow when the width is the occupied one.
static void align_column(uint32_t flags, double& col, double& width, double occupied_width) {
    // A right edge at column 79 with 10 columns occupied gives left column 70; a centre at 40
    // gives 35.
    if (flags & SO_RIGHT)
        col -= occupied_width - 1;
    else if (flags & SO_CENTRE)
        col -= occupied_width / 2;
    // Right edge 5 with width 10 gives -4: the width drops to 6 and the column becomes 0, so the
    // right edge stays at 5.
    if (col < 0) {
        if (real_cmp(occupied_width, width) == 0) width += col;
        col = 0;
    }
}

// The result may be an existing object, brought to the front, instead of a new one. A new object
// is only recorded here; sobj_set_text sends its text to the screen or the batch log.
scr_object* sobj_create(int kind, scr_window* window, uint32_t id, uint32_t flags, double height, double width,
                        double row, double col, int size_pct, int fg, int bg) {
    if (!window) window = scr_default_window("");
    if (!window) return nullptr;
    if (width > 255) width = 255;
    if (height > 255) height = 255;
    if (row > 255) row = 255;
    if (col > 255) col = 255;
    // A negative position asks for centring: 20 columns on an 80-column window start at 30, and an
    // object larger than the window starts at 0.
    if (row < 0) row = (window->height - height) / 2 < 0 ? 0 : (window->height - height) / 2;
    if (col < 0) col = (window->width - width) / 2 < 0 ? 0 : (window->width - width) / 2;
    double occ = occupied(width, size_pct);
    // From here col is a left column, so the alignment bits are dropped; if they stayed,
    // sobj_modify would take a later left column for an edge or centre. The occupied width is
    // worked out again because alignment may have shortened the width.
    if (flags & SO_ALIGN) {
        align_column(flags, col, width, occ);
        flags &= ~SO_ALIGN;
        occ = occupied(width, size_pct);
    }
    if (size_pct == 100) size_pct = 0;

    if (kind == SK_TEXT || kind == SK_ENTRY) {
        uint32_t mask = sobj_identity_mask(kind);
        for (scr_object* o = window->newest; o;) {
            // Taken now because sobj_delete below frees o together with its links.
            scr_object* older = o->older;
            bool exact = real_cmp(o->row, row) == 0 && real_cmp(o->col, col) == 0 &&
                         real_cmp(o->height, height) == 0 && real_cmp(o->width, width) == 0 &&
                         same_scale(o->size_pct, size_pct);
            // Text placed exactly on an entry field yields that entry instead of a second object
            // on top of it.
            if (exact && ((o->kind == kind && (o->flags & mask) == (flags & mask)) ||
                          (kind == SK_TEXT && o->kind == SK_ENTRY))) {
                sobj_to_front(o);
                if (o->kind == SK_ENTRY) sobj_sync_attrs(o, flags);
                apply_colours(o, fg, bg);
                return o;
            }
            // A new text removes only texts it overlaps, a new entry both texts and entries.
            // Touching edges do not count: an object at column 10 with width 5 ends at 15, so one
            // starting at 15 leaves it in place.
            if (o->kind == kind || o->kind == SK_TEXT) {
                bool rows = real_cmp(o->row + o->height, row) > 0 && real_cmp(o->row, row + height) < 0;
                bool cols = real_cmp(o->col + occupied(o->width, o->size_pct), col) > 0 &&
                            real_cmp(o->col, col + occ) < 0;
                if (rows && cols) sobj_delete(o);
            }
            o = older;
        }
    } else if (scr_object* o = sobj_find_at(window, kind, id, row, col, height, width, 0)) {
        // The search does not compare scales, so that is checked here; an object of another scale
        // is deleted and built afresh.
        if (same_scale(o->size_pct, size_pct)) {
            apply_colours(o, fg, bg);
            sobj_to_front(o);
            return o;
        }
        sobj_delete(o);
    }

    auto* o = new (std::nothrow) scr_object{};
    if (!o) return nullptr;
    o->window = window;
    link_head(window, o);
    o->id = id;
    o->flags = flags;
    o->kind = uint8_t(kind);
    o->size_pct = int16_t(size_pct);
    o->fg = uint16_t(fg);
    o->bg = uint16_t(bg);
    scr_set_cells(o, height <= 0 ? 1 : height, width, row, col);
    return o;
}

scr_object* sobj_create_i(int kind, scr_window* window, uint32_t id, uint32_t flags, int height, int width, int row,
                          int col) {
    return sobj_create_c(kind, window, id, flags, height, width, row, col, 0, 0, 0);
}

scr_object* sobj_create_c(int kind, scr_window* window, uint32_t id, uint32_t flags, int height, int width, int row,
                          int col, int size_pct, int fg, int bg) {
    // Centring in whole cells, as the integer forms always have.
    if (!window) window = scr_default_window("");
    if (!window) return nullptr;
    // Whole-cell centring puts 4 rows on a 25-row window at row 10, where sobj_create would get
    // 10.5. The result is never negative, so sobj_create does not centre again.
    if (row < 0) row = (window->height_c - height) / 2 < 0 ? 0 : (window->height_c - height) / 2;
    if (col < 0) col = (window->width_c - width) / 2 < 0 ? 0 : (window->width_c - width) / 2;
    return sobj_create(kind, window, id, flags, height, width, row, col, size_pct, fg, bg);
}

scr_object* sobj_set_text(scr_object* object, const char* text, int activate) {
    if (!object) return nullptr;
    if (batch_mode)
        batch_log_write(object, text);
    else
        gui_sobj_show(object, text, 0, activate);
    return object;
}

// Negative coordinates, zero colours and zero bits leave those properties alone. Callers must go
// on with the returned pointer, which can differ from o after a move.
scr_object* sobj_modify(scr_object* o, int mode, uint32_t bits, double row, double col, int fg, int bg,
                        const char* text) {
    if (!o) return nullptr;
    if ((mode & SOM_MOVE) && (row < 0 || col < 0 || (real_cmp(row, o->row) == 0 && real_cmp(col, o->col) == 0)))
        mode &= ~0x1;
    if (mode & SOM_MOVE) {
        // If the new place overlaps the old one, as when a 20-column text moves 5 columns right,
        // sobj_create can delete o; nothing may use o after this call.
        scr_object* n = sobj_create(o->kind, o->window, o->id, o->flags, o->height, o->width, row, col, 0, 0, 0);
        if (!n) return nullptr;
        if (fg) n->fg = fg == SO_DEFAULT_COLOUR ? 0 : uint16_t(fg);
        if (bg) n->bg = bg == SO_DEFAULT_COLOUR ? 0 : uint16_t(bg);
        return sobj_set_text(n, text, 0);
    }
    // A single given coordinate is completed with the object's own, so both are set or both are
    // negative from here on.
    if (row >= 0 && col < 0) col = o->col;
    if (col >= 0 && row < 0) row = o->row;
    if (mode & SOM_CLEAR)
        o->flags &= ~bits;
    else if (bits)
        o->flags |= bits;
    // Stores the colour and returns what the back end has to be told, 0 for no change.
    // SO_DEFAULT_COLOUR is stored as 0 but passed on unchanged; grid columns pass a colour on even
    // when it equals the stored one.
    auto colour = [&](int c, uint16_t& field) -> int {
        if (!c) return 0;
        uint16_t v = c == SO_DEFAULT_COLOUR ? 0 : uint16_t(c);
        if (o->kind != SK_GRID_COLUMN && v == field) return 0;
        field = v;
        return c;
    };
    fg = colour(fg, o->fg);
    bg = colour(bg, o->bg);
    // The bits are cleared once used, so the next column given is taken as a left column.
    if ((o->flags & SO_ALIGN) && col >= 0) {
        double width = o->width;
        align_column(o->flags, col, width, width);
        if (col < 0) col = 0;
        o->flags &= ~SO_ALIGN;
    }
    if (batch_mode)
        batch_log_write(o, text);
    else
        gui_sobj_modify(o, mode, bits, row, col, fg, bg, text);
    return o;
}

scr_object* sobj_modify_i(scr_object* object, int mode, uint32_t bits, int row, int col, const char* text) {
    return sobj_modify(object, mode, bits, row, col, 0, 0, text);
}

scr_object* sobj_modify_c(scr_object* object, int mode, uint32_t bits, int row, int col, int fg, int bg,
                          const char* text) {
    return sobj_modify(object, mode, bits, row, col, fg, bg, text);
}

void sobj_delete(scr_object* o) {
    if (!o) return;
    unlink(o);
    // The window must not keep a focus pointer to freed memory. unlink has left o->window intact
    // for this.
    if (o->window->focus == o) o->window->focus = nullptr;
    // Runs while extra and help still exist, before they are released below.
    if (!batch_mode) gui_sobj_destroy(o);
    if (o->extra) {
        // A picture object's extra is the picture itself, which belongs to the picture cache.
        if (o->kind == SK_PICTURE) {
            gui_release_picture(o->extra);
        } else {
            // A button's extra is a block of its own holding several pictures: each picture is
            // released first, then the block, which has to come from malloc because it goes to
            // free.
            if (o->kind == SK_BUTTON)
                for (void* p : static_cast<sobj_button_pics*>(o->extra)->pics) gui_release_picture(p);
            std::free(o->extra);
        }
    }
    if (o->flags & SO_OWN_HELP) std::free(o->help);
    delete o;
}

// With copy the object owns a duplicate, marked by SO_OWN_HELP, and frees it on replacement or
// deletion. Without it the caller keeps ownership, and the text must outlive its use by the
// object.
scr_object* sobj_set_help(scr_object* o, const char* text, int copy) {
    if (!o) return nullptr;
    if (text == o->help) return o;
    if (text && o->help && std::strcmp(text, o->help) == 0) return nullptr;
    if (o->flags & SO_OWN_HELP) std::free(o->help);
    o->flags &= ~SO_OWN_HELP;
    o->help = nullptr;
    if (copy && text) {
        char* c = strdup(text);
        if (!c) return nullptr;
        o->help = c;
        o->flags |= SO_OWN_HELP;
    } else {
        o->help = const_cast<char*>(text);
    }
    return o;
}

// Id 0, kind 0, height or width 0 and a negative row or column each match anything. The walk runs
// from the front, so the newest of several matches wins.
scr_object* sobj_find_at(scr_window* window, int kind, uint32_t id, double row, double col, double height,
                         double width, uint32_t flags) {
    if (!window) window = scr_default_window("");
    if (!window) return nullptr;
    if (flags & SO_ALIGN) align_column(flags, col, width, width);
    uint32_t mask = sobj_identity_mask(kind);
    if (flags) flags &= mask;
    scr_object* fallback = nullptr;
    for (scr_object* o = window->newest; o; o = o->older) {
        if ((id && o->id != id) || (kind && o->kind != kind)) continue;
        // Remembers the newest object with the right id and kind in case none fits the place too.
        // SO_DATA objects other than grid columns are left out, so they are found only when all
        // the given criteria fit.
        if (id && !fallback && (!(o->flags & SO_DATA) || o->kind == SK_GRID_COLUMN)) fallback = o;
        if (flags && (o->flags & mask) != flags) continue;
        if (height != 0 && real_cmp(o->height, height) != 0) continue;
        if (width != 0 && real_cmp(o->width, width) != 0) continue;
        if (row >= 0 && real_cmp(o->row, row) != 0) continue;
        if (col >= 0 && real_cmp(o->col, col) != 0) continue;
        return o;
    }
    return fallback;
}

scr_object* sobj_find(scr_window* window, int kind, uint32_t id, int row, int col) {
    return sobj_find_at(window, kind, id, row, col, 0, 0, 0);
}

scr_object* sobj_find_ext(scr_window* window, int kind, uint32_t id, int row, int col, int height, int width,
                          uint32_t flags) {
    return sobj_find_at(window, kind, id, row, col, height, width, flags);
}

scr_object* sobj_find_cell(scr_window* window, int32_t grid_id, int col) {
    if (!window) window = scr_default_window("");
    if (!window) return nullptr;
    for (scr_object* o = window->oldest; o; o = o->newer)
        if (o->kind == SK_GRID_COLUMN && o->owner_id == grid_id && o->col_c == col) return o;
    return nullptr;
}

void sobj_sync_attrs(scr_object* o, uint32_t flags) {
    if (!o) return;
    uint32_t want = flags & SO_ATTRS, have = o->flags & SO_ATTRS;
    if (want == have) return;
    // One sobj_modify call either clears or sets bits, hence two calls. With A and B present and B
    // and C wanted, the first removes A, the second adds C, and B is not touched.
    if (have & ~want) sobj_modify(o, SOM_CLEAR, have & ~want, -1, -1, 0, 0, nullptr);
    if (want & ~have) sobj_modify(o, 0, want & ~have, -1, -1, 0, 0, nullptr);
}
