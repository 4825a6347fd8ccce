// Declarations of run-time services whose real headers land with their own work; each has a
// least body in a *_pending.cpp file until then.
#pragma once

// Message catalogue: the text of a message number.
const char* msg_text(int number);

// Install root and network root, each ending in '/'.
const char* install_root_dir();
const char* network_root_dir();

// Alarm of the main frame's timer 0: the callback an expiring alarm calls with 0, and the
// one-shot alarm in seconds (returns the whole seconds that were left of the previous one).
using alarm_callback = int (*)(int);
alarm_callback alarm_handler(alarm_callback callback);
int alarm_seconds(int seconds);

// Signal deliverable flag, cleared while a child command runs.
void sig_clear_ready();
void sig_set_ready();
int sig_ready();

// Called after a child program has run.
void after_child_hook();

// Keyboard macros of the shell.
extern int macro_capturing;  // a macro is being recorded
extern int macro_count;      // macros defined
int macro_play_key(int vk);
void macro_capture_key(int code);
