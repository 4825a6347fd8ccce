// The key loop of the pick windows.
#include "spooler/tvxspooler/pick_list.h"

#include "screen/input.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "spooler/printers.h"

// Turns keys into cursor moves on the current clist until the user chooses or leaves. The list
// must be set up by the caller beforehand; the loop itself keeps just the typed text and the time
// of the last key. list_moved serves the separate slist lists and leaves the loop to its caller.
int pick_list_run(scr_window* w, const pick_list& p) {
    std::string typed;
    auto last_key = std::chrono::steady_clock::now();
    // The extra lines must also fit the first entry, before any key is pressed.
    if (p.moved) p.moved(w, clist_current());
    for (;;) {
        int key = win_get_key(w, 0);
        auto now = std::chrono::steady_clock::now();
        if (now - last_key > p.typeahead_pause) typed.clear();
        last_key = now;
        switch (key) {
        case KEY_HOME: return -1;
        case KEY_PAGEDOWN:
            if (p.toggles) return -1;
            clist_page_next(0);
            break;
        case KEY_ENTER:
        case KEY_END:
        case KEY_TEXT_DBLCLICK:
            if (!p.toggles) return clist_current();
            // An empty list has no current index to toggle.
            if (clist_current() >= 0 && p.toggle) {
                p.toggle(clist_current());
                clist_redraw();
                if (clist_current() < clist_count() - 1) clist_next();
            }
            break;
        case KEY_DOWN: clist_next(); break;
        case KEY_UP: clist_prev(); break;
        case KEY_RIGHT: clist_right(); break;
        case KEY_LEFT: clist_left(); break;
        case KEY_PAGEUP: clist_page_prev(0); break;
        case KEY_MOUSE_POS: clist_mouse(); break;
        default:
            if (p.names && key > ' ' && key < 0x7f) {
                // With a limit of 15, the sixteenth letter starts a new text.
                if (typed.size() >= p.typeahead_limit) typed.clear();
                typed += char(key);
                int at = typeahead_find(*p.names, typed);
                // Without a match the cursor stays, but the typed text is kept.
                if (at >= 0) clist_goto(at);
            }
            break;
        }
        if (p.moved) p.moved(w, clist_current());
    }
}

bool list_moved(int key) {
    switch (key) {
    case KEY_DOWN: slist_next(); return true;
    case KEY_UP: slist_prev(); return true;
    case KEY_PAGEDOWN: slist_page_down(); return true;
    case KEY_PAGEUP: slist_page_up(); return true;
    default: return false;
    }
}
