// The mode-driven screen runner: prepares a screen's SELECT, shows its first record or page of
// rows, runs the mode loop (keys and mouse actions move the current mode and perform modes, the
// grid commands sort, filter, aggregate and export) and then the AFTER section.
#include <string>

#include "engine/builtins.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/grid_lists.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// The running screen was called for one entry only (DO ... ONCE).
int call_once = 0;

uint16_t flags_a(uint32_t proc) { return get_u16(table_at(proc) + PROC_FLAGS_A); }
uint16_t flags_b(uint32_t proc) { return get_u16(table_at(proc) + PROC_FLAGS_B); }
uint16_t flags_c(uint32_t proc) { return get_u16(table_at(proc) + PROC_FLAGS_C); }
uint32_t primary_of(uint32_t proc) { return get_be24(table_at(proc) + PROC_PRIMARY); }
bool review(uint32_t proc) { return flags_b(proc) & PROCB_REVIEW; }
int opcode_of(int r) { return r > 0 ? table_at(uint32_t(r))[OPR_OPCODE] : 0; }
bool ends_loop(int r) { return r == OP_EXIT || r == OP_BREAK; }
bool navigation(uint16_t flags) { return flags & (MF_NEXT | MF_PREV | MF_NEXT_SCR | MF_PREV_SCR); }
bool plain_entry(uint16_t flags) { return (flags & MF_ENTRY) && !(flags & MF_DUPLICATE); }

int list_length() {
    int n = 0;
    for (mode_node* m = mode_list_head(); m; m = m->next) ++n;
    return n;
}

// The node of a descriptor in the current list, or null.
mode_node* node_of(uint32_t desc) {
    for (mode_node* m = mode_list_head(); m; m = m->next)
        if (m->desc == desc && !m->custom) return m;
    return nullptr;
}

uint16_t flags_of(uint32_t desc) {
    mode_node* cur = current_mode();
    if (cur && cur->desc == desc) return cur->flags;
    if (mode_node* n = node_of(desc)) return n->flags;
    return uint16_t(get_be16(table_at(desc) + MODE_ACTION));
}

// The DETAIL chain shown (display only): its result.
int show_detail(uint32_t proc) { return display_from(proc, detail_of(proc)); }

// The scroll bar of the review area at the percent.
void scroll_bar(uint32_t proc, int percent) {
    scr_window* w = cur_window();
    if (!w) return;
    if (scr_object* o = review_object(proc, w)) gui_sobj_set_pos(o, percent);
}

// The first page of a REVIEW screen when its mode loop starts.
void first_page(uint32_t proc) {
    frame_state()->review_row = -1;
    uint16_t a = flags_a(proc), b = flags_b(proc);
    bool same = a & PROCA_PRIMARY_SAME, start_current = a & PROCA_START_ON_CURRENT;
    if (b & (PROCB_REVIEW_FROM_START | PROCB_BOTTOM_TO_TOP | PROCB_REVIEW_FROM_END)) {
        // From the SELECT's start, or its end: the pager knows which.
        grid_reposition(proc, 1);
    } else if ((b & PROCB_REVIEW_FROM_CURRENT) || start_current) {
        page_forward(proc, 1, 0);
        scroll_bar(proc, same && !start_current ? 1 : 50);
    } else {
        page_forward(proc, 1, 0);
        scroll_bar(proc, same ? 1 : 50);
    }
}

// Redraws after the current row moved: a page from it (REVIEW), else the DETAIL chain.
void redisplay(uint32_t proc) {
    if (review(proc)) {
        page_forward(proc, 1, 0);
    } else {
        show_detail(proc);
    }
}

// One step of the current row (forward or back), the DETAIL chain shown after it (on a REVIEW
// or DATA-GRID screen into the row reached, which is then marked); a display the program cuts
// short steps back. 1 when a row was reached.
int step_row(uint32_t proc, bool forward) {
    int reached = forward ? review_next_row(proc) : review_prev_row(proc);
    if (reached && show_detail(proc) != 0) {
        if (forward ? review_prev_row(proc) : review_next_row(proc)) show_detail(proc);
    }
    // The step took the mark off; the row current now (the old one when none was reached) gets it.
    if (review(proc)) mark_current_row(proc);
    return reached;
}

// The SELECT restarted forwards (backwards) and the first (last) page or record shown.
void go_to_edge(uint32_t proc, bool end) {
    select_ctx* s = screen_sel();
    if (review(proc) && s) {
        if (end) {
            restart_select(s, 0, 1, 0);
            frame_state()->review_row = -1;
            page_backward(proc, 0, 0);
            scroll_bar(proc, 100);
            status_at_end();
        } else {
            grid_reposition(proc, 1);
            status_at_start();
        }
        return;
    }
    if (mode_by_flags(end ? MF_PREV : MF_NEXT, 0) == 0)
        perform_mode(proc, current_mode()->desc, 0, 0, 0);
}

bool may_sort_filter(bool aggregates) {
    if (!(permission_bits & PERM_NO_SORT_FILTER)) return true;
    msg_printf("%s", aggregates ? "Sorry, you do not have Column Sort/Filter/Aggregate privilege"
                                : "Sorry, you do not have Column Sort/Filter privilege - see Administrator");
    status_flush();
    return false;
}

// Sort marks on the grid's columns: the sort state of every ACCEPT in the review rows.
void mark_sort_columns(uint32_t proc) {
    scr_window* w = cur_window();
    if (!w) return;
    bool upside = flags_b(proc) & PROCB_BOTTOM_TO_TOP;
    for (uint32_t op = detail_of(proc); op; op = get_be24(table_at(op) + OPR_NEXT)) {
        if (table_at(op)[OPR_OPCODE] != OP_ACCEPT) continue;
        acc_desc d;
        get_acc(op, &d, 0);
        if (!in_review_rows(int(d.row))) continue;
        if ((d.flags & ACCF_SUPPRESS) == ACCF_SUPPRESS) continue;
        if ((d.flags & ACCF_READ_ONLY) == ACCF_READ_ONLY && get_be24(d.rec + ACD_DEFAULT)) continue;
        int state = column_sort_state(proc, op);
        if (upside) state = -state;
        if (scr_object* col = sobj_find_cell(w, grid_id(proc), win_rel_col(w, d.col))) sobj_set_sort_mark(col, state);
    }
}

// Clicking a review row: the current row moves to the clicked one, a row at a time.
void click_row(uint32_t proc) {
    scr_window* w = cur_window();
    review_geometry g = review_of(proc);
    if (!w || g.rows <= 0) return;
    int top = win_rel_row(w, g.first + row_origin());
    if (mouse_row < top || mouse_row >= top + g.rows * g.lines || mouse_col < 0 || mouse_col >= w->width_c) return;
    int clicked = (mouse_row - top) / g.lines;
    int steps = clicked - frame_state()->review_row;
    if (steps == 0) return;
    mode_node* remembered = current_mode();
    bool forward = steps > 0;
    if (steps < 0) steps = -steps;
    unmark_current_row(proc);
    cur_frame->flags |= SCF_PAGING;
    for (int i = 0; i < steps; ++i) {
        mode_by_flags(i + 1 < steps ? (forward ? MF_NEXT_SCR : MF_PREV_SCR) : (forward ? MF_NEXT : MF_PREV), 1);
        if (!(forward ? review_next_row(proc) : review_prev_row(proc))) break;
        if (show_detail(proc) != 0) {
            if (forward) review_prev_row(proc);
            else review_next_row(proc);
            break;
        }
    }
    cur_frame->flags &= ~SCF_PAGING;
    mark_current_row(proc);
    set_current_mode(remembered);
}

// Performs the chosen (current) mode from the loop: 0, or EXIT or BREAK.
int perform_chosen(uint32_t proc, bool by_navigation, uint32_t clicked_field) {
    mode_node* n = current_mode();
    if (!n) return 0;
    if (!by_navigation) {
        mark_mode(n, -1);
        refresh_window();
    }
    if (!mode_when_true(n->desc)) {
        scr_beep();
        return 0;
    }
    custom_list* list = screen_custom_list();
    if (list && run_custom_item(list, CF_VALIDATE_MODE, n->name, nullptr, 0, nullptr, 0) < 0) return 0;
    if (!navigation(n->flags))
        set_mode_enables((n->flags & (MF_ENTRY | MF_CORRECT)) && (scr_flags() & SCRF_BUTTONS) ? -1 : 1);
    if (n->custom) {
        if (list) run_custom_item(list, CF_CONFIRMED, n->name, nullptr, 0, nullptr, 0);
        select_ctx* s = screen_sel();
        if (uint32_t primary = primary_of(proc))
            if (s && sel_row_state(s) == 0 && sel_reread(const_cast<unsigned char*>(table_at(primary)), s, 0, 1) >= 0)
                redisplay(proc);
        return 0;
    }
    int r = perform_mode(proc, n->desc, 0, clicked_field, 0);
    return ends_loop(r) ? r : 0;
}

// Performs the first mode with the flags from a navigation key, then returns to the mode that
// was current; a beep when the screen has no such mode.
int navigate(uint32_t proc, uint16_t flags) {
    mode_node* remembered = current_mode();
    if (mode_by_flags(flags, 0) != 0) return 0;
    int r = perform_chosen(proc, true, 0);
    set_current_mode(remembered);
    return r;
}

// Keeps the scroll list of a database PRIMARY object in step with the SELECT.
void sync_database_object(uint32_t proc) {
    uint32_t primary = primary_of(proc);
    if (!primary) return;
    unsigned char* obj = const_cast<unsigned char*>(table_at(primary));
    obj_info* info = obj_state(obj);
    if (!info || !(info->state & 0x400000)) return;
    select_ctx* s = screen_sel();
    if (s && (info->state & OST_RESYNC)) {
        sel_scroll_sync(obj, s);
        redisplay(proc);
    }
}

// While a mode runs, the built-ins (SCREEN-MODE, the select test of a help screen) see its screen
// and mode; a screen called from it puts its own in place and the caller's back when it ends.
class mode_published {
public:
    mode_published(uint32_t proc, uint32_t desc) : saved_(screen_state) {
        screen_state.desc = table_at(proc);
        screen_state.window = cur_window();
        screen_state.mode = desc;
    }
    ~mode_published() { screen_state = saved_; }
    mode_published(const mode_published&) = delete;
    mode_published& operator=(const mode_published&) = delete;

private:
    screen_state_view saved_;
};

}  // namespace

int perform_mode(uint32_t proc, uint32_t desc, int once, uint32_t clicked_field, int from_caller) {
    uint16_t flags = flags_of(desc);
    mode_published published(proc, desc);
    bool one_off = once || (flags & MF_ONCE) || ((flags & MF_ENTRY) && call_once);
    uint32_t primary = primary_of(proc);
    int r = 0;
    switch (flags & 0x01F6) {
        case MF_NEXT_SCR: page_forward(proc, 0, 0); break;
        case MF_PREV_SCR: page_backward(proc, 0, 1); break;
        case MF_NEXT: step_row(proc, true); break;
        case MF_PREV: step_row(proc, false); break;
        case MF_ENTRY:
            if (scr_window* w = cur_window()) win_set_flags(w, 2, SW_QL_ADMIN | SW_QL_ROW);
            for (;;) {
                r = run_screen_mode(proc, flags, 0);
                if (ends_loop(r) || r == -1 || one_off) break;
            }
            if (one_off && !from_caller && (review(proc) || list_length() > 1)) mode_abandon(proc, 0, flags, 0, 0);
            break;
        case MF_FIND:
            if (review_find(proc) == 1) redisplay(proc);
            cur_frame->flags &= ~SCF_FINDING;
            break;
        default: {
            if ((flags_a(proc) & PROCA_FIND_FOR_CURRENCY) && (flags & MF_CURRENCY) && primary) {
                int found;
                while ((found = review_find(proc)) == 0) {
                }
                if (found < 0) return 0;
                redisplay(proc);
                r = run_screen_mode(proc, flags, 0);
            } else {
                r = run_screen_mode(proc, flags, clicked_field);
            }
            if ((flags_a(proc) & PROCA_STAY_IN_CORRECT) && primary && (flags & MF_CORRECT))
                while (r == 0 && step_row(proc, true)) r = run_screen_mode(proc, flags, 0);
            break;
        }
    }
    if (!ends_loop(r) && !one_off && (cur_frame->flags & SCF_GRID_REFRESH)) {
        cur_frame->flags &= ~SCF_GRID_REFRESH;
        if (screen_sel()) refresh_grid(cur_window());
    }
    return ends_loop(r) ? r : 0;
}

int run_mode_op(uint32_t proc, uint32_t mode_op, int call_flags) {
    uint32_t desc = get_be24(table_at(mode_op) + MREF_MODE);
    if (!desc || mode_available(proc, desc) != 1) return 0;
    mode_node one;
    one.desc = one.button_id = desc;
    one.flags = uint16_t(get_be16(table_at(desc) + MODE_ACTION));
    one.name = reinterpret_cast<const char*>(table_at(get_be24(table_at(desc) + MODE_NAME)));
    void* saved_list = cur_frame->mode_list;
    void* saved_cur = cur_frame->cur_mode;
    cur_frame->mode_list = cur_frame->cur_mode = &one;
    int r = perform_mode(proc, desc, (call_flags & DOF_ONCE) ? 1 : 0, 0, 1);
    cur_frame->mode_list = saved_list;
    cur_frame->cur_mode = saved_cur;
    return r;
}

namespace {

// The next key of the mode bar: a pending FIND, the start after abandoned filters, or the
// key typed with the current mode's button as the default.
int next_mode_key(scr_window* w, const mode_node* before) {
    if (cur_frame->flags & SCF_FINDING) return KEY_FIND;
    if (cur_frame->flags & SCF_FILTERS_ABANDONED) {
        cur_frame->flags &= ~SCF_FILTERS_ABANDONED;
        return KEY_GO_START;
    }
    int saved = input_active;
    input_active = 1;
    int key = win_get_key(w, before ? int(before->button_id) : 0);
    input_active = saved;
    return key;
}

// The current mode shown on the bar: one off the bar gives way to the first on it; with none
// the caret goes to the window's last row.
void show_current_mode(scr_window* w) {
    mode_node* cur = current_mode();
    if (cur && cur->bar_row == 0) {
        for (mode_node* n = mode_list_head(); n; n = n->next)
            if (n->bar_row != 0) {
                set_current_mode(n);
                break;
            }
    }
    cur = current_mode();
    if (!cur || cur->bar_row == 0) {
        if (w) gui_caret_move(w, w->height_c ? w->height_c - 1 : 0, 0);
    } else {
        mark_mode(cur, 1);
        refresh_window();
    }
}

}  // namespace

int screen_mode_loop(uint32_t proc, uint32_t mode_op, int first_time) {
    if (batch_mode && interrupt_state == 0) fatal_error("Screen mode entry in batch queue");
    scr_window* w = cur_window();
    if (first_time && review(proc) && !mode_op) first_page(proc);
    draw_mode_bar(proc, 0);
    bool moved_only = false;
    for (;;) {
        if (!moved_only) {
            set_mode_enables(0);
            if (select_ctx* s = screen_sel()) load_quick_links(s, 0, 0);
            if (flags_c(proc) & PROCC_FORM_ENTRY) {
                void* saved = cur_frame->mode_list;
                cur_frame->mode_list = nullptr;
                form_enable(proc);
                cur_frame->mode_list = saved;
            }
        }
        moved_only = false;
        mode_node* before = current_mode();
        int key = next_mode_key(w, before);
        int r = 0;
        bool perform = false, by_navigation = false;
        mode_node* remembered = nullptr;
        uint32_t clicked_field = 0;
        switch (key) {
            case KEY_HOME: return 0;
            case KEY_LEFT: case KEY_BACKTAB: case KEY_BS: mode_prev(); moved_only = true; break;
            case KEY_RIGHT: case ' ': case KEY_TAB: mode_next(); moved_only = true; break;
            case KEY_ENTER: case KEY_END: perform = true; break;
            case KEY_UP: r = navigate(proc, MF_PREV); break;
            case KEY_DOWN: r = navigate(proc, MF_NEXT); break;
            case KEY_PAGEUP: r = navigate(proc, review(proc) ? MF_PREV_SCR : MF_PREV); break;
            case KEY_PAGEDOWN: r = navigate(proc, review(proc) ? MF_NEXT_SCR : MF_NEXT); break;
            case KEY_WHEEL: {
                static const uint16_t by_direction[] = {0, MF_PREV, MF_NEXT, MF_PREV_SCR, MF_NEXT_SCR};
                if (wheel_dir >= 1 && wheel_dir <= 4) r = navigate(proc, by_direction[wheel_dir]);
                else scr_beep();
                break;
            }
            case KEY_FIND:
                if (mode_by_flags(MF_FIND, 1) == 0) {
                    perform = true;
                } else {
                    if (review_find(proc) == 1) redisplay(proc);
                    cur_frame->flags &= ~SCF_FINDING;
                }
                break;
            case KEY_GO_START: case KEY_GO_END: go_to_edge(proc, key == KEY_GO_END); break;
            case KEY_AREA_CLICK: click_row(proc); break;
            case KEY_AREA_DBLCLICK: {
                review_geometry g = review_of(proc);
                int top = w ? win_rel_row(w, g.first + row_origin()) : 0;
                bool on_current = mouse_row >= top && (mouse_row - top) / g.lines == frame_state()->review_row;
                if (on_current && before && (before->flags & (MF_CURRENCY | MF_LOCK))) perform = true;
                break;
            }
            case KEY_BUTTON: case KEY_MOUSE_POS: {
                remembered = before;
                int picked = 0;
                mode_pick(0, &picked);
                if (picked) perform = true;
                else remembered = nullptr;
                break;
            }
            case KEY_FOCUS_MOVED: {
                int picked = 0;
                mode_pick(0, &picked);
                moved_only = true;
                break;
            }
            case KEY_CORRECT_CLICK:
                if (mouse_obj_id && mode_by_flags(MF_CORRECT, 1) == 0) {
                    remembered = before;
                    clicked_field = uint32_t(mouse_obj_id);
                    perform = true;
                }
                break;
            case KEY_GRID_SORT:
                if (may_sort_filter(false)) {
                    apply_user_sort();
                    redisplay(proc);
                }
                break;
            case KEY_GRID_FILTER:
                if (may_sort_filter(false)) {
                    apply_filter_request();
                    redisplay(proc);
                }
                break;
            case KEY_HIGHLIGHT: msg_printf("Sorry, column highlights are not supported in this version"); break;
            case KEY_GRID_AGGREGATES:
                if (review(proc) && may_sort_filter(true)) {
                    grid_aggregates();
                    go_to_edge(proc, true);
                }
                break;
            case KEY_EXPORT: case KEY_GRID_REPORT: case KEY_CUSTOM_PROCESS:
                if (!is_grid(proc) || !screen_sel()) {
                    scr_beep();
                    break;
                }
                export_grid_xml(key, nullptr);
                go_to_edge(proc, false);
                break;
            case KEY_INTERRUPTED: break;
            default:
                // A function key comes out of the 16-bit key ring as a negative number.
                if ((key & 0xFFFF) >= KEY_FKEY_BASE && (key & 0xFFFF) <= 0xBFFF) {
                    int picked = 0;
                    r = mode_pick(key & 0xFFFF, &picked);
                } else if (key > ' ' && key < 256) {
                    if (mode_by_letter(key) == 1) perform = true;
                    else moved_only = true;
                } else {
                    scr_beep();
                }
                break;
        }
        if (current_mode() != before && before && before->bar_row != 0 && !mode_unselectable(before))
            mark_mode(before, 0);
        if (perform) r = perform_chosen(proc, by_navigation, clicked_field);
        if (ends_loop(r)) return r;
        if (remembered) set_current_mode(remembered);
        show_current_mode(w);
        if (!moved_only) sync_database_object(proc);
    }
}

void plan_screen_select(uint32_t proc) {
    uint32_t select = get_be24(table_at(proc) + PROC_QUERY);
    if (!select || !cur_frame || cur_frame->query) return;
    // A sort the grid asked for plans the SELECT in its order.
    if (grid_sort_columns.ids[0]) apply_user_sort();
    else cur_frame->query = plan_select(select, nullptr, 0);
}

int run_datagrid(uint32_t proc, int call_flags, uint32_t mode_op) {
    const unsigned char* p = table_at(proc);
    scr_window* w = cur_window();
    cur_frame->flags |= SCF_RUNNING;
    int once = (call_flags & DOF_ONCE) ? 1 : 0;
    int saved_once = call_once;
    call_once = once;
    if (review(proc)) clear_review_rows(proc, 0, review_of(proc).rows - 1);
    plan_screen_select(proc);
    // The sort of a view applied as the screen opened orders the SELECT planned before it.
    if (grid_sort_columns.ids[0] && screen_sel()) apply_user_sort();
    if (screen_sel()) {
        if (screen_custom_list()) apply_custom_filters();
        if (grid_filter_list.used) apply_filter_request();
    }
    if (is_grid(proc) && (cur_frame->flags & SCF_HAS_FIND)) mark_sort_columns(proc);
    if (!review(proc) && !(flags_c(proc) & PROCC_NO_OK_CANCEL) && w && w->height > 3) {
        bool own = !cur_frame->previous || cur_frame->previous->window != w;
        scr_object* ok = own ? nullptr : sobj_find(w, SK_BUTTON, 0x7f000001, -1, -1);
        if (own || (ok && !(ok->flags & SO_DISABLED))) scr_flags() |= SCRF_BUTTONS;
    }
    mode_node* cur = current_mode();
    bool taken_over = call_flags & DOF_SAME;
    bool loop = list_length() > 1 && !taken_over;
    if ((flags_a(proc) & PROCA_START_ON_CURRENT) && screen_sel()) {
        bool single = mode_op || !loop;
        uint16_t single_flags = mode_op ? uint16_t(get_be16(table_at(get_be24(table_at(mode_op) + MREF_MODE)) + MODE_ACTION))
                                        : cur ? cur->flags : 0;
        if (!single || (single_flags & (MF_CURRENCY | MF_LOCK))) reseek_select(screen_sel(), 0, 1, 0);
    }
    int result = 0;
    if (mode_op) result = run_mode_op(proc, mode_op, call_flags);
    bool first = true;
    if (!result && !mode_op && !review(proc) && (loop || (cur && !plain_entry(cur->flags)))) {
        bool present = true;
        if (select_ctx* s = screen_sel()) present = sel_row_state(s) == 0 || review_first_row(proc);
        if (present) show_detail(proc);
        if (select_ctx* s = screen_sel()) load_quick_links(s, 1, 0);
    }
    for (;;) {
        if (!result) {
            if (loop) {
                result = screen_mode_loop(proc, mode_op, first);
            } else if ((cur = current_mode())) {
                result = perform_mode(proc, cur->desc, once || !plain_entry(cur->flags), 0, taken_over);
            }
        }
        int16_t row = frame_state()->review_row;
        cur_frame->flags &= ~SCF_RUNNING;
        frame_state()->review_row = -1;
        if (result == OP_EXIT) break;
        escape_flag = 0;
        last_escape = 0;
        uint32_t after = get_be24(p + PROC_AFTER);
        int a = after ? run_accepts(proc, after, MF_ENTRY) : 0;
        if (a > 0 && opcode_of(a) == OP_BACK_TO_DETAIL) {
            cur_frame->flags |= SCF_RUNNING;
            frame_state()->review_row = row;
            if (interrupt_state < 0) scr_clear_alarm();
            result = 0;
            first = false;
            mode_op = 0;
            continue;
        }
        if (a > 0) result = opcode_of(a);
        break;
    }
    call_once = saved_once;
    return result;
}
