// The help file and the object's text, page by page.
#include "tools/tvxscrdesign/pager.h"

#include <cstdio>
#include <string>

#include "foundation/catalogue.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/model.h"

namespace painter {

// Shows the help file on the help key, and the painted object's source lines in the main window, a
// page at a time. The flag declared here makes the help key decline while a field is being chosen.
bool browsing = false;

namespace {

// The acknowledgement between pages: false when the reader stops.
bool acknowledge() { return msg_box(app_title, msg_text(26)) >= 0; }

}  // namespace

int help_key_cmd() {
    if (browsing) return -1;
    std::string path;
    if (page_help_file("tvxscrdesign.hlp", 0, 23, app_title, &path) == HELP_NO_FILE) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(19223), path.c_str(), msg_text(19224));
        paint_msg(text);
    }
    return 0;
}

void page_text() {
    scr_window* w = ed.window;
    if (!w) return;
    win_clear(w);
    // The counter is the next free row, from 1. It moves by the newlines in a line, so a page is
    // full once it reaches 22, after 21 rows.
    int counter = 1;
    bool paged = false, empty_answer = false;
    for (const std::string& l : pm.src_lines) {
        if (counter >= 22) {
            win_print(w, 0, pm.max_row + 2, 0, msg_text(19225));
            char buf[4] = {};
            int n = win_input(w, 0, pm.max_row + 1, 0, buf, 1);
            paged = true;
            // Leaving here skips the closing acknowledgement.
            if (n < 0 || buf[0] == 'q' || buf[0] == 'Q') return;
            empty_answer = buf[0] == 0 || buf[0] == ' ';
            win_clear(w);
            counter = 1;
        }
        std::string shown = l;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
        win_print(w, 0, counter - 1, 1, shown.c_str());
        for (char c : l) counter += c == '\n';
    }
    // The last page waits when no page prompt came before it, or when the last prompt was answered
    // with nothing or a blank. Another letter at that prompt ends the display without the wait.
    if (!paged || empty_answer) acknowledge();
}

}  // namespace painter
