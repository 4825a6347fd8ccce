// The message box until the pop-up boxes are built: the back end's system box shows the text.
#include "screen/gui.h"
#include "screen/popup.h"

int msg_box(const char* title, const char* text) {
    scr_system_box(title, text);
    return 0;
}
