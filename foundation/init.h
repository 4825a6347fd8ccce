// Start-up of the run-time foundation, and what it asks of the screen library above it.
#pragma once

#include <functional>

// Gives the platform stand-ins below the foundation what they use of it (the run's clock,
// timer 0 and the signal pipe for the poll loop). Programs reach it through the init of the
// highest library they use; calling it again is harmless.
void foundation_init();

// What the run-time foundation asks of the screen library above it: messages, the pending
// status message, the pump that keeps windows painting during a wait, the program's window in
// front after a child, the screen around a child that uses the terminal, batch mode and the
// collation of texts. screen_init installs the screen library's operations; until then each
// one ends the program with an internal error.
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
void screen_services_install(const screen_services& services);
