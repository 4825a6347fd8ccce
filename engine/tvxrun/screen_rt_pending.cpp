// least body until the real one lands: the screen run time as far as batch runs of procedures
// need it. A chain runs to its end; operations that wait for the user are passed over.
#include <cstdio>
#include <cstring>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "engine/screen_rt/init.h"
#include "engine/tvxrun/screen_rt_pending.h"

namespace {

int run_datagrid(uint32_t proc, int, uint32_t) { return screen_run.run_screen(proc); }

// No Quick Links table is opened before the screen run time exists: nothing to close.
void close_quick_links() {}

}  // namespace

void start_screen_run_time() {
    screen_rt_init();
    screen_run.run_datagrid = run_datagrid;
    screen_rt_services services = screen_rt_calls;
    services.close_quick_links = close_quick_links;
    screen_rt_install(services);
}
