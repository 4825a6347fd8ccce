// Running a procedure: frame, window, parameters and the runner of its kind.
#include "engine/procedure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "engine/dec_form.h"
#include "engine/exit.h"
#include "engine/libraries.h"
#include "engine/operands.h"
#include "engine/plain_field.h"
#include "engine/prog_ctx.h"
#include "engine/screen_calls.h"
#include "format/bigendian.h"
#include "engine/server.h"
#include "engine/start.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "engine/interp.h"
#include "screen/msg.h"
#include "screen/screen.h"

char opt_params_file[260] = "";

namespace {

const unsigned char* at(uint32_t off) { return op_table_base + off; }

}  // namespace

void init_locals(const unsigned char* ops, uint32_t proc, unsigned char* locals, uint32_t bytes) {
    std::memset(locals, 0, bytes);
    for (uint32_t q = get_be24(ops + proc + PROC_LOCALS); q; q = get_be24(ops + q + FD_NEXT)) {
        const unsigned char* f = ops + q;
        // A local field that no statement uses was given no storage (local storage starts at 2).
        if (!get_be24(f + FD_STORAGE)) continue;
        // Texts blank, zoned digits '0', every other form (a float's zero too) zero bytes.
        int fill = f[FD_TYPE] == 'A' ? ' ' : f[FD_TYPE] == 'Z' ? '0' : 0;
        std::memset(locals + get_be24(f + FD_STORAGE), fill, size_t(fd_occurs(f)) * get_u16(f + FD_ELEMENT));
    }
}

void store_argument(const unsigned char* f, unsigned char* dest, const char* arg) {
    uint16_t size = fd_size_word(f);
    uint16_t type = f[FD_TYPE];
    if (fld_is_number(size)) {
        double v = 0;
        if (type == 'D') {
            int d = date_from_text(arg);
            v = d < 0 ? 0 : d;
        } else if (type == 'T') {
            int t = time_parse(arg);
            v = t < 0 ? 0 : t;
        } else {
            uint16_t sw;
            if (parse_number(arg, &v, &sw) != 0) v = 0;
        }
        expr_push_double(&v, FLD_STACK_NUMBER);
    } else {
        expr_push_value(arg, static_cast<uint16_t>(std::strlen(arg)), 'A');
    }
    expr_pop(dest, size, type);
}

namespace {

// Whether two fields store their values the same way (size word, type letter, occurrences),
// so that a parameter or result can be copied as it is stored.
bool same_form(const unsigned char* a, const unsigned char* b) {
    return fd_size_word(a) == fd_size_word(b) && a[FD_TYPE] == b[FD_TYPE] && fd_occurs(a) == fd_occurs(b);
}

// The two sides of a parameter or result copy: the called procedure (the current level, its
// frame) and the caller (its level when it is another program's, its frame). Each value is read
// on one side and stored on the other.
struct call_sides {
    prog_ctx* caller_ctx;  // null: the caller runs in the same table
    prog_ctx* callee = current_level;
    proc_frame* caller_frame;
    proc_frame* callee_frame;
    call_sides(prog_ctx* caller, proc_frame* from, proc_frame* to)
        : caller_ctx(caller), caller_frame(from), callee_frame(to) {}
    const unsigned char* callee_ops() const { return callee->ops; }
    const unsigned char* caller_ops() const { return caller_ctx ? caller_ctx->ops : callee->ops; }
    void to_caller() const {
        if (caller_ctx) set_level(caller_ctx);
        cur_frame = caller_frame;
    }
    void to_callee() const {
        if (caller_ctx) set_level(callee);
        cur_frame = callee_frame;
    }
};

// Local storage of frames that ended, kept for the next call that needs as much.
constexpr int SPARE_COUNT = 8;
unsigned char* spare[SPARE_COUNT];
uint32_t spare_size[SPARE_COUNT];
int spares = 0;

}  // namespace

unsigned char* take_local_storage(uint32_t bytes) {
    for (int i = spares - 1; i >= 0; --i) {
        if (spare_size[i] != bytes) continue;
        unsigned char* p = spare[i];
        --spares;
        spare[i] = spare[spares];
        spare_size[i] = spare_size[spares];
        return p;
    }
    unsigned char* p = static_cast<unsigned char*>(std::malloc(bytes));
    if (!p) fatal_error("Could not allocate local field storage");
    return p;
}

void free_proc_frame(proc_frame* frame) {
    if (frame->locals && frame->locals_size && spares < SPARE_COUNT) {
        spare[spares] = frame->locals;
        spare_size[spares++] = frame->locals_size;
    } else {
        std::free(frame->locals);
    }
    frame->locals = nullptr;
    frame->locals_size = 0;
}

void load_params(uint32_t proc, proc_frame* frame, uint32_t args_in, prog_ctx* caller_ctx) {
    const unsigned char* p = at(proc);
    size_t bytes = size_t(get_u16(p + PROC_LOCAL_SIZE)) + 8;
    // The initial local storage is the same on every call: the decoded table keeps a copy.
    const unsigned char* image = dec_local_image(proc);
    frame->locals = take_local_storage(uint32_t(bytes));
    frame->locals_size = uint32_t(bytes);
    if (image) std::memcpy(frame->locals, image, bytes);
    else init_locals(op_table_base, proc, frame->locals, uint32_t(bytes));
    if (!caller_ctx && !frame->previous) {
        int next = 1;
        for (uint32_t n = get_be24(p + PROC_PARAMS); n; n = get_be24(at(n) + PARAM_NEXT)) {
            const unsigned char* f = at(get_be24(at(n) + PARAM_FIELD));
            int occurs = fd_occurs(f);
            for (int i = 0; i < occurs; ++i) {
                if (!cur_prog || next > cur_prog->argc) {
                    free_proc_frame(frame);
                    fatal_error("Insufficient number of parameters passed to program");
                }
                store_argument(f, frame->locals + get_be24(f + FD_STORAGE) + i * get_u16(f + FD_ELEMENT),
                               cur_prog->argv[next++]);
            }
        }
        return;
    }
    // A called procedure: each argument is read with the caller's table and frame current and
    // stored into the parameter in the new frame's local storage.
    call_sides sides(caller_ctx, frame->previous, cur_frame);
    const unsigned char* cb = sides.callee_ops();
    const unsigned char* rb = sides.caller_ops();
    uint32_t n = get_be24(p + PROC_PARAMS), a = args_in;
    for (; n && a; n = get_be24(cb + n + PARAM_NEXT), a = get_be24(rb + a)) {
        const unsigned char* f = cb + get_be24(cb + n + PARAM_FIELD);
        uint32_t chain = get_be24(rb + a + ARGN_CHAIN);
        const unsigned char* s = rb + chain;
        int occurs = fd_occurs(f);
        int element = get_u16(f + FD_ELEMENT);
        unsigned char* dest = frame->locals + get_be24(f + FD_STORAGE);
        bool plain = chain && s[OPR_OPCODE] == OP_PUSH_FIELD && get_be24(s + OPR_NEXT) == 0 && get_be24(s + OPR_C) == 0;
        sides.to_caller();
        if (plain) {
            uint32_t sfld = get_be24(s + OPR_B);
            const unsigned char* sf = rb + sfld;
            const unsigned char* obj = get_be24(s + OPR_A) ? rb + get_be24(s + OPR_A) : nullptr;
            if (same_form(sf, f)) {
                unsigned char* src = obj ? field_addr(nullptr, sfld, 0, obj) : plain_field_addr(sf);
                curr_sub = 0;
                std::memcpy(dest, src, size_t(occurs) * element);
                sides.to_callee();
                continue;
            }
            if (occurs >= 2) {
                if (fd_occurs(sf) != occurs) {
                    sides.to_callee();
                    fatal_error("Internal error 2 in load_params");
                }
                // An array of another storage form: element by element through the stack.
                for (int i = 0; i < occurs; ++i) {
                    sides.to_caller();
                    unsigned char* src = field_addr_sub(nullptr, sfld, obj, 0, i + 1);
                    expr_stack.top = -1;
                    expr_push(src, fd_size_word(sf), sf[FD_TYPE]);
                    sides.to_callee();
                    expr_pop(dest + size_t(i) * element, fd_size_word(f), f[FD_TYPE]);
                }
                curr_sub = 0;
                sides.to_callee();
                continue;
            }
        } else if (occurs >= 2) {
            sides.to_callee();
            fatal_error("Internal error 1 in load_params");
        }
        expr_stack.top = -1;
        uint16_t size = fd_size_word(f);
        double v;
        if (fld_is_number(size) && dec_number(chain, &v)) {
            // A numeric value chain computed from the decoded table: the store of the pop.
            sides.to_callee();
            double_to_fld(&v, size, dest);
            continue;
        }
        run_ops(chain);
        sides.to_callee();
        expr_pop(dest, size, f[FD_TYPE]);
    }
}

void return_params(uint32_t proc, proc_frame* frame, uint32_t args_out, prog_ctx* caller_ctx) {
    const unsigned char* p = at(proc);
    if (caller_ctx || frame->previous) {
        // Each result is read in the called procedure's table and frame and stored in the
        // caller's.
        proc_frame* saved = cur_frame;
        call_sides sides(caller_ctx, frame->previous, frame);
        const unsigned char* cb = sides.callee_ops();
        const unsigned char* rb = sides.caller_ops();
        for (uint32_t n = get_be24(p + PROC_RETURNS), r = args_out; n && r;
             n = get_be24(cb + n + PARAM_NEXT), r = get_be24(rb + r)) {
            uint32_t fld = get_be24(cb + n + PARAM_FIELD);
            const unsigned char* f = cb + fld;
            int occurs = fd_occurs(f);
            int element = get_u16(f + FD_ELEMENT);
            uint32_t dfld = get_be24(rb + r + RESN_FIELD);
            uint32_t dsub = get_be24(rb + r + RESN_SUBSCRIPT);
            const unsigned char* df = rb + dfld;
            int doccurs = fd_occurs(df);
            sides.to_callee();
            unsigned char* src = plain_field_addr(f);
            curr_sub = 0;
            // A field of the same form is copied whole, an array element by element; then the
            // joined copies of every element.
            bool same = !dsub && same_form(f, df);
            if (same || occurs >= 2) {
                if (!same && (doccurs != occurs || dsub)) {
                    cur_frame = saved;
                    fatal_error("Internal error 1 in return_params");
                }
                sides.to_caller();
                if (same) std::memcpy(plain_field_addr(df), src, size_t(occurs) * element);
                for (int i = 0; i < occurs; ++i) {
                    if (!same) {
                        sides.to_callee();
                        expr_stack.top = -1;
                        expr_push(src + size_t(i) * element, fd_size_word(f), f[FD_TYPE]);
                        sides.to_caller();
                        expr_pop(field_addr_sub(nullptr, dfld, nullptr, 0, i + 1), fd_size_word(df), df[FD_TYPE]);
                    }
                    curr_sub = i;
                    join_field(dfld, nullptr);
                }
                curr_sub = 0;
                sides.to_callee();
                continue;
            }
            if (!dsub && doccurs >= 2) {
                sides.to_callee();
                cur_frame = saved;
                fatal_error("Internal error 2 in return_params");
            }
            expr_stack.top = -1;
            expr_push(src, fd_size_word(f), f[FD_TYPE]);
            sides.to_caller();
            unsigned char* dest = field_addr(nullptr, dfld, dsub, nullptr);
            int32_t sub = curr_sub;
            expr_pop(dest, fd_size_word(df), df[FD_TYPE]);
            curr_sub = sub;
            join_field(dfld, nullptr);
            curr_sub = 0;
            sides.to_callee();
        }
        cur_frame = saved;
        return;
    }
    if (cur_prog && cur_prog->caller) {
        // The entry procedure of a called level: its values go back to the CALL as texts.
        std::vector<char*> texts;
        each_result_text(proc, frame, false, [&](const unsigned char*, int, int, const char* text) {
            char* copy = strdup(text);
            if (copy) texts.push_back(copy);
            return copy != nullptr;
        });
        char** values = static_cast<char**>(std::calloc(texts.size() + 1, sizeof(char*)));
        if (!values) for (char* t : texts) std::free(t);
        else if (!texts.empty()) std::memcpy(values, texts.data(), texts.size() * sizeof(char*));
        cur_prog->returned = values;
        return;
    }
    if (engine_as_server && engine_as_server->returned) {
        server_return_params(proc, frame);
        return;
    }
    if (!opt_params_file[0]) return;
    FILE* out = std::fopen(opt_params_file, "w");
    if (!out) return;
    each_result_text(proc, frame, false, [out](const unsigned char*, int, int, const char* text) {
        std::fprintf(out, "%s\n", text);
        return true;
    });
    std::fclose(out);
}

void run_procedure(uint32_t proc, int flags, uint32_t modes, uint32_t screen_arg, uint32_t args_in,
                   uint32_t args_out, prog_ctx* caller_ctx) {
    const unsigned char* p = at(proc);
    int kind = get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK;
    // Not defined here, the next definition, or an EXPORTed one called from a library: the
    // component library that defines it runs it.
    if (kind == 0 || (flags & DOF_NEXT) ||
        ((get_u16(p + PROC_FLAGS_C) & PROCC_EXPORT) && !(flags & DOF_LOCAL) && cur_prog && current_level != cur_prog)) {
        do_external_procedure(proc, flags, args_in, args_out);
        return;
    }
    proc_frame frame;
    frame.previous = cur_frame;
    frame.procedure = proc;
    bool borrowed = (flags & RUN_CALLERS_LOCALS) && cur_frame && cur_frame->locals &&
                    cur_frame->locals_size >= uint32_t(get_u16(p + PROC_LOCAL_SIZE)) + 8;
    flags &= ~RUN_CALLERS_LOCALS;
    if (borrowed) {
        frame.locals = cur_frame->locals;
        frame.locals_size = cur_frame->locals_size;
    } else if (get_u16(p + PROC_LOCAL_SIZE) > 0) {
        load_params(proc, &frame, args_in, caller_ctx);
    }
    frame_count_entry(frame, current_level, proc_counters(current_level, get_u16(p + PROC_NUMBER)));
    scr_window* parent = frame.previous ? frame.previous->window : nullptr;
    if (!parent) parent = scr_root;
    cur_frame = &frame;
    cur_prog->stack = &frame;
    frame.table = current_level;
    const char* proc_name = reinterpret_cast<const char*>(op_table_base + get_be24(p + PROC_NAME));
    if (current_level->custom_lists) frame.custom = screen_run.custom_list_of(proc_name);
    // The customisation's window entry: a size that replaces the screen's, and a title.
    int custom_rows = 0, custom_cols = 0;
    const char* custom_title = nullptr;
    if (frame.custom && screen_run.custom_window_of)
        screen_run.custom_window_of(frame.custom, &custom_rows, &custom_cols, &custom_title);
    bool own_window = false;
    // The window flags of the kind. A MENU's own window is a menu window, whose options are
    // offered from the menu tree or as a pop-up menu. A screen keeps the size the user gives its
    // window, a review screen has room for a scroll bar, and a data grid over a SELECT offers
    // column sorting. Without ALWAYS-SHOW a window of any kind is made hidden: it appears when
    // its first object that shows a window is shown.
    uint32_t win_flags = SW_CANCEL | SW_KEEPS_EDITS;
    bool always = get_u16(p + PROC_FLAGS_A) & PROCA_ALWAYS_SHOW;
    if (kind == PROC_KIND_MENU) {
        uint16_t a = get_u16(p + PROC_FLAGS_A);
        win_flags |= SW_MENU;
        if (a & PROCA_TREE_MENU) win_flags |= SW_TREE_MENU;
        else if (always) win_flags |= SW_KEEP_SIZE;
    } else if (kind == PROC_KIND_SCREEN) {
        uint16_t fb = get_u16(p + PROC_FLAGS_B);
        win_flags |= SW_KEEP_SIZE;
        if (fb & PROCB_REVIEW) win_flags |= SW_SCROLL_ROOM;
        if ((fb & PROCB_DATA_GRID) && get_be24(p + PROC_QUERY)) win_flags |= SW_GRID_SELECT;
    }
    win_flags |= always ? SW_POPUP : SW_HIDDEN;
    if (get_be24(p + PROC_WIN_TOP)) {
        double r1 = coord_operand(get_be24(p + PROC_WIN_TOP)), c1 = coord_operand(get_be24(p + PROC_WIN_LEFT));
        double r2 = coord_operand(get_be24(p + PROC_WIN_BOTTOM)), c2 = coord_operand(get_be24(p + PROC_WIN_RIGHT));
        int height = int(std::fabs(r2 - r1)) + 1, width = int(std::fabs(c2 - c1)) + 1;
        int top = int((r1 < r2 ? r1 : r2) - 1), left = int((c1 < c2 ? c1 : c2) - 1);
        if (get_be24(p + PROC_REL_ROW)) {
            frame.row_origin = count_operand(get_be24(p + PROC_REL_ROW)) - 1;
            frame.col_origin = count_operand(get_be24(p + PROC_REL_COL)) - 1;
            top += frame.row_origin;
            left += frame.col_origin;
        }
        if (custom_rows > 0) height = custom_rows;
        if (custom_cols > 0) width = custom_cols;
        int rows = SCR_NOMINAL_ROWS, cols = SCR_NOMINAL_COLS;
        if (top < 0 || left < 0 || height <= 0 || width <= 0) fatal_error("Invalid coordinates for window");
        if (height + top > rows || width + left > cols) fatal_error("Window falls outside screen bounds");
        if (height + top == rows) height -= 1;
        frame.window = win_create(parent, win_flags, height, width, top, left);
        own_window = true;
    } else if (frame.previous) {
        frame.window = frame.previous->window;
        frame.row_origin = frame.previous->row_origin;
        frame.col_origin = frame.previous->col_origin;
        frame.flags |= frame.previous->flags & FRAME_EXPORT;
    } else {
        int rows = custom_rows > 0 ? custom_rows : SCR_NOMINAL_ROWS - 1;
        int cols = custom_cols > 0 ? custom_cols : SCR_NOMINAL_COLS;
        frame.window = win_create(parent, win_flags | SW_SCROLL_ROOM, rows, cols, 0, 0);
        own_window = true;
    }
    if (!frame.window) {
        msg_printf("Can't define new window - aborting");
        tidy_up(-1);
    }
    // The window's name, which keys the views its user saves, comes from the table and the
    // procedure; a window made here shows the customisation's title, else its TITLE. A reused
    // window takes the flags of this kind that it still lacks.
    if (own_window || kind != PROC_KIND_PROCEDURE) win_title_from_path(frame.window, current_level->table_path, proc_name);
    if (own_window && (custom_title || get_be24(p + PROC_TITLE))) {
        const char* title = custom_title ? custom_title : str_operand(get_be24(p + PROC_TITLE), 0);
        if (win_set_title(frame.window, title ? title : "") < 0) {
            msg_printf("Can't activate new window - aborting");
            tidy_up(-1);
        }
    }
    // (Hidden and shown-always never go to a window borrowed, nor a menu's own-window marks.)
    uint32_t kind_flags = kind == PROC_KIND_MENU ? uint32_t(SW_CANCEL | SW_KEEPS_EDITS) : win_flags & ~uint32_t(SW_HIDDEN | SW_POPUP);
    if (!own_window && (frame.window->flags & kind_flags) != kind_flags)
        win_set_flags(frame.window, 0, kind_flags & ~frame.window->flags);
    prog_exit_status = 0;
    if (frame.custom) screen_run.custom_trigger(frame.custom, CUSTOM_SCREEN_LOAD, proc_name);
    screen_run.apply_modes(proc, flags, modes);
    if (!frame.mode_list || !frame.cur_mode) {
        screen_run.paint_screen(proc, 0);
        screen_run.paint_chain(proc, get_be24(p + PROC_AFTER));
    } else {
        int r = get_be24(p + PROC_BEFORE) ? screen_run.enter_chain(proc, get_be24(p + PROC_BEFORE), 2) : 0;
        if (r == 0) {
            switch (kind) {
                case PROC_KIND_SCREEN: screen_run.grid_procedure(proc, flags, screen_arg); break;
                case PROC_KIND_MENU: screen_run.menu_procedure(proc); break;
                default: screen_run.screen_procedure(proc); break;
            }
        }
    }
    if (frame.custom) screen_run.custom_trigger(frame.custom, CUSTOM_SCREEN_EXIT, proc_name);
    if (frame.step_over && frame.previous) frame.previous->step_over = 1;
    prog_exit_status = frame.exit_status;
    frame_count_leave(frame);
    cur_frame = frame.previous;
    cur_prog->stack = frame.previous;
    if (own_window || !cur_frame) {
        status_flush();
        if (own_window) win_delete(frame.window);
    }
    if (get_u16(p + PROC_LOCAL_SIZE) > 0 && get_be24(p + PROC_RETURNS)) return_params(proc, &frame, args_out, caller_ctx);
    if (borrowed) frame.locals = nullptr, frame.locals_size = 0;
    free_proc_frame(&frame);
}
