#include "engine/screen_rt/init.h"

#include "engine/screen_rt.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/screen_rt_int.h"

void screen_rt_init() {
    screen_run.call_chain_text = call_chain_text;
    screen_run.win_input_char = win_input_char;
    screen_run.run_accepts = run_accepts;
    screen_run.set_screen_modes = set_screen_modes;
    screen_run.run_screen = run_screen;
    screen_run.re_enter = re_enter;
}
