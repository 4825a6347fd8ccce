/*
 * Runs the program's screen calls without real windows: each call updates records kept by object
 * or window, and most also append a line to a call log. Input comes from a script queue; whenever
 * the event loop is idle, one entry is taken off and posted back to the loop, where it becomes a
 * queued key, a mouse code, a grid command or a direct change to the text being edited. The
 * waiting methods set input_mode before they call key_get, and the delivery code reads that mode
 * to decide where a character goes. Edits nest by saving and restoring one shared edit state, and
 * cell texts are kept by column and row.
 */
#include "screen/gui_record.h"

#include "platform/eventloop/eventloop.h"
#include "foundation/catalogue.h"
#include "screen/grid_lists.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The input mode of an edit control's entry loop.
constexpr uint32_t EDIT_MODE = IM_EDIT | IM_MOUSE_POS | IM_CONTROL;

gui_recorder::gui_recorder(event_loop& loop) : loop_(loop) {
    loop_.set_idle_handler([this](long) { return feed(); });
}

// The idle handler holds a bare this, so it has to be removed before the recorder goes.
gui_recorder::~gui_recorder() { loop_.set_idle_handler(nullptr); }

void gui_recorder::script_char(int c, bool shift) { script_.push_back({input::character, c, shift}); }

// A negative field_kind leaves the kind open: it is worked out at delivery from the control that
// has the focus then.
void gui_recorder::script_vkey(int vk, bool shift, bool ctrl, int field_kind, bool repeat) {
    input in{input::virtual_key, vk, shift, ctrl, repeat};
    in.field_kind = field_kind;
    script_.push_back(in);
}

void gui_recorder::script_code(int code) { script_.push_back({input::code, code}); }

void gui_recorder::script_mouse(int code, int obj_id, int row, int col) {
    input in{input::mouse, code};
    in.obj_id = obj_id;
    in.row = row;
    in.col = col;
    script_.push_back(in);
}

void gui_recorder::script_key(int vk, bool shift, bool ctrl) { script_vkey(vk, shift, ctrl, -1); }

void gui_recorder::script_text(const char* text) {
    // The cast keeps codes above 127 positive, and a null text queues nothing.
    for (const char* p = text; p && *p; ++p) script_char((unsigned char)*p);
}

void gui_recorder::script_wait(int seconds) { script_.push_back({input::wait, seconds}); }

void gui_recorder::script_grid_sort(const std::string& title, bool descending) {
    input in{input::grid_sort, descending ? 1 : 0};
    in.text = title;
    script_.push_back(in);
}

void gui_recorder::script_grid_filter(const std::string& title, int code, const std::string& values) {
    input in{input::grid_filter, code};
    in.text = title;
    in.values = values;
    script_.push_back(in);
}

namespace {

// Only blanks are cut, not tabs. An all-blank string finds no first character and gives an empty
// one.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// Finds the column by its heading, blanks around it ignored, fills the global sort or filter list
// and then pushes the key that makes the program read that list. An unknown heading is noted and
// beeped, and nothing is pushed.
bool gui_recorder::grid_command(const input& in) {
    scr_object* column = nullptr;
    // The loop runs on after a match, so of several columns with the same heading the last in the
    // map's order is taken. The test against objects passes over headings whose object has no
    // record.
    for (const auto& [object, title] : column_titles)
        if (trimmed(title) == trimmed(in.text) && objects.count(object)) column = const_cast<scr_object*>(object);
    if (!column) {
        note("no grid column '" + in.text + "'");
        beep();
        return false;
    }
    // Remembered for the next idle call, when feed logs the grid's rows as they stand after the
    // command.
    rows_due_.window = column->window;
    rows_due_.grid_id = column->owner_id;
    if (in.kind == input::grid_sort) {
        note("sort '" + in.text + (in.value ? "' descending" : "' ascending"));
        // Clearing the whole list first leaves this column as the one sort key.
        grid_sort_columns = {};
        grid_sort_columns.ids[0] = int32_t(column->id);
        grid_sort_columns.descending[0] = uint8_t(in.value);
        key_push(KEY_GRID_SORT, 0);
    } else {
        note("filter '" + in.text + "' " + std::to_string(in.value) + " '" + in.values + "'");
        grid_rules_reset();
        grid_filter_list.highlight_mode = 0;
        grid_rules_add(int32_t(column->id), in.value, in.values.c_str(), 0, 0, 0);
        key_push(KEY_GRID_FILTER, 0);
    }
    return true;
}

// The grid's columns left to right.
static std::vector<const scr_object*> grid_columns(const std::map<const scr_object*, gui_recorder::object_rec>& objects,
                                                   const scr_window* window, int32_t grid_id) {
    std::vector<const scr_object*> columns;
    for (const auto& entry : objects) {
        const scr_object* o = entry.first;
        if (o->kind == SK_GRID_COLUMN && o->window == window && o->owner_id == grid_id) columns.push_back(o);
    }
    // The map is ordered by object address, which says nothing about the place on the screen, so
    // the columns are sorted by col.
    std::sort(columns.begin(), columns.end(), [](const scr_object* a, const scr_object* b) { return a->col < b->col; });
    return columns;
}

// Cells are stored sparsely, so the highest row used by one of these columns is looked up first.
// Rows with no text in any column are left out, but the others keep their own numbers: with rows 1
// and 3 filled, "grid row 1" is followed by "grid row 3".
void gui_recorder::log_grid_rows() {
    std::vector<const scr_object*> columns = grid_columns(objects, rows_due_.window, rows_due_.grid_id);
    int rows = 0;
    for (const auto& entry : cells)
        if (std::find(columns.begin(), columns.end(), entry.first.first) != columns.end()) rows = std::max(rows, entry.first.second);
    for (int row = 1; row <= rows; ++row) {
        std::string line;
        bool any = false;
        for (const scr_object* c : columns) {
            auto at = cells.find({c, row});
            std::string text = at == cells.end() ? std::string() : trimmed(at->second);
            any |= !text.empty();
            line += (line.empty() ? "" : " | ") + text;
        }
        if (any) note("grid row " + std::to_string(row) + ": " + line);
    }
}

// Posts the next scripted input as a window message; quits when the script is used up.
bool gui_recorder::feed() {
    // The program waits again after a column command: the grid shows its new rows.
    if (rows_due_.window) {
        log_grid_rows();
        // Cleared so that the rows are logged once for each column command.
        rows_due_ = {};
    }
    if (script_.empty()) {
        loop_.quit(0);
        return false;
    }
    // A copy is taken because the entry leaves the queue before the posted function runs.
    input in = script_.front();
    script_.pop_front();
    loop_.post([this, in] {
        shift_down = in.shift;
        ctrl_down = in.ctrl;
        // Together with shift_down and ctrl_down this answers key_held while the input is being
        // delivered; all three are reset at the end of this function.
        held_vk_ = in.kind == input::virtual_key ? in.value : -1;
        // Tab, line feed, return and escape are not typed into the text. They go to the key queue,
        // where the waiting edit_loop can receive them.
        bool ending = in.value == 9 || in.value == 10 || in.value == 13 || in.value == 27;
        // The control being edited has the focus only while its own entry loop waits (not
        // while a dialogue run by a command key waits inside it).
        scr_object* focused = input_mode == EDIT_MODE ? edit_.object : nullptr;
        if (in.kind == input::character && focused && !ending) {
            type_into_edit(in.value);
        } else if (in.kind == input::character) {
            key_push(in.value, in.repeat);
        } else if (in.kind == input::virtual_key) {
            int kind = in.field_kind;
            // The kind depends on which control is being edited at this moment, so it could not be
            // settled when the script was written.
            if (kind < 0) {
                scr_object* o = focused;
                kind = sobj_key_kind(o);
            }
            // key_fkey gets the key first. Only a key it does not take falls through to caret
            // movement and deletion, and only if a control is being edited.
            if (!key_fkey(in.value, kind, in.repeat) && focused) edit_default_key(in.value);
        } else if (in.kind == input::wait) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "wait %d", in.value);
            calls.push_back(buf);
            if (on_wait) on_wait(in.value);
        } else if (in.kind == input::grid_sort || in.kind == input::grid_filter) {
            grid_command(in);
        } else if (in.kind == input::mouse) {
            // The position is set before the code is queued, so whoever reads the code finds the
            // matching object, row and column.
            mouse_obj_id = in.obj_id;
            mouse_row = in.row;
            mouse_col = in.col;
            key_append_raw(in.value);
        } else {
            key_append_raw(in.value);
        }
        shift_down = ctrl_down = false;
        held_vk_ = -1;
    });
    return false;
}

namespace {

// While a wait of the recording back end runs, the window waited in takes the input, as the
// window of a control that has the focus does in the windowed GUI: the keys typed then pass
// through that window's function-key mask. The window that had the input has it back after.
struct input_window_for {
    scr_window* saved = scr_input_window;
    scr_window* taken = nullptr;
    explicit input_window_for(scr_window* window) {
        // A null window leaves the input where it is, and the destructor then has nothing to give
        // back.
        if (window) scr_input_window = taken = window;
    }
    ~input_window_for() {
        // If the input has moved to another window during the wait, that choice stands and the
        // saved window is not put back.
        if (taken && scr_input_window == taken) scr_input_window = saved;
    }
};

}  // namespace

int gui_recorder::win_show(scr_window* window, const char* title, int) {
    // A non-null term is what tells sobj_show that the window is up; win_destroy sets it back to
    // null.
    window->term = &marker_;
    auto& w = windows[window];
    w.title = title ? title : "";
    ++w.shows;
    calls.push_back("win_show '" + w.title + "'");
    return 0;
}

void gui_recorder::win_destroy(scr_window* window) {
    window_rec& w = windows[window];
    // A popup that had an OK button and at least one text counts as a message box. Its texts are
    // joined by line feeds in the order they were shown, so "A" and "B" give one entry of two
    // lines in boxes, where message_box puts its texts too.
    if (w.ok_button && (window->flags & SW_POPUP) && !w.texts.empty()) {
        std::string joined;
        for (const std::string& t : w.texts) joined += (joined.empty() ? "" : "\n") + t;
        boxes.push_back(joined);
    }
    // The record outlives the window and is keyed by address, so these are reset: a window later
    // shown at the same address must not inherit the button or the texts.
    w.ok_button = false;
    w.texts.clear();
    windows[window].destroyed = true;
    calls.push_back("win_destroy '" + windows[window].title + "'");
    window->term = nullptr;
}

void gui_recorder::win_set_flags(scr_window*, int mode, uint32_t bits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "win_set_flags %d 0x%x", mode, bits);
    calls.push_back(buf);
}

void gui_recorder::win_activate(scr_window* window, int) {
    calls.push_back("win_activate '" + windows[window].title + "'");
}

int gui_recorder::sobj_show(scr_object* object, const char* text, int activate) {
    // An object can be shown before its window, in which case the window is shown first, without a
    // title.
    if (!object->window->term) win_show(object->window, nullptr, 0);
    object->control = &marker_;
    auto& o = objects[object];
    // A null text keeps the recorded one, and the log line below then repeats that earlier text.
    if (text) o.text = text;
    ++o.shows;
    // A grid column's first text is its heading; later ones are the current row's cell.
    if (object->kind == SK_GRID_COLUMN && !column_titles.count(object)) column_titles[object] = text ? text : "";
    o.activated = activate != 0;
    if (object->kind == SK_TEXT && text) windows[object->window].texts.push_back(text);
    // Button 1 is compared with message 3 after its & signs are removed, so "&OK" compares as
    // "OK". A match marks the window for the message box test in win_destroy.
    if (object->kind == SK_BUTTON && object->id == 1 && text) {
        std::string caption;
        for (const char* p = text; *p; ++p)
            if (*p != '&') caption += *p;
        if (caption == msg_text(3)) windows[object->window].ok_button = true;
    }
    char buf[96];
    if (log_flags)
        std::snprintf(buf, sizeof buf, "sobj_show kind=%d row=%d col=%d flags=0x%x '", object->kind, object->row_c,
                      object->col_c, unsigned(object->flags));
    else
        std::snprintf(buf, sizeof buf, "sobj_show kind=%d row=%d col=%d '", object->kind, object->row_c, object->col_c);
    calls.push_back(buf + o.text + "'");
    return 0;
}

int gui_recorder::sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int, int,
                              const char* text) {
    auto& o = objects[object];
    if (text) o.text = text;
    ++o.modifies;
    // A grid column's row is one of its cells, and a grid given no column marks one of its rows:
    // neither moves the object.
    bool cell = object->kind == SK_GRID_COLUMN || (object->kind == SK_GRID && col < 0);
    if (cell) {
        // A column given no row changes its current row's cell.
        if (object->kind == SK_GRID_COLUMN) {
            // For a column, size_pct holds the current row. A call with row 3 and text "x" fills
            // cell 3; a following call with row -1 and text "y" overwrites that same cell. As long
            // as the current row is below 1, no cell is written.
            if (row >= 0) object->size_pct = int16_t(row);
            if (text && object->size_pct >= 1) cells[{object, int(object->size_pct)}] = text;
        }
    } else {
        sobj_place(object, row, col);
    }
    char buf[96];
    // For a cell the row passed in is logged, since the object's own row_c has not changed; in the
    // other cases row_c is logged after sobj_place has run.
    std::snprintf(buf, sizeof buf, "sobj_modify kind=%d mode=%d bits=0x%x row=%d col=%d '", object->kind, mode,
                  bits, cell && row >= 0 ? int(row) : int(object->row_c), object->col_c);
    calls.push_back(buf + o.text + "'");
    return 0;
}

void gui_recorder::sobj_destroy(scr_object* object) {
    objects.erase(object);
    column_titles.erase(object);
    // Cells and headings are keyed by the object's address. If they stayed, a new column at the
    // same address would start with old cells, and its first text would not be taken as its
    // heading. The iterator is taken from erase because the erased one is no longer valid.
    for (auto at = cells.begin(); at != cells.end();) at = at->first.first == object ? cells.erase(at) : std::next(at);
    object->control = nullptr;
    calls.push_back("sobj_destroy");
}

void gui_recorder::status_text(const char* text, int message_style, int status_only) {
    // A status-only text does not replace a message of style 1 that is showing; it is dropped
    // without a log line.
    if (status_only && status_style == 1) return;
    status = text ? text : "";
    status_style = message_style;
    calls.push_back("status '" + status + "'");
}

// The mode set here differs from EDIT_MODE, so scripted characters arrive as keys even if an edit
// is pending further out. Setting it to 0 afterwards is why edit_loop sets its own mode again on
// each pass.
int gui_recorder::get_key(scr_window* window, int) {
    input_window_for waiting(window);
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;
    int key = key_get();
    input_mode = 0;
    key_state = 0;
    return key;
}

// Both strings must be non-null, as they are turned into std::string directly.
int gui_recorder::message_box(const char* caption, const char* text) {
    boxes.push_back(text);
    calls.push_back(std::string("message_box '") + caption + "' '" + text + "'");
    return 0;
}

// Every load returns the same address, so pictures cannot be told apart; only the count of those
// held is kept, and it is back at its earlier value when each load has had its release.
void* gui_recorder::picture_load(const char* name) {
    ++pictures_held;
    calls.push_back(std::string("picture_load '") + name + "'");
    return &marker_;
}

void gui_recorder::picture_release(void*) { --pictures_held; }

// Answers from the scripted input being delivered, not from the keyboard. Between inputs held_vk_
// is -1, which matches no key code.
bool gui_recorder::key_held(int vk) {
    return (vk == VK_SHIFT && shift_down) || (vk == VK_CONTROL && ctrl_down) || vk == held_vk_;
}

void gui_recorder::sobj_set_pos(scr_object* object, int percent) {
    list_pos[object] = percent;
    note("sobj_set_pos " + std::to_string(percent));
}

void gui_recorder::sobj_show_row(scr_object*, int row) { note("sobj_show_row " + std::to_string(row)); }

// The grid's rows move as a grid's columns move them: rows first..last (from 1) one up, dropping
// row first (remove), or one down, dropping row last; the row left free is empty.
void gui_recorder::list_set_rows(scr_object* grid, int first, int last, int remove) {
    note("list_set_rows " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(remove));
    // The range is cut to rows 1 to height_c - 1, so a grid of height 6 has rows 1 to 5. A height
    // below 1 sets no upper limit, and an empty range changes nothing after the call is logged.
    if (first < 1) first = 1;
    if (grid->height_c >= 1 && last > grid->height_c - 1) last = grid->height_c - 1;
    if (last < first) return;
    for (const scr_object* c : grid_columns(objects, grid->window, int32_t(grid->id))) {
        auto move = [&](int to, int from) {
            auto at = cells.find({c, from});
            // An empty source has no entry, so the target's entry is removed; otherwise its old
            // text would show in the moved row.
            if (at == cells.end()) cells.erase({c, to});
            else cells[{c, to}] = at->second;
        };
        if (remove) {
            // Going upwards reads each row before it is overwritten: for rows 2 to 4, row 3 goes
            // to 2 and 4 to 3, then 4 is emptied.
            for (int r = first; r < last; ++r) move(r, r + 1);
            cells.erase({c, last});
        } else {
            // Going downwards for the same reason: for rows 2 to 4, row 3 goes to 4 and 2 to 3,
            // then 2 is emptied.
            for (int r = last; r > first; --r) move(r, r - 1);
            cells.erase({c, first});
        }
    }
}

void gui_recorder::list_clear_rows(scr_object* grid, int first, int last) {
    note("list_clear_rows " + std::to_string(first) + " " + std::to_string(last));
    // Rows below 1 are skipped, and erasing a cell that has no entry does nothing, so last may lie
    // beyond the filled rows.
    for (const scr_object* c : grid_columns(objects, grid->window, int32_t(grid->id)))
        for (int r = std::max(first, 1); r <= last; ++r) cells.erase({c, r});
}

void gui_recorder::grid_refresh(scr_object* grid) { note("grid_refresh " + std::to_string(grid->id)); }

// ---- the controls' entry loops ---------------------------------------------------------------

void gui_recorder::type_into_edit(int c) {
    // This is the string owned by the caller of edit_loop, so a change here is seen there at once.
    // An edit must be active, or the pointer is not usable.
    std::string& t = *edit_.text;
    // While the whole text is selected, the first character typed replaces it: "abc" and then x
    // gives "x" with the caret at 1. Backspace just empties the text.
    if (edit_.selected && (c == 8 || c >= 32)) {
        t.clear();
        edit_.caret = 0;
    }
    bool was_selected = edit_.selected;
    edit_.selected = false;
    if (c == 8) {
        if (!was_selected && edit_.caret > 0) t.erase(--edit_.caret, 1);
    } else if (c >= 32 && c < 256) {
        // Characters are inserted at the caret, not written over, and a text that already has
        // length characters refuses more with a beep.
        if (int(t.size()) < edit_.length)
            t.insert(edit_.caret++, 1, char(c));
        else
            beep();
    }
}

// Handles the keys that work inside the text and tells whether it knew the key. Moving the caret
// drops the selection but keeps the text: with "abc" selected and the caret at 3, left gives caret
// 2. The caret stays between 0 and the text's size.
bool gui_recorder::edit_default_key(int vk) {
    std::string& t = *edit_.text;
    bool was_selected = edit_.selected;
    edit_.selected = false;
    switch (vk) {
    case VK_LEFT:
        if (edit_.caret > 0) --edit_.caret;
        return true;
    case VK_RIGHT:
        if (edit_.caret < t.size()) ++edit_.caret;
        return true;
    case VK_END:
        edit_.caret = t.size();
        return true;
    case VK_DELETE:
        if (was_selected) {
            t.clear();
            edit_.caret = 0;
        } else if (edit_.caret < t.size()) {
            t.erase(edit_.caret, 1);
        }
        return true;
    default:
        // An unknown key leaves the selection as it was.
        edit_.selected = was_selected;
        return false;
    }
}

// Waits until a key ends the entry and returns that key, with tab, line feed and return all given
// as 0. Typing does not pass through here as a rule: during key_get the posted input changes text
// through edit_.text. The text must therefore outlive the loop.
int gui_recorder::edit_loop(scr_object* object, std::string& text, int length, int options) {
    edit_state outer = edit_;  // a nested edit (a dialogue run by a command key) keeps ours
    // The caret starts at the end, and the text starts selected unless it is empty or option 0x10
    // is set.
    edit_ = {object, &text, text.size(), !(options & 0x10) && !text.empty(), length};
    int key;
    for (;;) {
        // Set on every pass, because a wait that ran inside this one leaves input_mode at 0 and
        // typed characters would then miss the control.
        input_mode = EDIT_MODE;
        key = key_get();
        if (key == KEY_INTERRUPTED) continue;  // another wait ran meanwhile: keep editing
        if (key == 9 || key == 10 || key == 13) key = 0;
        if (key <= 0) break;
        type_into_edit(key);  // typed ahead before the control took the focus
    }
    input_mode = 0;
    key_state = 0;
    edit_ = outer;
    char buf[80];
    std::snprintf(buf, sizeof buf, "edit kind=%d row=%d col=%d key=%d '", object->kind, object->row_c,
                  object->col_c, key);
    calls.push_back(buf + text + "'");
    return key;
}

// Turns the ending key into the field's return value. Key 0 returns what gui_edit_result gives.
// For another key the end rule decides: either the key is returned and buffer is not filled, or
// the text is taken and the key kept aside for end_key.
int gui_recorder::edit_result(scr_object* object, bool one_row, const std::string& start, std::string& text, int key,
                              char* buffer, int length, int options) {
    // Cleared first, so that end_key cannot report the key of an earlier entry.
    end_.clear();
    if (key != 0) {
        int rule = gui_edit_end_rule(key, object->window ? object->window->flags : 0);
        // text is the caller's string, so putting the start back here also decides what edit_field
        // records as shown.
        if (rule == EDIT_END_RESTORE && one_row) text = start;
        if (rule != EDIT_END_TEXT) return key;
    }
    // A field of several rows has no starting text to compare with.
    const std::string none;
    const std::string& from = one_row ? start : none;
    int n = gui_edit_result(from.data(), from.size(), text.data(), text.size(), length, options, key, buffer);
    if (key == 0) return n;
    // A result of 0 leaves the return value free to carry the key itself; otherwise the key has to
    // go through end_.
    if (n == 0) return key;
    end_.by_key(key);
    return n;
}

int gui_recorder::end_key(int* fkey) { return end_.get(fkey); }

int gui_recorder::edit_field(scr_object* object, char* buffer, int length, int options) {
    // The entry starts from the text the field shows.
    std::string start = gui_entry_text(object, objects[object].text), text = start;
    input_window_for waiting(object->window);
    int key = edit_loop(object, text, length, options);
    int r = edit_result(object, object->height_c <= 1, start, text, key, buffer, length, options);
    // Stored whatever the result, since a restored entry already has its starting text back in
    // text.
    objects[object].text = text;
    return r;
}

int gui_recorder::edit_cell(scr_object* object, int row, char* buffer, int length, int options) {
    // The entry starts from the text the cell shows.
    auto shown = cells.find({object, row});
    std::string start = shown == cells.end() ? std::string() : gui_entry_text(object, shown->second), text = start;
    int key = edit_loop(object, text, length, options);
    int r = edit_result(object, true, start, text, key, buffer, length, options);
    // The cell takes the new text only for a positive result; otherwise it keeps the text it had.
    if (r > 0) cells[{object, row}] = text;
    return r;
}

int gui_recorder::check_input(scr_object* object) {
    input_window_for waiting(object->window);
    // As the terminal window's control does, every key ends the wait: a character (the blank
    // that ticks, a hot letter) goes to the caller, which sets the control's state itself.
    int key;
    do {
        // The extra mode bits keep this apart from EDIT_MODE, so delivery queues characters
        // instead of typing them into an edit.
        input_mode = IM_BUTTONS | IM_EDIT | IM_CHARS | IM_MOUSE_POS | IM_CONTROL;
        key = key_get();
    } while (key == KEY_INTERRUPTED);
    if (key == 9 || key == 10 || key == 13) key = 0;
    input_mode = 0;
    key_state = 0;
    return key;
}

// Copies at most length characters and adds a zero, so buffer needs length + 1 bytes and length
// must not be negative. sobj_get_text passes one less than its buffer size: a size of 10 gives up
// to 9 characters.
static void copy_out(const std::string& text, char* buffer, int length) {
    size_t n = text.size() < size_t(length) ? text.size() : size_t(length);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

int gui_recorder::sobj_get_text(scr_object* object, char* buffer, int length) {
    auto it = objects.find(object);
    std::string text = it == objects.end() ? "" : it->second.text;
    copy_out(text, buffer, length - 1);
    return int(std::strlen(buffer));
}

void gui_recorder::sobj_set_sort_mark(scr_object*, int value) { calls.push_back("sort_mark " + std::to_string(value)); }

void gui_recorder::caret(scr_window*, int op, int row, int col) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "caret %d %d %d", op, row, col);
    calls.push_back(buf);
}

int gui_recorder::win_initial_view(scr_window*) {
    calls.push_back("initial_view");
    return 0;
}

// The pointer is into view_name and holds only until that string is changed.
const char* gui_recorder::win_view_name(scr_window*) { return view_name.c_str(); }

void gui_recorder::set_frame_text(frame_text_kind kind, const char* text) {
    static const char* const names[] = {"menu_title", "app_title", "frame_text", "pane1", "pane2"};
    // kind indexes both tables, so their order has to follow the values of frame_text_kind, and a
    // new kind needs an entry in each.
    std::string* fields[] = {&menu_title, &app_title_text, &frame_text_line, &pane1_text, &pane2_text};
    *fields[kind] = text;
    calls.push_back(std::string(names[kind]) + " '" + text + "'");
}

void gui_recorder::set_prog_title(const char* text, int marker) {
    prog_title = text;
    calls.push_back("prog_title '" + prog_title + "' " + std::to_string(marker));
}

void gui_recorder::open_doc(const char* path, int flag) { calls.push_back(std::string("open_doc '") + path + "' " + std::to_string(flag)); }

void gui_recorder::busy(int kind) {
    busy_kind = kind;
    calls.push_back("busy " + std::to_string(kind));
}

void gui_recorder::frame_mode(int full) { calls.push_back("frame_mode " + std::to_string(full)); }
void gui_recorder::show_toolbar(int show) { calls.push_back("toolbar " + std::to_string(show)); }
void gui_recorder::show_statusbar(int show) { calls.push_back("statusbar " + std::to_string(show)); }

int gui_recorder::choose_colour(int colour) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "choose_colour 0x%x", unsigned(colour));
    calls.push_back(buf);
    // No dialogue runs; the answer is whatever colour_answer was set to beforehand.
    return colour_answer;
}

int gui_recorder::metric(int what) {
    static const int values[] = {0, 8, 20, 1280, 1024, 1200, 900};
    // Numbers 1 to 6 pick from the table, so 3 gives 1280; any other number gives 0.
    return what >= 1 && what <= 6 ? values[what] : 0;
}
