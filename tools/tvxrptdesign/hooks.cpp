// The report painter's program hooks: every end goes through tidy_up, which removes the work
// files left behind and frees the model's blocks.
#include "tools/tvxrptdesign/hooks.h"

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
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/messages.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/paint.h"
#include "tools/tvxrptdesign/pool.h"

using namespace rptpaint;

namespace {

void end_painter(int code) {
    end_program_once(code, [](int) {
        close_dictionaries();
        status_flush();
        scr_close();
        remove_work_files();
        str_pool_free_all();
        io_shutdown();
    });
}

}  // namespace

void install_program_hooks() { painter_hooks_install(end_painter, help_key_cmd); }
