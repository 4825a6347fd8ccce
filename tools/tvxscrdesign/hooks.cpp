// The screen painter's program hooks: every end goes through tidy_up, which frees the model and
// removes the work copy (after a save it has already been copied over the source).
#include "tools/tvxscrdesign/hooks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/messages.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/pager.h"
#include "tools/tvxscrdesign/reader.h"
#include "tools/tvxscrdesign/workfiles.h"

using namespace painter;

namespace {

void end_painter(int code) {
    end_program_once(code, [](int) {
        free_model();
        close_source_file();
        close_dictionaries();
        status_flush();
        scr_close();
        remove_work_files();
        // The work copy holds changes not yet in the source only when a save failed or the
        // painter was stopped before it; then it stays, named, for the developer.
        if (!session.work.empty()) {
            if (session.changed) std::fprintf(stderr, "%s '%s'\n", msg_text(19139), session.work.c_str());
            else unlink(session.work.c_str());
        }
        io_shutdown();
    });
}

}  // namespace

void install_program_hooks() { painter_hooks_install(end_painter, help_key_cmd); }
