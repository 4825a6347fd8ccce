/*
 * Connects the screen run time to the tables of function pointers through which the rest of the
 * program calls it. screen_rt_init stores the handlers for screens, menus, messages, customisation
 * and help, using small lambdas where a handler's parameters differ from those of its slot.
 * Nothing is painted or run here; the lambdas look at cur_frame and the other globals only when
 * they are called.
 */
#include "engine/screen_rt/init.h"

#include "engine/debug.h"
#include "engine/prog_ctx.h"
#include "engine/screen_calls.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/menu.h"
#include "engine/screen_rt/message.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/options.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/help.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "screen/scrctl.h"
#include "records/select.h"
#include "screen/runtime.h"

void screen_rt_init() {
    // Starts from a copy of the current services, so the entries not set here keep their values
    // when the whole set is installed.
    screen_rt_services services = screen_rt_calls;
    services.grid_reposition = [](scr_window*, int start) { grid_reposition(0, start); };
    services.close_quick_links = close_quick_links;
    screen_rt_install(services);
    screen_run.parameters_text = call_chain_text;
    screen_run.ask_char = win_input_char;
    screen_run.enter_chain = run_accepts;
    screen_run.apply_modes = set_screen_modes;
    // A SCREEN with modes: its review area, its SELECT (the grid's headings say which columns
    // it selects) and prompts, a data grid's initial saved view, the runner, and the SELECT it
    // leaves.
    screen_run.grid_procedure = [](uint32_t proc, int flags, uint32_t mode_op) {
        if (get_be16(op_table_base + proc + PROC_FLAGS_B) & PROCB_REVIEW) review_area_object();
        plan_screen_select(proc);
        refresh_screen(proc);
        if (is_grid(proc) && cur_window()) win_load_initial_view(cur_window());
        int r = run_datagrid(proc, flags, mode_op);
        // cur_frame is tested anew because the grid has run in between. The slot is cleared after
        // the free so that no later reader of the frame, such as apply_user_sort, finds a dead
        // SELECT.
        if (cur_frame && cur_frame->query) {
            free_select(static_cast<select_ctx*>(cur_frame->query));
            cur_frame->query = nullptr;
        }
        return r;
    };
    screen_run.screen_procedure = run_screen;
    screen_run.enter_again = re_enter;
    screen_run.paint_screen = display_screen;
    screen_run.paint_chain = [](uint32_t proc, uint32_t chain) { display_from(proc, chain); };
    screen_run.paint_statement = [](uint32_t proc, uint32_t item, int paint) { display_item(proc, item, paint, 0); };
    screen_run.clear_op = clear_statement;
    screen_run.custom_loaded = load_screen_custom;
    screen_run.custom_released = free_custom_of;
    screen_run.custom_list_of = [](const char* name) -> void* { return find_custom_list(name); };
    screen_run.custom_trigger = [](void* list, uint32_t point, const char* name) {
        return run_custom_item(static_cast<custom_list*>(list), point, name, nullptr, 0, nullptr, 0);
    };
    // Without a customised window the size is 0 by 0 and the title null; an empty title is
    // reported as null too, so callers need to test only the pointer.
    screen_run.custom_window_of = [](void* list, int* rows, int* cols, const char** title) {
        const custom_entry* w = find_custom_window(static_cast<custom_list*>(list));
        *rows = w ? w->program_row : 0;
        *cols = w ? w->program_col : 0;
        *title = w && w->title && *w->title ? w->title : nullptr;
    };
    screen_run.menu_procedure = run_menu;
    screen_run.message = do_message;
    screen_run.message_text = format_message_items;
    screen_run.acknowledge = do_acknowledge;
    screen_run.box_op = box_statement;
    screen_run.picture = display_image;
    screen_run.help = show_help;
    screen_run.refresh_op = refresh_statement;
    screen_run.session_info = session_window;
    debug_drop_help_text = drop_pending_help;
    screen_rt_calls.grid_filter_row = grid_filter_row;
    install_sort_busy_window();
    screen_run.has_quick_links = [] {
        return cur_frame ? load_quick_links(static_cast<select_ctx*>(cur_frame->query), 0, 0) : 0;
    };
    // run_screen's end of a PROCEDURE's statements that ran to their end.
    screen_run.statements_ended = [] {
        // An abort is used up here and leaves the escape flags as they are for whoever reads them
        // next. Only a normal end clears them.
        if (abort_flag) {
            abort_flag = 0;
            return;
        }
        escape_flag = 0;
        last_escape = 0;
    };
}
