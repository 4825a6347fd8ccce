// Options, boxes and pictures: the push buttons and picture buttons of a screen's or menu's
// OPTION statements, the choice of an option by its key, the BOX statement and BITMAP.
#include "engine/screen_rt/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/operands.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/menu.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// Window flags of a screen's window that the options read or set.
enum : uint32_t {
    WIN_MENU_LOOK = 0x1000,     // menu look: the buttons live in the menu tree
    WIN_NO_OPTION_HELP = 0x8000,
    WIN_FKEYS_SET = 0x400000,   // the options' function keys are assigned
};
// A menu entry's kind byte: a TREE-MENU.
constexpr uint16_t MENU_TREE = 0x0008;

// Flags of the push buttons of options.
enum : uint32_t {
    BTN_MARKED = 0x1000,
    BTN_MARK_NEGATIVE = 0x0800,
    BTN_STYLE = 0xC000,
    BTN_STYLE_2 = 0x14000,
    BTN_SCREEN_OPTION = 0x100000,
    BTN_DISABLED = 0x1000000,
    BTN_UNDERLINE = 0x40,
    BTN_BOLD = 0x80,
    BTN_ITALIC = 0x200,
    BTN_NO_ASPECT = 0x100,
};
// Picture flags of an image object.
enum : uint32_t { IMG_BACKGROUND = 0x10, IMG_NO_ASPECT = 0x100 };

// This mark is non-zero like a real one, so code that tests for a marked button has to exclude it
// explicitly.
constexpr int MARK_DISABLED = 99;

// The extra data of a button: the screen library's picture set first (five pictures, which it
// releases before it frees the block, and the caption position), then the picture's file name.
struct option_button_extra {
    sobj_button_pics pics;
    // show_picture_button compares this with the new path to decide whether the button can be
    // kept.
    char file[260];
};

// The style word counts only when OPTF_STYLE is set; other records read as having no extended
// flags.
uint16_t style_word(const unsigned char* r) { return (r[OPT_FLAGS] & OPTF_STYLE) ? get_u16(r + OPT_STYLE) : 0; }
bool hidden(const unsigned char* r) { return style_word(r) & OPTS_HIDDEN; }
int proc_kind(uint32_t proc) { return proc ? get_u16(table_at(proc) + PROC_FLAGS_A) & PROC_KIND_MASK : 0; }
bool on_screen() { return proc_kind(cur_proc()) == PROC_KIND_SCREEN; }
uint32_t detail_chain(uint32_t proc) { return proc ? get_be24(table_at(proc) + PROC_DETAIL) : 0; }

// An option the user may choose: security level, WHEN condition.
bool usable(const unsigned char* r) {
    // paint_screen shows an option that fails one of these tests as disabled instead of leaving it
    // out.
    if (get_u16(r + OPT_SECURITY) > security_level) return false;
    uint32_t when = get_be24(r + OPT_WHEN);
    if (when && !cond_operand_safe(when)) return false;
    // The customisation is searched by table offset, which is worked out from the pointer, so r
    // must point into the op table.
    const custom_entry* e = custom_for_option(screen_custom_list(), uint32_t(r - op_table_base));
    return !(e && (e->flags & CF_SUPPRESS));
}

// Whether a text marks a hot key with a single '&'.
bool has_hot_marker(const std::string& text) {
    // next_hot_marker returns only positions with a character after them, so reading i + 1 stays
    // inside the text. An '&' before a blank does not count as a hot key.
    for (size_t i = next_hot_marker(text, 0); i != std::string::npos; i = next_hot_marker(text, i + 1))
        if (static_cast<unsigned char>(text[i + 1]) > ' ') return true;
    return false;
}

// The button text: on a screen the '&' markers dropped ("&&" keeps one '&'); elsewhere a text
// without a marker gets one before its first non-blank character, upper-cased.
std::string button_text(const char* text, int style) {
    std::string t = text ? text : "";
    // "Save && &Exit" becomes "Save & Exit": the pair leaves one '&' and the single marker goes.
    // An '&' at the very end is dropped as well.
    if (on_screen() && (style == -1 || style == 0)) {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '&') {
                if (i + 1 < t.size() && t[i + 1] == '&') out += '&', ++i;
                continue;
            }
            out += t[i];
        }
        return out;
    }
    // A text that already names its hot key keeps it, and one of 255 characters or more gets no
    // marker added.
    if (t.size() >= 255 || has_hot_marker(t)) return t;
    // "  quit" becomes "  &Quit"; a text of blanks alone has no place for a marker and is returned
    // as it is.
    size_t at = t.find_first_not_of(' ');
    if (at == std::string::npos) return t;
    t[at] = static_cast<char>(std::islower(static_cast<unsigned char>(t[at])) ? std::toupper(static_cast<unsigned char>(t[at])) : t[at]);
    t.insert(at, 1, '&');
    return t;
}

bool all_blank(const char* text) {
    // A null or empty text counts as blank too.
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ') return false;
    return true;
}

// Button flags for a mark, style and extended flags.
uint32_t button_flags(int mark, int style, uint16_t ext) {
    uint32_t flags = 0;
    if (mark == MARK_DISABLED) flags |= BTN_DISABLED;
    // Style 2 has its own bits; other non-zero styles, including the -1 that paint_screen passes
    // for screens, share BTN_STYLE.
    if (style) flags |= style == 2 ? BTN_STYLE_2 : BTN_STYLE;
    // A negative mark carries both bits, so moving from -1 to 1 only has to clear
    // BTN_MARK_NEGATIVE.
    if (mark && mark != MARK_DISABLED) flags |= mark < 0 ? BTN_MARKED | BTN_MARK_NEGATIVE : BTN_MARKED;
    if (on_screen()) flags |= BTN_SCREEN_OPTION;
    if (ext & OPTS_UNDERLINE) flags |= BTN_UNDERLINE;
    if (ext & OPTS_BOLD) flags |= BTN_BOLD;
    if (ext & OPTS_ITALIC) flags |= BTN_ITALIC;
    return flags;
}

// The corners of a button, window-relative, and its size; row2 0 when no second corner.
struct button_place {
    int row = 0, col = 0, row2 = 0, col2 = 0;
};

// Both corners belong to the button: rows 5 to 7 make a height of 3. Call it only when row2 is
// set.
void size_of(const button_place& p, int* height, int* width) {
    *height = p.row2 - p.row + 1;
    *width = p.col2 - p.col + 1;
}

// The block is zero-filled, so unused picture slots are null and the file name is empty. The
// result is null when the allocation fails, and the callers test for that.
option_button_extra* extra_of(scr_object* o) {
    if (!o->extra) o->extra = std::calloc(1, sizeof(option_button_extra));
    return static_cast<option_button_extra*>(o->extra);
}

// The first call for an id creates the button and later calls change that same object, so a
// repaint does not pile up buttons. Size, scale, icon and caption position are passed only at
// creation.
void show_option_button(const button_place& at, const char* label, int mark, int style, uint32_t id, int pct,
                        int text_pos, int icon, int fg, int bg, const char* help, uint16_t ext) {
    scr_window* w = cur_window();
    if (!w) return;
    uint32_t flags = button_flags(mark, style, ext);
    std::string text = button_text(label, style);
    int width_opt = frame_state()->option_width;
    int height = 1, width;
    if (at.row2) {
        size_of(at, &height, &width);
    } else {
        // Without a second corner the text sets the width, up to a positive option width: with 10,
        // a length of 14 gives 10 and a length of 6 stays 6. An option width of zero or below sets
        // no limit.
        width = hotkey_text_len(text.c_str());
        if (width_opt > 0 && width > width_opt) width = width_opt;
    }
    int row = win_rel_row(w, at.row), col = win_rel_col(w, at.col);
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    bool marked = mark && mark != MARK_DISABLED;
    scr_object* o = sobj_find(w, SK_BUTTON, id, -1, -1);
    if (o) {
        uint32_t mark_bits = BTN_MARKED | BTN_MARK_NEGATIVE;
        // Only bits that differ are touched. For a button marked -1 (0x1800) that becomes marked 1
        // (0x1000), clear is 0x0800 and set is 0.
        uint32_t clear = ((o->flags & BTN_DISABLED) && !(flags & BTN_DISABLED) ? BTN_DISABLED : 0u) |
                         (o->flags & mark_bits & ~flags);
        uint32_t set = (flags & BTN_DISABLED & ~o->flags) | (flags & mark_bits & ~o->flags);
        if (clear) sobj_modify(o, 2, clear, -1, -1, 0, 0, nullptr);
        // This call is made even when set is 0, because it also brings the place, the colours and
        // the text up to date.
        sobj_modify(o, 0, set, row, col, fg, bg, text.c_str());
    } else {
        o = sobj_create(SK_BUTTON, w, id, flags, height, width, row, col, pct, fg, bg);
        if (!o) return;
        // The extra block is made only for a caption position; a button without one does without
        // the block.
        if (text_pos > 0) {
            if (option_button_extra* x = extra_of(o)) x->pics.text_pos = int16_t(text_pos);
        }
        o->icon = uint8_t(icon);
        sobj_set_text(o, text.c_str(), marked ? 1 : 0);
    }
    sobj_set_help(o, help, 1);
}

// A picture button is kept only while its first picture and its place are unchanged; then just its
// mark and disabled bits are updated. Otherwise it is deleted and made again with its pictures
// reloaded.
void show_picture_button(const button_place& at, const unsigned char* r, int mark, uint32_t id, const char* help,
                         const char* label, int text_pos, int pct, int fg, uint16_t ext) {
    scr_window* w = cur_window();
    if (!w) return;
    uint32_t flags = button_flags(mark, 0, ext);
    if (ext & OPTS_NO_ASPECT) flags |= BTN_NO_ASPECT;
    // The order must match the picture slots of the button's extra data, since the same index is
    // used for the path and the loaded picture.
    const int chains[5] = {OPT_BITMAP, OPT_BITMAP_PUSHED, OPT_BITMAP_FOCUS, OPT_BITMAP_GRAYED, OPT_BITMAP_HOVER};
    char paths[5][260] = {};
    for (int i = 0; i < 5; ++i) {
        uint32_t chain = get_be24(r + chains[i]);
        // The hover field is used only when the style asks for it.
        if (i == 4 && !(ext & OPTS_HOVER)) chain = 0;
        if (chain) picture_path(chain, paths[i], sizeof paths[i]);
    }
    int height = 1, width = 1;
    if (at.row2) size_of(at, &height, &width);
    int row = win_rel_row(w, at.row), col = win_rel_col(w, at.col);
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    scr_object* o = sobj_find(w, SK_BUTTON, id, -1, -1);
    if (o) {
        auto* x = static_cast<option_button_extra*>(o->extra);
        // A button without extra data has no recorded picture, so it counts as different and is
        // made again.
        bool same_picture = x && std::strcmp(x->file, paths[0]) == 0;
        bool moved = o->row_c != row || o->col_c != col;
        // A new picture, or a new place, makes the button again.
        if (!same_picture || moved) {
            // The pointer is cleared after the delete so that the creation below runs and the old
            // object is not used again.
            sobj_delete(o);
            o = nullptr;
        } else {
            uint32_t mark_bits = BTN_MARKED | BTN_MARK_NEGATIVE | BTN_DISABLED;
            uint32_t clear = o->flags & mark_bits & ~flags, set = flags & mark_bits & ~o->flags;
            if (clear) sobj_modify(o, 2, clear, -1, -1, 0, 0, nullptr);
            if (set) sobj_modify(o, 0, set, -1, -1, 0, 0, nullptr);
        }
    }
    if (!o) {
        o = sobj_create(SK_BUTTON, w, id, flags, height, width, row, col, pct, fg, 0);
        if (!o) return;
        option_button_extra* x = extra_of(o);
        if (x) {
            // Pictures without a path are skipped and filled slots are left alone, so no loaded
            // picture is overwritten.
            for (int i = 0; i < 5; ++i)
                if (paths[i][0] && !x->pics.pics[i]) x->pics.pics[i] = scr_load_picture(paths[i]);
            // The path is recorded for the comparison at the next paint.
            std::snprintf(x->file, sizeof x->file, "%s", paths[0]);
            x->pics.text_pos = int16_t(text_pos);
        }
        bool marked = mark && mark != MARK_DISABLED;
        sobj_set_text(o, label ? label : "", marked ? 1 : 0);
    }
    sobj_set_help(o, help, 1);
}

// A regular file that can be read.
bool readable_file(const std::string& path) {
    struct stat st;
    // The file type is checked because a directory of the same name could pass the access test.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

size_t next_hot_marker(const std::string& text, size_t from) {
    // Writing the test as i + 1 < size keeps it right for an empty text, and it means that a final
    // '&' is no marker.
    for (size_t i = from; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return i;
        // The second '&' of a pair is stepped over so that it is not taken for a marker itself:
        // "a&&b&c" searched from 0 gives 4.
        ++i;
    }
    return std::string::npos;
}

void mark_button(scr_object* b, int mark) {
    // Only the two mark bits are compared and changed, so a disabled button stays disabled
    // whatever its mark.
    uint32_t want = mark == 0 ? 0 : mark < 0 ? BTN_MARKED | BTN_MARK_NEGATIVE : BTN_MARKED;
    uint32_t has = b->flags & (BTN_MARKED | BTN_MARK_NEGATIVE);
    if (want == has) return;
    if (has & ~want) sobj_modify_c(b, 2, has & ~want, -1, -1, 0, 0, nullptr);
    if (want & ~has) sobj_modify_c(b, 0, want & ~has, -1, -1, 0, 0, nullptr);
}

std::string chain_string(uint32_t chain, size_t max) {
    if (!chain) return {};
    const char* t = str_operand(chain, 0);
    std::string s(t ? t : "");
    // The cut comes before the trim, so blanks that end up last through the cut go too: "ab   cd"
    // with max 5 gives "ab".
    if (s.size() > max) s.resize(max);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void show_mode_button(int row, int col, const char* text, int mark, int kind, uint32_t id, int fg, int bg, int icon,
                      const char* help) {
    // The second corner stays 0, so the button is one row high and as wide as its text, within the
    // option width.
    button_place at;
    at.row = row;
    at.col = col;
    show_option_button(at, text, mark, kind, id, 0, 0, icon, fg, bg, help, 0);
}

void picture_path(uint32_t chain, char* out, size_t size) {
    if (!size) return;
    // The result is an empty string from the start, so callers can test its first character
    // whatever happens below.
    out[0] = 0;
    std::string name;
    {
        // The inner block limits the quiet treatment of a zero division to the evaluation of the
        // name.
        zero_division_scope quiet(zero_divide_quiet);
        name = chain_string(chain, 259);
    }
    for (char& c : name)
        if (c == '\\') c = '/';
    // The name itself remains the answer when the search finds nothing or is not made, as for a
    // name that starts with '/'.
    std::string found = name;
    // Pictures are data files, not programs: the path is searched for a readable file.
    const char* path = std::getenv("TVXPATH");
    if (!name.empty() && name[0] != '/' && path && *path) {
        for (std::string dir : dir_list_entries(path)) {
            if (dir.empty()) continue;
            for (char& c : dir)
                if (c == '\\') c = '/';
            // The separator is added only when it is missing, so both "pics" and "pics/" lead to
            // "pics/logo.png".
            if (dir.back() != '/') dir += '/';
            // The first directory with a readable file wins, so the order of the path decides
            // between files of the same name.
            if (readable_file(dir + name)) {
                found = dir + name;
                break;
            }
        }
    }
    std::snprintf(out, size, "%s", found.c_str());
}

void show_option(uint32_t option, int mark, int style, const char* help) {
    if (export_mode() || !option) return;
    const unsigned char* r = table_at(option);
    if (hidden(r)) return;
    uint16_t ext = style_word(r);
    int flags = r[OPT_FLAGS];
    button_place at;
    const custom_entry* e = custom_for_option(screen_custom_list(), option);
    // Row and column are overridden separately. A zero in the customisation means that the
    // compiled coordinate applies, and the origin is added in both cases.
    at.row = (e && e->row ? e->row : int(coord_operand(get_be24(r + OPT_ROW)))) + row_origin();
    at.col = (e && e->col ? e->col : int(coord_operand(get_be24(r + OPT_COL)))) + col_origin();
    if (flags & OPTF_TO) {
        at.row2 = int(coord_operand(get_be24(r + OPT_TO_ROW))) + row_origin();
        at.col2 = int(coord_operand(get_be24(r + OPT_TO_COL))) + col_origin();
        // Sizes are counted with both corners included, so taking one off makes the size the plain
        // difference: rows 5 to 8 give a height of 3 instead of 4.
        if (ext & OPTS_ABSOLUTE) {
            if (at.row2 >= 1) --at.row2;
            if (at.col2 >= 1) --at.col2;
        }
        // A second corner before the first is pulled up to it, which keeps height and width at 1
        // or more.
        if (at.row2 < at.row) at.row2 = at.row;
        if (at.col2 < at.col) at.col2 = at.col;
    }
    // The record's table offset serves as the button id, so painting the option again finds the
    // same button.
    uint32_t id = option;
    if (flags & OPTF_BITMAP) {
        std::string text;
        int text_pos = 0, pct = 0, fg = 0;
        // The caption, its position, the scale and the colour are read only with OPTF_SCALE;
        // without it the picture button gets no caption.
        if (flags & OPTF_SCALE) {
            text_pos = int_operand(get_be24(r + OPT_TEXT_POSITION), -1);
            text = menu_item_text(option, nullptr, text_pos);
            pct = int_operand(get_be24(r + OPT_SCALE), -1);
            fg = int_operand(get_be24(r + OPT_BITMAP_COLOUR), -1);
        }
        show_picture_button(at, r, mark, id, help, (flags & OPTF_SCALE) ? text.c_str() : nullptr, text_pos, pct, fg,
                            ext);
        return;
    }
    int pct = 0, text_pos = 0;
    if (flags & OPTF_SCALE) {
        pct = int_operand(get_be24(r + OPT_SCALE), -1);
        text_pos = int_operand(get_be24(r + OPT_TEXT_POSITION), -1);
    } else if (flags & OPTF_SCALE_LITERAL) {
        // The literal is a signed 16-bit value, so the cast keeps a negative scale negative.
        pct = int16_t(get_u16(r + OPT_SCALE_VALUE));
    }
    std::string text = menu_item_text(option, nullptr, 0);
    // A disabled option without visible text is not drawn at all, while an enabled one still gets
    // its button.
    if (mark == MARK_DISABLED && all_blank(text.c_str())) return;
    int fg = 0, bg = 0, icon = 0;
    if (flags & OPTF_TEXT_COLOUR) {
        // With OPTF_TEXT_COLOUR the picture fields hold the colour operands. Options with pictures
        // have already returned above, so the two uses do not meet.
        fg = int_operand(get_be24(r + OPT_BITMAP), -1);
        bg = int_operand(get_be24(r + OPT_BITMAP_PUSHED), -1);
    }
    if (flags & OPTF_ICON) icon = int_operand(get_be24(r + OPT_ICON), 255);
    show_option_button(at, text.c_str(), mark, style, id, pct, text_pos, icon, fg, bg, help, ext);
}

void paint_screen(uint32_t proc) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode()) return;
    const unsigned char* p = table_at(proc);
    int kind = proc_kind(proc);
    // Function keys are assigned once per window; later paints leave them as they are.
    bool assign = !(w->flags & WIN_FKEYS_SET);
    scr_flags();  // the frame's run state, where the option width is kept, made when missing
    // The menu look is set at the first paint, and a tree menu also gets the flag that suppresses
    // option help in the loop below.
    if (kind == PROC_KIND_MENU && !(w->flags & WIN_MENU_LOOK))
        win_set_flags(w, 0, WIN_MENU_LOOK | ((get_u16(p + PROC_FLAGS_A) & MENU_TREE) ? WIN_NO_OPTION_HELP : 0u));
    scr_state* st = frame_state();
    uint32_t chain = detail_chain(proc);
    // Zero means that the width is not known yet. Once it is non-zero it is kept in the frame's
    // state, and later paints skip this work.
    if (st->option_width == 0) {
        int width = int_operand(get_be24(p + PROC_BUTTON_SIZE), -1);
        // A compiled width is limited to 80; the width measured from a menu's texts below is taken
        // as it comes.
        if ((width || kind == PROC_KIND_SCREEN) && width > 80) width = 80;
        if (!width && kind == PROC_KIND_MENU) {
            // A menu without a compiled size makes its options as wide as the longest visible one;
            // hidden options do not count.
            for (uint32_t op = chain; op; op = next_of(op))
                if (table_at(op)[OPR_OPCODE] == OP_OPTION && !hidden(table_at(record_of(op)))) {
                    int n = hotkey_text_len(menu_item_text(record_of(op), nullptr, 0));
                    if (n > width) width = n;
                }
        }
        st->option_width = int16_t(width);
    }
    // Style -1 makes button_flags add BTN_STYLE; screens get it, and so do menus with a negative
    // option width.
    int style = (kind == PROC_KIND_SCREEN || st->option_width < 0) ? -1 : 0;
    uint32_t mask = 0;
    bool asked = false;
    for (uint32_t op = chain; op; op = next_of(op)) {
        if (table_at(op)[OPR_OPCODE] != OP_OPTION) continue;
        uint32_t option = record_of(op);
        const unsigned char* r = table_at(option);
        uint16_t ext = style_word(r);
        // This comes before the hidden test, so a hidden option can still be reached by its
        // function key.
        if (assign && (ext & OPTS_HOT_KEY)) {
            int n = int_operand(get_be24(r + OPT_HOT_KEY), -1);
            // Key n sets bit n - 1, so key 5 gives 0x10. Numbers outside 1 to 24 add no bit, which
            // also keeps the shift in range.
            if (n >= 1 && n <= 24) mask |= 1u << (n - 1);
            asked = true;
        }
        if (ext & OPTS_HIDDEN) continue;
        int mark = usable(r) ? 0 : MARK_DISABLED;
        std::string help;
        bool no_help = w->flags & WIN_NO_OPTION_HELP;
        if (!no_help) {
            const custom_entry* e = custom_for_option(screen_custom_list(), option);
            // The customised help goes before the compiled one, and both are limited to 199
            // characters.
            help = e && e->help ? std::string(e->help).substr(0, 199) : chain_string(get_be24(r + OPT_HELP), 199);
        }
        show_option(option, mark, style, no_help || help.empty() ? nullptr : help.c_str());
    }
    if (asked) {
        if (mask) win_set_fkeys(w, mask);
        // The flag is set even if no key number was in range, so the operands are not evaluated
        // again at the next paint.
        win_set_flags(w, 0, WIN_FKEYS_SET);
    }
    win_refresh(w);
}

void draw_box(scr_window* window, const char* caption, uint32_t caption_chain, int row1, int row2, int col1,
              int col2, int flags, int fg, int bg, int forced) {
    if (batch_mode || !window) return;
    std::string text = caption ? caption : "";
    if (caption_chain) {
        // A caption chain takes the place of the caption text, and a zero division inside it is
        // handled quietly.
        zero_division_scope quiet(zero_divide_quiet);
        text = chain_string(caption_chain, 299);
    }
    uint32_t frame = ((flags & BOXF_DOUBLE) ? BOX_DOUBLE_FRAME : 0u) | ((flags & BOXF_ABSOLUTE) ? BOX_ABSOLUTE : 0u);
    // The join option is shared by all boxes, so it is saved here and has to be put back on each
    // way out below.
    int saved_join = box_join_option;
    if (flags & BOXF_NO_CROSS) box_join_option = 2;
    // Row 0 stands for a box without a place: the text goes to win_box_title and the corners are
    // ignored.
    if (row1 == 0) {
        win_box_title(window, text.c_str(), frame, 0, 0, 0, 0);
    } else {
        int top = win_rel_row(window, row1), bottom = win_rel_row(window, row2);
        int left = win_rel_col(window, col1), right = win_rel_col(window, col2);
        // Corners outside the window's top or left edge are pulled to 0, and then swapped if they
        // were given in reverse, so that the sizes below are at least 1.
        if (top < 0) top = 0;
        if (bottom < 0) bottom = 0;
        if (left < 0) left = 0;
        if (right < 0) right = 0;
        if (bottom < top) std::swap(top, bottom);
        if (right < left) std::swap(left, right);
        // The customisation's entry of the box at its top-left corner renames or hides it.
        int top_row = (row1 < row2 ? row1 : row2) - row_origin(), left_col = (col1 < col2 ? col1 : col2) - col_origin();
        if (const custom_entry* e = custom_for_box(screen_custom_list(), top_row, left_col)) {
            // A forced box is drawn even when the customisation hides it; its replacement text
            // still applies.
            if ((e->flags & CF_SUPPRESS) && !forced) {
                box_join_option = saved_join;
                return;
            }
            if (e->text) text = e->text;
        }
        // Both edges belong to the box: top 2 and bottom 6 make a height of 5. An empty text is
        // passed as null.
        win_box(window, text.empty() ? nullptr : text.c_str(), frame, top, left, bottom - top + 1, right - left + 1,
                fg, bg);
    }
    box_join_option = saved_join;
}

void box_statement(uint32_t op) {
    const unsigned char* o = table_at(op);
    int flags = get_u16(o + OPR_W);
    uint32_t box = op_a(o);
    scr_window* w = cur_window();
    // A BOX without a record has neither corners nor title; only the double-frame flag matters.
    if (!box) {
        win_box_i(w, (flags & BOXF_DOUBLE) ? BOX_DOUBLE_FRAME : 0u, 0, 0, 0, 0);
        return;
    }
    const unsigned char* b = table_at(box);
    int fg = int_operand(get_be24(b + BOXR_FG), 0);
    int bg = (flags & BOXF_BACKGROUND) ? int_operand(get_be24(b + BOXR_BG), 0) : 0;
    // An absent operand stays 0 without the origin added, because draw_box takes row 0 to mean a
    // box without a place.
    auto coord = [](uint32_t operand, int origin) { return operand ? int(coord_operand(operand)) + origin : 0; };
    int row1 = coord(get_be24(b + BOXR_FROM_ROW), row_origin());
    int col1 = coord(get_be24(b + BOXR_FROM_COL), col_origin());
    int row2 = coord(get_be24(b + BOXR_TO_ROW), row_origin());
    int col2 = coord(get_be24(b + BOXR_TO_COL), col_origin());
    if (!get_be24(b + BOXR_FROM_ROW)) row1 = 0;
    // Only the low byte of the flag word is passed on, and the box is not forced, so the
    // customisation can hide it.
    draw_box(w, nullptr, get_be24(b + BOXR_TITLE), row1, row2, col1, col2, flags & 0xFF, fg, bg, 0);
}

void display_image(uint32_t from, uint32_t to, uint32_t chain, int background, int no_aspect, int absolute) {
    scr_window* w = cur_window();
    if (export_mode() || !w || !from) return;
    uint32_t flags = (background ? IMG_BACKGROUND : 0u) | (no_aspect ? IMG_NO_ASPECT : 0u);
    // The coordinates stay fractional here, whereas option buttons are cut to whole rows and
    // columns.
    double row = coord_operand(get_be24(table_at(from) + POS_ROW)) + row_origin();
    double col = coord_operand(get_be24(table_at(from) + POS_COL)) + col_origin();
    double height = 1, width = 1;
    // Without a second position, or with one that has neither row nor column, the picture takes
    // one cell.
    if (to && (get_be24(table_at(to) + POS_ROW) || get_be24(table_at(to) + POS_COL))) {
        double row2 = coord_operand(get_be24(table_at(to) + POS_ROW)) + row_origin();
        double col2 = coord_operand(get_be24(table_at(to) + POS_COL)) + col_origin();
        if (row2 < row) std::swap(row, row2);
        if (col2 < col) std::swap(col, col2);
        // Rows 2 to 5 give a height of 4 with both ends counted, or 3 when absolute.
        height = row2 - row + (absolute ? 0 : 1);
        width = col2 - col + (absolute ? 0 : 1);
    }
    std::string name;
    {
        zero_division_scope quiet(zero_divide_quiet);
        name = chain_string(chain, 259);
    }
    // The row just below the window's own row becomes 0; places above or left of that are pulled
    // to 0.
    double wr = row - w->row - 1, wc = col - w->col - 1;
    if (wr < 0) wr = 0;
    if (wc < 0) wc = 0;
    // Pictures all have id 0, so the old one is found by its place. Its corner must match exactly:
    // a picture that starts elsewhere stays, and one at the same corner is replaced instead of
    // covered.
    if (scr_object* old = sobj_find_at(w, SK_PICTURE, 0, wr, wc, 0, 0, 0);
        old && old->kind == SK_PICTURE && real_cmp(old->row, wr) == 0 && real_cmp(old->col, wc) == 0)
        sobj_delete(old);
    scr_object* o = sobj_create(SK_PICTURE, w, 0, flags, height, width, wr, wc, 0, 0, 0);
    if (!o) return;
    // The picture is loaded only if the new object has no extra data yet, so existing data is not
    // overwritten.
    if (!o->extra) o->extra = scr_load_picture(name.c_str());
    sobj_set_text(o, "", 0);
    scr_update();
}
