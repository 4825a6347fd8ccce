// The undo checkpoint. Its file is made new and private at the first checkpoint and rewritten
// by each later one; an undo deletes it.
#include "tools/tvxscrdesign/undo.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/catalogue.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/workfiles.h"

namespace painter {

int save_undo() {
    // Notes where the next object starts before the change moves it; undo_change hands this line
    // back to shift_obj_lines. The last object has no follower, so nothing is noted for it.
    if (pm.cur_obj >= 0 && pm.cur_obj + 1 < int(pm.objects.size()))
        ed.undo_next_line = pm.objects[size_t(pm.cur_obj) + 1].line;
    std::string text;
    for (const std::string& l : pm.src_lines) text += l;
    int fd = -1;
    if (split.p5.empty()) {
        fd = make_temp_file("P5", &split.p5);
    } else {
        fd = ::open(split.p5.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
    }
    bool ok = fd >= 0;
    // A write may take fewer bytes than asked, so the loop continues from `done` until the whole
    // text is out.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        ok = w > 0;
        if (ok) done += size_t(w);
    }
    // The close stands first in the condition so that the descriptor is released even after a
    // failed write.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (!ok) {
        paint_msg(msg_text(19142));
        return 0;
    }
    ed.undo_ready = 1;
    return 1;
}

int undo_change() {
    ed.redraw = true;
    std::ifstream in(split.p5, std::ios::binary);
    if (split.p5.empty() || !in) {
        paint_msg(msg_text(19137));
        return 0;
    }
    shift_obj_lines(ed.undo_next_line, 0);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line + "\n");
    in.close();
    ::unlink(split.p5.c_str());
    // With the name emptied, a second undo is refused and the next save_undo creates a new file.
    split.p5.clear();
    pm.src_lines = std::move(lines);
    ld.found_item = 0;
    reload_object();
    text_changed = 1;
    ed.undo_ready = 0;
    return 1;
}

}  // namespace painter
