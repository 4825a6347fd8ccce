// The key loop of the report manager's pick windows (printers, recipients): a multi-column list
// of names with type-ahead on printable keys.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct scr_window;

struct pick_list {
    const std::vector<std::string>* names = nullptr;  // the names the typed text is matched against
    size_t typeahead_limit = 15;                      // a longer typed text starts again
    std::chrono::milliseconds typeahead_pause{1000};  // a pause longer than this starts again
    // Enter toggles the name (and moves to the next) instead of choosing it; Page Down ends.
    bool toggles = false;
    void (*toggle)(int index) = nullptr;
    // Called after every move with the current index (extra lines of the window).
    void (*moved)(scr_window* window, int index) = nullptr;
};

// Runs the loop over the list the caller set up (clist_init on the window): the chosen index,
// or -1 when the user left (with toggles: -1 always).
int pick_list_run(scr_window* window, const pick_list& p);

// The line and page keys of a scrolling list (the list state of the caller): true when the key
// was one of them and the list moved.
bool list_moved(int key);
