// Pop-up windows for short dialogues: the message box, two-button questions, the Yes/No
// (/Cancel) confirmation box, and pop-ups that put labels together with a button bar, a
// scrolling list, a multi-column list, a pane set or a vertical menu. Each makes its window
// under the active window, runs its loop, deletes the window and returns the result.
// In batch mode the fixed boxes wait for nobody: the text goes to the batch output and to
// standard error, and the box answers as an escape does (the confirmation box without Cancel,
// which takes no escape, answers No).
#pragma once

#include <cstdint>

#include "screen/lists.h"
#include "screen/menu.h"

struct scr_window;
struct pane_set;
struct form_field;

// One label of a pop-up.
struct form_label {
    int32_t row;
    int32_t col;
    int32_t unused;
    int32_t length;     // print length; 0 or less: the text's length (stored back)
    uint32_t flags;     // text flags
    uint32_t msg;       // message number of the text (used when text is null; stored back)
    const char* text;
};

void form_draw_labels(scr_window* window, form_label* labels, int count);

// Labels and a button bar; the callback's result (an index, or -1).
int popup_menu(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               menu_item* buttons, int nbuttons, int button_width, menu_callback callback, int start);

// The message box behind msg_show (at most 511 characters, 4 lines): 0 OK, -1 escape.
int msg_box(const char* title, const char* text);
// Yes/No: 0 Yes, 1 No, -1 escape. ask_box2: Retry/Cancel: 0 Retry, 1 Cancel, -1 escape.
int ask_box(const char* title, int start, const char* question);
int ask_box2(const char* title, int start, const char* question);
// 1 Yes, 0 No, -1 Cancel or escape (escape only with Cancel; without it the box is shown
// again). at_corner puts it in the bottom right corner of the screen.
int confirm_box(const char* title, int start, const char* question, int with_cancel, int at_corner);

// Forms of entry fields with a button bar. The callback gets the button bar's result and
// returns the form's next state: 0, -1, -3 and -4 end the form; anything else shows the bar
// again. mode 1: every field is entered, then the bar; -1: one pass of field entry whose result
// is returned at once; any other mode only shows the fields before the bar.
using form_callback = int (*)(scr_window* window, form_field* fields, int nfields, int choice);
int form_run(scr_window* window, form_field* fields, int nfields, menu_item* buttons, int nbuttons, int button_width,
             form_callback callback, int mode);
int popup_form(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               form_field* fields, int nfields, menu_item* buttons, int nbuttons, int button_width,
               form_callback callback, int mode);
// The standard callback: choice 1 enters the fields again; other choices are returned.
int form_button_cb(scr_window* window, form_field* fields, int nfields, int choice);

// A scrolling list with a button bar (the list state of the caller is saved and restored).
int popup_list(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               menu_item* buttons, int nbuttons, int button_width, int first_row, int last_row, int count,
               int current, int show_mode, slist_draw_fn draw, menu_callback callback, int stop_early);
// A multi-column list with pane buttons: the arrow keys reach the callback, which moves in the list.
int popup_clist(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* buttons, int nbuttons, int button_width, int first_row, int first_col, int col_width,
                int rows, int cols, int count, int page, int show_mode, clist_draw_fn draw, menu_callback callback,
                int stop_early);
// A pane set with pane buttons; the set shows in the pop-up's window.
int popup_panes(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* buttons, int nbuttons, int button_width, pane_set* set, int current,
                menu_callback callback, int stop_early);
// A vertical menu; the callback gets (active window, chosen index) after the pop-up is gone.
int popup_vmenu(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* items, int count, int item_width, menu_callback callback, int start);
