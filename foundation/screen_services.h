// What the run-time foundation asks of the screen library above it: messages, the pending
// status message, the pump that keeps windows painting during a wait, the program's window in
// front after a child, the screen around a child that uses the terminal, batch mode and the
// collation of texts. screen_init installs the screen library's operations; until then each
// one ends the program with an internal error.
#pragma once

#include <functional>

struct screen_services {
    int (*msg_show)(const char* text);              // a message box, or the status line
    int (*status_flush)();                          // settles the pending status message
    void (*idle)();                                 // one pump round during a long wait
    void (*post)(std::function<void()> event);      // runs the event at the next pump (any thread)
    void (*to_front)(int attached);                 // the program (0) or the waited child (1) in front
    void (*suspend)();                              // before a child program that uses the terminal
    void (*resume)(int redraw);                     // after it
    int (*batch)();                                 // nonzero in batch mode
    int (*collating)();                             // nonzero while the collation switch is not off
    int (*collate_cmp)(const char* left, const char* right, int left_length, int right_length);
};

// The operations in force.
extern screen_services screen_calls;
void screen_services_install(const screen_services& services);

// Formats the message (into 2048 bytes; longer texts are cut) and shows it through msg_show.
int fnd_msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
