// Least body until the real one lands: the pop-up window with its button bar is built with
// the pop-up boxes; until then the back end's system box shows the message.
#include "screen/gui.h"
#include "screen/popup.h"

int msg_box(const char* title, const char* text) {
    scr_system_box(title, text);
    return 0;
}
