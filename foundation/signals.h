// Signal-protected sections: a signal that arrives inside one is handled when it ends.
//
// Signal handlers installed with sig_catch only note the signal (a flag and a byte on a
// self-pipe); the program's handler runs at the next safe point (sig_dispatch, called by the
// event loop at each pump and by sig_release) under the deferral rules of sig_deliver. A
// segmentation fault (and the other faults of the running instruction) is handled at once.
#pragma once

using sig_handler_fn = void (*)(int sig);

inline void sig_hold();    // enters a protected section (sections do not nest)
inline void sig_release(); // leaves it, handles a deferred signal, then any noted meanwhile
void sig_clear_ready(); // clears the deliverable flag (while a child command runs)
void sig_set_ready();   // sets it
bool sig_ready();       // the deliverable flag
bool sig_held();        // inside a protected section

// Installs the program's handler for the signal (null restores the default action).
int sig_catch(int sig, sig_handler_fn handler);

// Runs the program's handlers of the signals noted since the last call; returns how many.
int sig_dispatch();
// Set while a signal is noted and not yet dispatched: sig_dispatch has nothing to do without it.
extern volatile int sig_any_noted;

// The read end of the self-pipe (readable while signals wait for sig_dispatch), or -1.
int sig_pipe_fd();

// The deferral rule for one signal: inside a protected section with nothing deferred yet, a
// signal other than a segmentation fault is recorded and handled at sig_release; otherwise the
// section ends (sig_release) and the handler runs now.
void sig_deliver(int sig, sig_handler_fn handler);

// The state of the protected section: inside one, the deliverable flag, and the handler of the
// signal deferred to its end (kept here so that the entries below can be made in line: a
// database read enters and leaves a section on every call).
struct sig_section_state {
    bool held = false;
    bool deliverable = true;
    sig_handler_fn deferred = nullptr;
};
extern sig_section_state sig_state;
void sig_release_pending();  // sig_release when a signal waits to be handled

// Nothing is deferred outside a section (a signal is deferred only inside one, and its end
// clears it), so entering one is two adjacent stores, whether or not one is entered already.
inline void sig_hold() {
    sig_state.held = true;
    sig_state.deliverable = false;
}
inline void sig_release() {
    if (sig_state.deferred || sig_any_noted) {
        sig_release_pending();
        return;
    }
    sig_state.held = false;
    sig_state.deliverable = true;
}
