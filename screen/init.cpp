/*
 * Runs the foundation's own start-up first, then fills one table of callbacks with the screen's
 * functions and installs it, so the layer below reaches the screen through pointers.
 */
#include "screen/init.h"

#include "foundation/init.h"
#include "screen/app.h"
#include "screen/collate.h"
#include "screen/gui.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/wait.h"

void screen_init() {
    foundation_init();
    screen_services s;
    s.msg_show = msg_show;
    s.status_flush = status_flush;
    s.idle = gui_idle;
    s.post = app_post;
    s.to_front = gui_to_front;
    // Once the screen is closed a suspend request does nothing.
    s.suspend = [] {
        if (!scr_closed()) scr_suspend();
    };
    s.resume = scr_resume;
    s.batch = [] { return batch_mode; };
    s.collating = [] { return collate_switch != 0 ? 1 : 0; };
    s.collate_cmp = str_collate_cmp;
    screen_services_install(s);
}
