// The OK button that ends a displayed screen.
#include "foundation/catalogue.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "screen/scrctl.h"
#include "screen/state.h"

#include <cstring>
#include <initializer_list>

int win_wait_ok(scr_window* window) {
    if (batch_mode || interrupt_state != 0) return -1;
    if (!window) window = scr_input_window ? scr_input_window : scr_default;
    if (!window) return -1;
    if (window->width_c < 4) {
        msg_box(app_title, msg_text(26));
        return 0;
    }
    const char* label = SCR_NOMINAL_COLS > 20 ? msg_text(3) : "<OK>";
    for (uint32_t id : {0x7F000001u, 0x7F000002u}) {
        scr_object* b = sobj_find(window, SK_BUTTON, id, -1, -1);
        if (b && !(b->flags & SO_DISABLED)) sobj_modify(b, 0, SO_DISABLED, -1, -1, 0, 0, nullptr);
    }
    int width = int(std::strlen(label));
    if (width < 8) width = 8;
    int edge = window->width_c < SCR_NOMINAL_COLS ? window->width_c : SCR_NOMINAL_COLS;
    scr_object* button =
        sobj_create_i(SK_BUTTON, window, OK_BUTTON_ID, SO_CURRENT | SO_CENTRE | SO_UPPER, 1, width, window->height_c - 1, edge - width - 1);
    if (!button) return -1;
    sobj_set_text(button, label, 1);
    win_refresh(window);
    help_pending = nullptr;
    help_shown = nullptr;
    int key;
    do {
        key = win_get_key(window, 0);
    } while (key != 0 && key != -1 && key != -2 && key != -4 && key != -5 && key != -26);
    sobj_delete(button);
    if (key == -1 || key == -2) return -1;
    return key == -5 ? -5 : 0;
}
