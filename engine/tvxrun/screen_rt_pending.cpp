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

void start_screen_run_time() {
    screen_rt_init();
}
