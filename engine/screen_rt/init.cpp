#include "engine/screen_rt/init.h"

#include "engine/screen_rt.h"
#include "engine/screen_rt/screen_rt_int.h"

void screen_rt_init() {
    screen_run.call_chain_text = call_chain_text;
}
