// Field input and key waits, the input time-out and the end of an interrupt request.
#include "screen/input.h"

#include "foundation/alarm.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/locale.h"
#include "screen/gui.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdint>
#include <cstring>

int16_t refused_inputs = 0;
int input_timeout_fired = 0;

namespace {

alarm_fn displaced_handler = nullptr;  // the alarm the time-out displaced
int displaced_seconds = 0;

constexpr int LINE_MAX = 1023;  // longest one-line text and grid cell

// Step 1 of every wait: true when the input is refused (the caller returns -1).
bool refused() {
    if (!batch_mode && interrupt_state == 0) return false;
    if (interrupt_state != -1 && ++refused_inputs > 50) {
        refused_inputs = 0;
        tidy_up(-1);
    }
    gui_drain_messages();
    return true;
}

// Step 2: true when an accepted event answers the wait (its code in `code`); otherwise both
// masks are cleared.
bool event_ready(scr_window* window, int& code) {
    if (events_accepted & events_raised) {
        code = input_event_code(window);
        return true;
    }
    events_accepted = events_raised = 0;
    return false;
}

// Step 3: the pending help goes on the object (or on the status line without one).
void show_help(scr_object* object) {
    if (help_pending && status_pending == 0) {
        if (object)
            sobj_set_help(object, help_pending, 0);
        else
            gui_status_text(help_pending, 0, 1);
        help_shown = help_pending;
    } else {
        help_shown = nullptr;
    }
    help_pending = nullptr;
}

// Step 5: a status message still pending after the input is cleared unless it is to stay.
void clean_up() {
    if (status_pending != 0 && !status_keep) status_clear();
}

// Step 6: END becomes PAGEDOWN where the window does not allow cancelling.
int end_rule(scr_window* window, int key) {
    if (key == -3 && !(window && (window->flags & SW_CANCEL))) return -4;
    return key;
}

// The time-out's alarm routine.
int input_timeout_alarm(int) {
    input_timeout_fired = 1;
    alarm_handler(input_timeout_alarm);
    alarm_seconds(10);
    if (interrupt_state != 0) tidy_up(0);
    if (input_timeout_countdown < 0) interrupt_state = 1;
    gui_push_key(-21);
    return 0;
}

alarm_fn current_alarm_handler() {
    alarm_fn h = alarm_handler(nullptr);
    alarm_handler(h);
    return h;
}

// The input loop of the text inputs: repeated while a mandatory input stays empty.
template <class Edit>
int input_loop(int options, Edit edit) {
    for (;;) {
        input_timer_start();
        int r = edit();
        input_timer_stop();
        if (r != 0 || !(options & IN_MANDATORY)) return r;
        msg_printf("%s", msg_text(24));
    }
}

// One wait for the user with no help shown and the input timer running; the key after steps 5
// and 6.
template <class Wait>
int timed_wait(scr_window* window, Wait wait) {
    show_help(nullptr);
    input_timer_start();
    int key = wait();
    clean_up();
    input_timer_stop();
    return end_rule(window, key);
}

}  // namespace

int input_event_code(scr_window* window) {
    // The events in the order they are answered, after an accept and before a key.
    static constexpr struct {
        uint16_t event;
        int code;
    } codes[] = {{EV_MOUSE, -20}, {EV_BUTTON, -26}, {EV_DOWN, -8}, {EV_UP, -7},
                 {EV_LEFT, -10},  {EV_RIGHT, -9},   {EV_BACKTAB, -25}};
    uint16_t raised = events_raised & events_accepted;
    events_accepted = events_raised = 0;
    if (raised & (EV_ACCEPT | EV_ACCEPT2)) return window && (window->flags & SW_CANCEL) ? -3 : -4;
    for (const auto& c : codes)
        if (raised & c.event) return c.code;
    if (!(raised & EV_KEY)) return -1;
    int code = event_key ? event_key : -1;
    event_key = 0;
    return code;
}

int win_input_at(scr_window* window, uint32_t flags, double row, double col, char* buffer, int length, int options,
                 double lines, double width, int size_pct, int fg, int bg) {
    if (!window) window = scr_default_window("");
    if (!window) return -1;
    if (refused()) return -1;
    int code;
    if (event_ready(window, code)) return code;
    // Row and column settle against the window's cursor.
    if (row < 0)
        row = window->cursor_row;
    else
        window->cursor_row = row > 255 ? 255 : uint8_t(row);
    if (col < 0)
        col = window->cursor_col;
    else
        window->cursor_col = col > 255 ? 255 : uint8_t(col);
    if (lines <= 0) lines = 1;
    bool one_line = lines < 2;
    char local[LINE_MAX + 1];
    char* text = buffer;
    if (one_line) {
        int have = int(std::strlen(buffer));
        if (length < 1) length = width > have ? int(width) : have;
        if (length > LINE_MAX) length = LINE_MAX;
        std::memcpy(local, buffer, size_t(have < length ? have : length));
        local[have < length ? have : length] = 0;
        text = local;
    }
    help_shown = nullptr;
    if (width == 0) width = length;
    scr_object* field = sobj_create(SK_ENTRY, window, 0, flags, lines, width, row, col, size_pct, fg, bg);
    if (!field) return -1;
    if ((field->flags & flags) != flags) sobj_modify_i(field, 0, flags, -1, -1, nullptr);
    sobj_set_text(field, (options & IN_SHOWN) ? nullptr : text, 1);
    show_help(field);
    // A mandatory input takes a text shown and left unchanged: only an empty field is refused.
    int edit_options = (options & (IN_EDIT_1 | IN_NO_SELECT | IN_EDIT_20)) | ((options & IN_MANDATORY) ? IN_EDIT_1 : 0);
    int r = input_loop(options, [&] {
        int n = gui_edit_field(field, text, length, edit_options);
        if ((options & IN_READ_BACK) && n == 0) n = sobj_get_text(field, text, text == local ? length + 1 : length);
        if (n > 0 && text != buffer) {
            std::memcpy(buffer, text, size_t(n));
            buffer[n] = 0;
        }
        return n;
    });
    clean_up();
    return end_rule(window, r);
}

int win_input(scr_window* window, uint32_t flags, int row, int col, char* buffer, int length) {
    return win_input_at(window, flags, row, col, buffer, length, 0, 1, 0, 0, 0, 0);
}

int win_input_ex(scr_window* window, uint32_t flags, int row, int col, char* buffer, int length, int options,
                 int lines, int width) {
    return win_input_at(window, flags, row, col, buffer, length, options, lines, width, 0, 0, 0);
}

int sobj_input(scr_object* object, int options, int row_index, char* buffer, int length) {
    if (!object) return -1;
    if (refused()) return -1;
    int code;
    if (event_ready(object->window, code)) return code;
    show_help(object);
    if (length <= 0) length = int(std::strlen(buffer));
    if (length > LINE_MAX) length = LINE_MAX;
    char text[LINE_MAX + 1];
    int have = int(strnlen(buffer, size_t(length)));
    std::memcpy(text, buffer, size_t(have));
    text[have] = 0;
    if (!(options & IN_SHOWN)) sobj_modify_i(object, 0, 0, -1, -1, text);
    int r = input_loop(options, [&] {
        int n = gui_edit_cell(object, row_index, text, length, options & (IN_EDIT_1 | IN_NO_SELECT));
        if ((options & IN_READ_BACK) && n == 0) n = sobj_get_text(object, text, length + 1);
        if (n > 0) {
            std::memcpy(buffer, text, size_t(n));
            buffer[n] = 0;
        }
        return n;
    });
    clean_up();
    return end_rule(object->window, r);
}

int sobj_edit(scr_object* object, char* buffer, int length) {
    if (!object) return -1;
    if (refused()) return -1;
    events_accepted = events_raised = 0;
    show_help(nullptr);
    if (length <= 0) length = int(std::strlen(buffer));
    if (length > 199) length = 199;
    char text[200];
    int have = int(std::strlen(buffer));
    if (have > length) have = length;
    std::memcpy(text, buffer, size_t(have));
    text[have] = 0;
    input_timer_start();
    int r = gui_edit_field(object, text, length, 0);
    if (r > 0) {
        std::memcpy(buffer, text, size_t(r));
        buffer[r] = 0;
    }
    clean_up();
    input_timer_stop();
    return end_rule(object->window, r);
}

int win_activate(scr_window* window) {
    if (!window) window = scr_default_window("");
    if (!window) return -1;
    events_accepted = events_raised = 0;
    if (refused()) return -1;
    return timed_wait(window, [&] { return gui_activate(window); });
}

int win_get_key(scr_window* window, int id) {
    if (refused()) return -1;
    events_accepted = events_raised = 0;
    return timed_wait(window, [&] { return gui_get_key(window, id); });
}

int win_press_button(scr_window* window, uint32_t id, int kind) {
    if (refused()) return -1;
    int code;
    if (event_ready(window, code)) return code;
    scr_object* object = sobj_find_ext(window, kind ? kind : SK_RADIO, id, -1, -1, 0, 0, 0);
    if (!object) return -1;
    events_accepted = events_raised = 0;
    return timed_wait(window, [&] { return gui_check_input(object); });
}

void input_timer_start() {
    input_timeout_fired = 0;
    if (batch_mode || interrupt_state != 0) {
        input_timeout_countdown = 0;
        return;
    }
    // Minutes times 60 in 64 bits, kept in the 32-bit countdown: a setting of more than 546
    // minutes would wrap in 16 bits.
    if (input_timeout_minutes > 0 && input_timeout_countdown == 0) {
        int64_t seconds = int64_t(input_timeout_minutes) * 60;
        if (seconds > INT32_MAX) seconds = INT32_MAX;
        input_timeout_countdown = -int32_t(seconds);
    }
    if (input_timeout_countdown == 0 || current_alarm_handler() == input_timeout_alarm) return;
    displaced_handler = alarm_handler(input_timeout_alarm);
    int32_t seconds = input_timeout_countdown < 0 ? -input_timeout_countdown : input_timeout_countdown;
    displaced_seconds = alarm_seconds(seconds);
}

void input_timer_stop() {
    if (input_timeout_countdown != 0 && interrupt_state == 0) {
        alarm_handler(displaced_handler);
        alarm_seconds(displaced_seconds);
        displaced_handler = nullptr;
        displaced_seconds = 0;
    }
    input_timeout_countdown = 0;
    input_timeout_fired = 0;
    if (interrupt_state == 0) alarm_interrupts_waits = 0;
}

int scr_clear_alarm(int) {
    alarm_fn old = alarm_handler(nullptr);
    if (old == scr_clear_alarm)
        alarm_seconds(0);
    else
        alarm_handler(old);
    if (interrupt_state < 0) {
        interrupt_state = 0;
        scr_quiet = 0;
        scr_resume(1);
    }
    return 0;
}

void input_reset_state() {
    refused_inputs = 0;
    input_timeout_fired = 0;
    displaced_handler = nullptr;
    displaced_seconds = 0;
    alarm_handler(nullptr);
    alarm_seconds(0);
}
