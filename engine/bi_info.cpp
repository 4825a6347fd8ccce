// Built-ins that report facts about the run rather than compute from their arguments: the
// program's arguments, the user and the machine, the release, the last error and exit status,
// the current screen and report, an object's file name and version, and fixed answers about
// what the system can do.
#include "engine/bi_call.h"
#include "engine/bi_families.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/exit.h"
#include "engine/prog_ctx.h"
#include "files/sql_build.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/error_text.h"
#include "foundation/expr_stack.h"
#include "foundation/iserrno.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/release.h"
#include "foundation/user.h"
#include "records/obj_info.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/wait.h"

screen_state_view screen_state;
int16_t escape_indicator = 0;
uint8_t waiting_indicator = 0;
bool (*bi_report_state)(const void* slot, bi_report_info* info) = nullptr;

namespace {

using namespace bi_call;

void put_s32(int at, long v) { put_number(at, static_cast<int32_t>(v)); }

void put_c_text(int at, const char* text, uint16_t type = 'A') { put_text(at, text, std::strlen(text), type); }

double arg_number(int at) { return expr_stack.value[at].number; }

// A built-in of no arguments whose result is a whole number: the routine of its value.
template <bi_whole_fn V> void whole_routine(int, int argc) { put_number(first_slot(argc), double(V())); }

// ---- the program's arguments ----

int64_t param_count() { return uint16_t(cur_prog ? cur_prog->argc : 0); }

void bi_get_param(int, int argc) {
    int at = first_slot(argc);
    double v = arg_number(at);
    if (v >= 0 && cur_prog && cur_prog->argv) {
        int32_t n = round_long(v);
        if (n <= cur_prog->argc && cur_prog->argv[n]) {
            put_c_text(at, cur_prog->argv[n]);
            return;
        }
    }
    put_text(at, "", 0);
}

// The first argument that equals the text but for case, trailing blanks in the argument and
// trailing control bytes in the text.
void bi_find_param(int, int argc) {
    int at = first_slot(argc);
    const char* text = expr_stack.value[at].text;
    size_t length = expr_stack.size[at];
    int found = 0;
    for (int i = 1; cur_prog && cur_prog->argv && i <= cur_prog->argc && !found; ++i) {
        const char* a = cur_prog->argv[i];
        if (!a) break;
        size_t k = 0;
        while (k < length && text[k] && a[k] &&
               std::toupper(static_cast<unsigned char>(text[k])) == std::toupper(static_cast<unsigned char>(a[k])))
            ++k;
        bool match = true;
        for (const char* p = a + k; *p && match; ++p) match = *p == ' ';
        for (size_t j = k; j < length && match; ++j) match = static_cast<unsigned char>(text[j]) <= ' ';
        if (match) found = i;
    }
    put_u16(at, found);
}

// ---- run state ----

int64_t batch() { return batch_mode ? 1 : 0; }
int64_t escape() { return uint16_t(escape_indicator); }
int64_t exit_status() { return prog_exit_status; }
int64_t file_status() { return int16_t(iserrno); }

void bi_error_description(int, int argc) {
    int at = first_slot(argc);
    // The text lives in a static buffer that the next report overwrites: the result is a copy.
    const char* text = file_error_report(round_long(arg_number(at)));
    put_arena_text(at, text, std::strlen(text), 'S');
}

// ---- the user ----

void bi_login_id(int, int argc) { put_c_text(first_slot(argc), login_name); }

void bi_user_group(int, int argc) {
    static char group[1];
    group[0] = group_letter;
    put_text(first_slot(argc), group, 1);
}

int64_t security() { return uint16_t(security_level); }
int64_t user_flags() { return uint16_t(permission_bits); }

// ---- the machine and the system ----

// uid, gid, have_mouse, can_dde: always 1; tty, can_do_graphics, can_ole, active_pid: always 0.
void bi_one(int, int argc) { put_u16(first_slot(argc), 1); }
void bi_zero(int, int argc) { put_u16(first_slot(argc), 0); }

void bi_pid(int, int argc) { put_u16(first_slot(argc), getpid() & 0xFFFF); }

void bi_node_name(int, int argc) {
    int at = first_slot(argc);
    char name[80] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = 0;
    size_t n = std::strlen(name);
    // An empty name is one NUL byte.
    put_arena_text(at, name, n ? n : 1);
}

void bi_operating_system(int, int argc) { put_c_text(first_slot(argc), "WINDOWS"); }
void bi_db_type(int, int argc) { put_c_text(first_slot(argc), "ORACLE"); }

// The number after "Release " in the release text, with as many decimals as it is written with.
void bi_talvex_release(int, int argc) {
    int at = first_slot(argc);
    const char* p = std::strstr(tvx_release_text, "Release ");
    if (!p) {
        put_number(at, 0);
        return;
    }
    p += 8;
    double whole = 0, fraction = 0;
    int decimals = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) whole = whole * 10 + (*p - '0');
    if (*p == '.')
        for (++p; std::isdigit(static_cast<unsigned char>(*p)) && decimals < 18; ++p, ++decimals)
            fraction = fraction * 10 + (*p - '0');
    put_number(at, whole + fraction / ten_pow(decimals));
}

void bi_currency_sign(int, int argc) {
    static char sign[1];
    sign[0] = locale_chars[0];
    put_text(first_slot(argc), sign, 1);
}

void bi_local_no(int, int argc) { put_text(first_slot(argc), "N", 1); }
void bi_local_yes(int, int argc) { put_text(first_slot(argc), "Y", 1); }

void bi_mail(int, int argc) { put_u16(first_slot(argc), mail_waiting()); }

// ---- the screen ----

void bi_max_screen_columns(int, int argc) { put_u16(first_slot(argc), scr_max_cols()); }
void bi_max_screen_lines(int, int argc) { put_u16(first_slot(argc), scr_max_rows()); }
void bi_mouse_column(int, int argc) { put_u16(first_slot(argc), mouse_col + 1); }
void bi_mouse_row(int, int argc) { put_u16(first_slot(argc), mouse_row + 1); }

// One key in the window of the current screen. Key codes of function keys are negative, so the
// result is a signed value (-1 in batch mode).
void bi_wait_for_input(int, int argc) {
    int at = first_slot(argc);
    uint8_t saved = waiting_indicator;
    waiting_indicator = 1;
    scr_window* w = screen_state.window ? screen_state.window : cur_frame ? cur_frame->window : nullptr;
    int key = -1;
    if (!batch_mode && w) {
        gui_set_input_window(w, 1);
        key = win_get_key(w, 0);
    }
    waiting_indicator = saved;
    put_s16(at, key);
}

// Seconds spent processing window messages; the result is 0 with the argument's size word.
void bi_sleep(int, int argc) {
    int at = first_slot(argc);
    int32_t seconds = round_long(arg_number(at));
    if (seconds > 0) gui_wait_seconds(seconds);
    put_number(at, 0, expr_stack.size[at]);
}

bool have_mode() { return screen_state.desc && screen_state.mode; }

void bi_mode_name(int, int argc) {
    int at = first_slot(argc);
    if (have_mode()) {
        uint32_t name = get_be24(op_table_base + screen_state.mode + MODE_NAME);
        if (name) {
            put_c_text(at, reinterpret_cast<const char*>(op_table_base + name));
            return;
        }
    }
    put_c_text(at, "show");
}

long screen_mode() { return have_mode() ? static_cast<long>(screen_state.mode) : -1; }

void bi_screen_mode(int, int argc) { put_s32(first_slot(argc), screen_mode()); }

void bi_search_mode(int, int argc) {
    put_s32(first_slot(argc), screen_state.desc && screen_state.search ? 0 : screen_mode());
}

// The screen row of the current review line. The review area is a flag of the screen's second
// flags word (the first holds the kind of the block in its low bits).
void bi_review_row(int, int argc) {
    int at = first_slot(argc);
    const unsigned char* d = screen_state.desc;
    long row = 0;
    if (d && (get_be16(d + PROC_FLAGS_B) & PROCB_REVIEW))
        row = static_cast<uint16_t>(get_be16(d + PROC_REVIEW_ROW)) + screen_state.review_line +
              screen_state.review_scroll;
    put_u16(at, row);
}

// ---- reports ----

// XML report output: TVXXMLREPORTS "false" or "no" off, "spool", "spool-only", "view" or
// "view-only" (the default) on; always on in batch mode.
bool xml_reports_on() {
    if (batch_mode) return true;
    const char* v = std::getenv("TVXXMLREPORTS");
    return !(v && (strcasecmp(v, "false") == 0 || strcasecmp(v, "no") == 0));
}

// The report an optional argument names (the current report without one): its descriptor
// offset, and its state when the report writer keeps one.
struct report_ref {
    uint32_t desc = 0;
    bool has_state = false;
    bi_report_info info;
};

report_ref report_arg(int at, int argc) {
    report_ref r;
    r.desc = argc > 0 ? round_ulong(arg_number(at)) : current_level ? current_level->cur_report : 0;
    if (!r.desc || !current_level || !current_level->reports || !op_table_base) return r;
    int number = get_be16(op_table_base + r.desc + REP_NUMBER);
    if (number >= static_cast<int>(get_be16(op_table_base + OPH_REPORT_COUNT))) return r;
    const void* slot = current_level->reports[number];
    r.has_state = slot && bi_report_state && bi_report_state(slot, &r.info);
    return r;
}

void bi_line_no(int, int argc) {
    int at = first_slot(argc);
    report_ref r = report_arg(at, argc);
    put_u16(at, r.has_state ? r.info.line : 0);
}

void bi_page_no(int, int argc) {
    int at = first_slot(argc);
    report_ref r = report_arg(at, argc);
    put_u16(at, r.has_state ? r.info.page : 0);
}

void bi_spool_file_name(int, int argc) {
    int at = first_slot(argc);
    report_ref r = report_arg(at, argc);
    const char* name = "";
    if (r.has_state) {
        if (r.info.flags & BI_REPORT_SECOND_NAME) {
            name = r.info.second_name ? r.info.second_name : "";
        } else if (r.info.spool_path) {
            name = path_last_part(r.info.spool_path);
        }
    }
    put_c_text(at, name, 'S');
}

void bi_drill_down_level(int, int argc) { put_u16(first_slot(argc), 0); }

void bi_report_is_xml(int, int argc) {
    int at = first_slot(argc);
    report_ref r = report_arg(at, argc);
    bool xml = xml_reports_on() && !(r.has_state && (r.info.flags & BI_REPORT_NOT_XML));
    put_u16(at, xml ? 1 : 0);
}

// ---- objects ----

const unsigned char* object_arg(int at) {
    return op_table_base + round_ulong(arg_number(at));
}

// The name given when the object was opened, else the descriptor's file name, else "".
const char* object_file(const unsigned char* obj) {
    if (current_level && current_level->objects) {
        const obj_info* info = obj_state(obj);
        if (!info->open_name.empty()) return info->open_name.c_str();
    }
    uint32_t file = get_be24(obj + OBJ_FILE);
    return table_text(file);
}

void bi_file_name(int, int argc) {
    int at = first_slot(argc);
    put_c_text(at, object_file(object_arg(at)), 'S');
}

void bi_file_version(int, int argc) {
    int at = first_slot(argc);
    const unsigned char* obj = object_arg(at);
    bool cleared = current_level && current_level->objects && (obj_state(obj)->state & OST_NO_VERSION);
    char* v = tmp_alloc(1);
    v[0] = cleared ? ' ' : static_cast<char>(obj[OBJ_VERSION]);
    put_text(at, v, 1);
}

void bi_db_table_name(int, int argc) {
    int at = first_slot(argc);
    const char* name = object_file(object_arg(at));
    if (!*name) {
        put_text(at, "", 0, 'S');
        return;
    }
    char* piece = tmp_alloc(260);
    expand_path_vars(name, piece, 260);
    const char* table = sql_table_name(piece);
    size_t n = std::strlen(table);
    if (n > 259) n = 259;
    std::memcpy(piece, table, n);
    put_text(at, piece, n, 'S');
}

// The built-ins of no arguments that give a whole number, by code.
struct whole_entry { int code; bi_whole_fn value; bi_fn routine; };
constexpr whole_entry wholes[] = {
    {BI_BATCH, batch, whole_routine<batch>},
    {BI_ESCAPE, escape, whole_routine<escape>},
    {BI_EXIT_STATUS, exit_status, whole_routine<exit_status>},
    {BI_FILE_STATUS, file_status, whole_routine<file_status>},
    {BI_PARAM_CNT, param_count, whole_routine<param_count>},
    {BI_SECURITY_LEVEL, security, whole_routine<security>},
    {BI_TALVEX_USER_FLAGS, user_flags, whole_routine<user_flags>},
};

}  // namespace

bi_whole_fn bi_whole(int code) {
    for (const whole_entry& w : wholes)
        if (w.code == code) return w.value;
    return nullptr;
}

bi_fn bi_info(int code) {
    for (const whole_entry& w : wholes)
        if (w.code == code) return w.routine;
    switch (code) {
        case BI_CURRENCY_SIGN: return bi_currency_sign;
        case BI_FILE_NAME: return bi_file_name;
        case BI_FILE_VERSION: return bi_file_version;
        case BI_GET_PARAM: return bi_get_param;
        case BI_GID: return bi_one;
        case BI_LINE_NO: return bi_line_no;
        case BI_LOGIN_ID: return bi_login_id;
        case BI_MAIL: return bi_mail;
        case BI_MAX_SCREEN_COLUMNS: return bi_max_screen_columns;
        case BI_MAX_SCREEN_LINES: return bi_max_screen_lines;
        case BI_MODE_NAME: return bi_mode_name;
        case BI_PAGE_NO: return bi_page_no;
        case BI_PID: return bi_pid;
        case BI_REVIEW_ROW: return bi_review_row;
        case BI_SCREEN_MODE: return bi_screen_mode;
        case BI_SEARCH: return bi_search_mode;
        case BI_SLEEP: return bi_sleep;
        case BI_SPOOL_FILE_NAME: return bi_spool_file_name;
        case BI_TTY: return bi_zero;
        case BI_UID: return bi_one;
        case BI_USER_GROUP: return bi_user_group;
        case BI_DATA_BASE_TABLE_NAME: return bi_db_table_name;
        case BI_ERROR_DESCRIPTION: return bi_error_description;
        case BI_OPERATING_SYSTEM: return bi_operating_system;
        case BI_DATA_BASE_TYPE: return bi_db_type;
        case BI_TALVEX_RELEASE: return bi_talvex_release;
        case BI_FIND_PARAM: return bi_find_param;
        case BI_NODE_NAME: return bi_node_name;
        case BI_LOCAL_NO: return bi_local_no;
        case BI_LOCAL_YES: return bi_local_yes;
        case BI_ACTIVE_PID: return bi_zero;
        case BI_CAN_DO_GRAPHICS: return bi_zero;
        case BI_MOUSE_COLUMN: return bi_mouse_column;
        case BI_MOUSE_ROW: return bi_mouse_row;
        case BI_WAIT_FOR_INPUT: return bi_wait_for_input;
        case BI_HAVE_MOUSE: return bi_one;
        case BI_CAN_DDE: return bi_one;
        case BI_DRILL_DOWN_LEVEL: return bi_drill_down_level;
        case BI_CAN_OLE: return bi_zero;
        case BI_REPORT_IS_XML: return bi_report_is_xml;
        default: return nullptr;
    }
}
