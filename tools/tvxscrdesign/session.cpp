// The paint session: the command loop over the canvas and the save question at its end.
#include "tools/tvxscrdesign/session.h"

#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/workfiles.h"

namespace painter {

namespace {

// Takes one object through painting, from loading its text to saving or discarding it.
// paint_object loads the object and hands control to paint_session, which runs commands until one
// ends the session and then has save_question decide what happens to changed text. A cancelled
// question leads back to the commands, and the other answers travel back to paint_object as the
// session's result. The sort key does not travel with that result: ask_sort leaves it in
// ed.sort_key, which paint_object reads after the session.
void show_choice_error(const char* a, const char* b) {
    char text[300];
    std::snprintf(text, sizeof text, "%s %s %s %s %s", msg_text(19008), a, msg_text(19009), b, msg_text(19010));
    painter_status(text);
}

// One character read at (row, col) of the window, prefilled: the character (0 when empty), or -1
// for a cancel key.
int read_answer(scr_window* w, int row, int col, const char* prefill) {
    // The buffer starts zeroed and takes at most one character, so it stays terminated; an empty
    // prefill leaves it empty.
    char buf[4] = {};
    std::strncpy(buf, prefill, 1);
    int key = win_input(w, 0, row, col, buf, 1);
    if (key == KEY_HOME || key == KEY_EXITALL || key == KEY_INTERRUPTED) return -1;
    // A blank counts as no answer, which callers turn into their default. The unsigned cast keeps
    // characters above 127 from coming out negative and passing for a cancel.
    return static_cast<unsigned char>(buf[0] == ' ' ? 0 : buf[0]);
}

void renumber_back() {
    obj_node* o = current_object();
    if (!o || pm.cur_obj + 1 >= int(pm.objects.size())) return;
    int delta = ed.next_obj_line - pm.objects[size_t(pm.cur_obj) + 1].line;
    if (delta) shift_following(delta);
}

// The sort question: 2 or 3, or 0 when it was cancelled.
int ask_sort(scr_window* w) {
    obj_node* o = current_object();
    bool menu = o && o->kind == OBJ_MENU;
    for (;;) {
        win_clear_area_i(w, 2, 0, 1, 80, 0);
        win_print(w, 0, 2, 2, msg_text(menu ? 19192 : 19194));
        win_print(w, 0, 2, 50, msg_text(19193));
        int kind;
        for (;;) {
            kind = read_answer(w, 2, 48, "");
            if (kind < 0) return 0;
            if (kind == 0) kind = menu ? 'O' : 'A';
            kind = std::toupper(kind);
            if (kind == 'D' || kind == 'A' || kind == 'O') break;
            show_choice_error("D", "A");
        }
        ed.sort_key = keyword_lookup(kind == 'D' ? "display" : kind == 'A' ? "accept" : "option");
        for (;;) {
            int by = read_answer(w, 2, 74, "");
            // Cancelling the second question leaves just the inner loop, so the statement kind is
            // asked again and ed.sort_key is set anew.
            if (by < 0) break;
            if (by == 0) by = 'C';
            by = std::toupper(by);
            if (by == 'C') return 3;
            if (by == 'R') return 2;
            show_choice_error("C", "R");
        }
    }
}

}  // namespace

int paint_session() {
    ed.box_pending = ed.corner_pending = ed.swap_pending = ed.moving = ed.block_step = 0;
    ed.cursor_row = ed.cursor_col = 0;
    ed.help_changed = true;
    ed.lines_shifted = 0;
    if (pm.cur_obj >= 0 && pm.cur_obj + 1 < int(pm.objects.size()))
        ed.next_obj_line = pm.objects[size_t(pm.cur_obj) + 1].line;
    // Cleared before the first command, so the test after a command sees changes made in this
    // session alone.
    text_changed = 0;
    ed.undo_ready = 0;
    ed.lang_view = 0;
    ed.refresh_status = true;
    redraw_canvas(0);
    show_status_line();
    for (;;) {
        int result = paint_command();
        if (!text_changed) {
            renumber_back();
            return 0;
        }
        if (result == 1) return 1;
        int answer = save_question();
        if (answer >= 0) return answer;
    }
}

int save_question() {
    scr_window* w = win_create(nullptr, 0, 4, 80, 19, 0);
    for (;;) {
        // With -2 the sorter orders nothing in the detail section. Setting it on each pass drops
        // the key of a sort choice that was cancelled.
        ed.sort_key = -2;
        win_print(w, 0, 1, 2, msg_text(19190));
        char line[200];
        std::snprintf(line, sizeof line, "%s%56s", msg_text(19191), "");
        win_print(w, 0, 2, 2, line);
        int answer = -1;
        for (;;) {
            int a = read_answer(w, 1, 28, "Y");
            if (a < 0) break;  // back to painting
            if (a == 0 || a == 'Y' || a == 'y') {
                answer = 1;
                break;
            }
            if (a == 'N' || a == 'n') {
                renumber_back();
                answer = 0;
                break;
            }
            if (a == 'S' || a == 's') {
                answer = ask_sort(w);
                // ask_sort's 0 means cancelled, but here 0 would mean discard, so it becomes -2
                // and the loop asks again.
                if (answer == 0) answer = -2;  // the question again
                break;
            }
            show_choice_error("Y, N", "S");
        }
        if (answer == -2) continue;
        win_delete(w);
        return answer;
    }
}

int paint_object(int index) {
    if (!begin_object_text(session.work, index)) return -1;
    ld.reporting = ed.display_only ? 0 : 1;
    int loaded = load_object_code();
    ld.reporting = 0;
    if (!loaded) {
        discard_object_text();
        restore_field_checkpoint();
        return 0;
    }
    // An object read for display only leaves its items in the background layer.
    int result = ed.display_only ? 0 : paint_session();
    // Results 1 to 3 write the text back; 0 falls through to the discard below.
    if (result >= 1 && result <= 3) {
        scr_window* w = win_create(nullptr, 0, 4, 30, 10, 25);
        win_print(w, 0, 1, 1, msg_text(19236));
        if (update_object_text(result, ed.sort_key)) session.changed = true;
        win_delete(w);
        return 1;
    }
    discard_object_text();
    restore_field_checkpoint();
    return 1;
}

}  // namespace painter
