// Built-ins that hand a request to an outside service and report its outcome: mail, DDE
// conversations, raw SQL and database accounts, and the main window's title, panes, bars,
// images, colours and help context.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/bi_families.h"
#include "engine/screen_calls.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "files/db_admin.h"
#include "foundation/dde.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/mail.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/state.h"

namespace {

// Carries out the built-in functions for mail, DDE, database administration and the main window.
// bi_admin maps a built-in's code to one of four handlers, which is then called with the code and
// the argument count. A handler views its arguments on the shared expression stack through args,
// calls the service, and finishes with push_number or push_text, which put one result where the
// arguments stood. Arguments must therefore be read before the push. Texts are copied into strings
// first, so they do not depend on the stack slots.
constexpr int DDE_BUFFER = 511;
// Used by BI_SET_TALVEX_NAME when the given name is empty or blank.
const char default_app_title[] = "TALVEX-Ko";

// The arguments of a call: base is the stack index of the first.
struct args {
    int base;
    int count;
    // The top of the stack is the last argument: with top 7 and 3 arguments, base is 5. With no
    // arguments base is top + 1, the next free slot.
    args(int argc) : base(expr_stack.top - argc + 1), count(argc) {}

    // Does not check i against count; text and number do that before they call it.
    bool is_text(int i) const {
        uint16_t t = expr_stack.type[base + i];
        return t == 'A' || t == 'S';
    }
    // A text argument, stopping at a NUL; a number argument in its shortest form.
    std::string text(int i) const {
        // A missing argument reads as empty text, and as 0 in number, so handlers can ask for
        // optional arguments without looking at count.
        if (i >= count) return "";
        if (!is_text(i)) {
            char b[64];
            std::snprintf(b, sizeof b, "%.15g", expr_stack.value[base + i].number);
            return b;
        }
        const char* p = expr_stack.value[base + i].text;
        // The slot's size bounds the search, so the text needs no terminating NUL, and a null
        // pointer counts as empty.
        size_t n = p ? strnlen(p, expr_stack.size[base + i]) : 0;
        return std::string(p ? p : "", n);
    }
    double number(int i) const {
        if (i >= count) return 0;
        // Text is converted by its leading digits: "12abc" gives 12, and text that starts with no
        // number gives 0.
        if (is_text(i)) return std::atof(text(i).c_str());
        return expr_stack.value[base + i].number;
    }
};

// The arguments go; a number stands in their place.
void push_number(const args& a, double v) {
    // Matters for calls without arguments, where base lies one above the old top and may be past
    // the end of the stack. The check stands before the first write to the slot.
    if (a.base >= EXPR_STACK_SIZE) ops_stack_overflow();
    // Drops the arguments and keeps one slot, so a call with 3 arguments lowers the top by 2.
    expr_stack.top = a.base;
    expr_stack.value[a.base].number = v;
    expr_stack.size[a.base] = 0x4000;
    expr_stack.type[a.base] = 'N';
}

// Pushes a copy of the bytes from tmp_alloc, so the caller's buffer may go away afterwards. A NUL
// is added behind the text but not counted in the slot's size; type is 'A' or 'S', the two that
// is_text accepts.
void push_text(const args& a, const char* bytes, size_t length, char type) {
    char* p = tmp_alloc(length + 1);
    std::memcpy(p, bytes, length);
    p[length] = '\0';
    if (a.base >= EXPR_STACK_SIZE) ops_stack_overflow();
    expr_stack.top = a.base;
    expr_stack.value[a.base].text = p;
    expr_stack.size[a.base] = static_cast<uint16_t>(length);
    expr_stack.type[a.base] = static_cast<uint16_t>(type);
}

// At most limit characters, trailing blanks cut (the window services' local copy).
std::string window_text(const std::string& s, size_t limit) {
    // The cut comes before the trimming, because it can expose new trailing blanks: "ab   cd" with
    // limit 4 is cut to "ab" and two blanks, then becomes "ab".
    std::string t = s.size() > limit ? s.substr(0, limit) : s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Copies into a fixed field and always terminates it, cutting what does not fit: a field of 8
// bytes keeps 7 characters. The size must be at least 1, or size - 1 would wrap around.
void keep(char* field, size_t size, const std::string& s) {
    size_t n = std::min(s.size(), size - 1);
    std::memcpy(field, s.data(), n);
    field[n] = '\0';
}

// Overwrites the bytes of a password argument once it has been used.
void wipe(std::string& s) {
    // Writing through a volatile pointer keeps the compiler from dropping the stores as useless
    // just before the string is cleared.
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// The services report success as 0, while the built-ins answer 1 for success and 0 for any
// failure.
int one_or_zero(int status) { return status == 0 ? 1 : 0; }

// --- mail -------------------------------------------------------------------------------

void bi_mail(int code, int argc) {
    args a(argc);
    switch (code) {
    case BI_MAIL_START: {
        std::string s = a.text(0);
        push_number(a, one_or_zero(mail_new(s.c_str(), int(s.size()))));
        return;
    }
    case BI_MAIL_ADD_LINE: {
        std::string s = a.text(0);
        push_number(a, one_or_zero(mail_add(s.c_str(), int(s.size()))));
        return;
    }
    case BI_MAIL_ATTACH: {
        std::string path = a.text(0), name = a.text(1);
        int r = mail_attach(path.c_str(), int(path.size()), name.c_str(), int(name.size()),
                            int(a.number(2)), int(a.number(3)), int(a.number(4)));
        push_number(a, one_or_zero(r));
        return;
    }
    case BI_MAIL_CANCEL:
        mail_free();
        push_number(a, 1);
        return;
    case BI_MAIL_SEND: {
        std::string to = a.text(0);
        push_number(a, one_or_zero(mapi_send_mail(to.c_str(), int(to.size()), int(a.number(1)),
                                                  int(a.number(2)))));
        return;
    }
    case BI_MAIL_LOGIN: {
        std::string profile = a.text(0), password = a.text(1);
        int r = mapi_logon(profile.c_str(), int(profile.size()), password.c_str(), int(password.size()));
        // Wiped as soon as the logon has returned, whatever its result, and before the result is
        // pushed.
        wipe(password);
        push_number(a, one_or_zero(r));
        return;
    }
    case BI_MAIL_LOGOFF:
        // Unlike the other mail calls, this hands on the service's result unconverted.
        push_number(a, mapi_logoff());
        return;
    case BI_MAIL_READ:
        push_number(a, one_or_zero(mapi_read_mail()));
        return;
    case BI_MAIL_READ_LINE: {
        const char* t = mail_read_text();
        // The text must not be null, since its length is measured here.
        push_text(a, t, std::strlen(t), 'A');
        return;
    }
    case BI_MAIL_AT_END:
        push_number(a, mail_at_end() ? 1 : 0);
        return;
    }
}

// --- DDE --------------------------------------------------------------------------------

void bi_dde(int code, int argc) {
    args a(argc);
    // Set anew on every call, so that the DDE service works at the level of the program now
    // running.
    dde_set_level(cur_prog);
    switch (code) {
    case BI_DDE_INITIATE: {
        std::string service = a.text(0), topic = a.text(1);
        int n = dde_initiate(service.c_str(), int(service.size()), topic.c_str(), int(topic.size()));
        if (batch_mode) fatal_error("DDE-INIT() in batched program");
        push_number(a, n);
        return;
    }
    case BI_DDE_REQUEST: {
        std::string item = a.text(1);
        // One zeroed byte beyond the length given to dde_request, so that a reply filling all 511
        // bytes still ends in a NUL.
        char buffer[DDE_BUFFER + 1] = {};
        // The pushed length includes the closing NUL: a reply "OK" has size 3. A failed request
        // gives a text of size 1 that holds only the NUL.
        if (dde_request(int(a.number(0)), item.c_str(), int(item.size()), buffer, DDE_BUFFER))
            push_text(a, buffer, std::strlen(buffer) + 1, 'S');
        else
            push_text(a, "", 1, 'S');
        return;
    }
    case BI_DDE_POKE: {
        std::string item = a.text(1), data = a.text(2);
        // The data ends at its first NUL, because args::text stops there.
        push_number(a, dde_poke(int(a.number(0)), item.c_str(), int(item.size()), data.c_str(),
                                int(data.size())));
        return;
    }
    case BI_DDE_EXECUTE: {
        std::string command = a.text(1);
        push_number(a, dde_execute(int(a.number(0)), command.c_str(), int(command.size())));
        return;
    }
    case BI_DDE_TERMINATE:
        dde_terminate(int(a.number(0)));
        push_number(a, 1);
        return;
    case BI_DDE_ERROR_STATUS:
        push_number(a, dde_last_error());
        return;
    }
}

// --- database ---------------------------------------------------------------------------

void bi_database(int code, int argc) {
    args a(argc);
    // Both are read for every code; where a call has only one argument, second is empty.
    std::string first = a.text(0), second = a.text(1);
    int r = 0;
    switch (code) {
    case BI_DATA_BASE_COMMAND:  // db_command
        r = sql_exec_text(first.c_str(), int(first.size()));
        break;
    case BI_CREATE_DB_SCHEMA:
    case BI_CREATE_DB_USER:
        // The account password is the installation's own; the argument is never sent or kept.
        r = db_create_user(first.c_str(), int(first.size()), code == BI_CREATE_DB_USER);
        break;
    case BI_GRANT_DB_SCHEMA:
    case BI_REVOKE_DB_SCHEMA:
        r = db_grant_role(first.c_str(), int(first.size()), second.c_str(), int(second.size()),
                          code == BI_GRANT_DB_SCHEMA);
        break;
    case BI_CHANGE_DB_SCHEMA_PASSWORD:
    case BI_CHANGE_DB_USER_PASSWORD:
        r = db_set_password(first.c_str(), int(first.size()), code == BI_CHANGE_DB_USER_PASSWORD);
        break;
    }
    // Grant and revoke pass second on to db_grant_role, and the raw command does not use it. For
    // the create and password codes it is the password argument, so its copy is overwritten.
    if (code != BI_DATA_BASE_COMMAND && code != BI_GRANT_DB_SCHEMA && code != BI_REVOKE_DB_SCHEMA) wipe(second);
    // The service's status is pushed as it came, without the one_or_zero conversion of the mail
    // calls.
    push_number(a, r);
}

// --- main window ------------------------------------------------------------------------

void bi_window(int code, int argc) {
    args a(argc);
    switch (code) {
    case BI_SET_TALVEX_NAME: {
        std::string t = window_text(a.text(0), 99);
        keep(app_title, sizeof app_title, t.empty() ? default_app_title : t);
        push_number(a, 1);
        return;
    }
    case BI_SET_DATA_AREA_NAME: {
        std::string t = window_text(a.text(0), 199);
        // The screen title changes even when no program is running; only the copy in the program's
        // own record needs cur_prog.
        scr_set_prog_title(t.c_str(), is_beta_release());
        if (cur_prog) keep(cur_prog->data_area, sizeof cur_prog->data_area, t);
        push_number(a, 0);
        return;
    }
    case BI_SET_MODULE_CODE:
    case BI_SET_FUNCTION_CODE: {
        std::string t = window_text(a.text(0), 99);
        // Without a running program the code is dropped, and the call still answers 0.
        if (cur_prog) {
            if (code == BI_SET_MODULE_CODE)
                keep(cur_prog->module_code, sizeof cur_prog->module_code, t);
            else
                keep(cur_prog->function_code, sizeof cur_prog->function_code, t);
        }
        push_number(a, 0);
        return;
    }
    case BI_SET_HELP_CONTEXT: {
        std::string file = window_text(a.text(0), 99);
        double n = a.number(1);
        // File and number are stored together on the current level, or not at all when there is no
        // program or level.
        if (cur_prog && current_level) {
            keep(current_level->help_file, sizeof current_level->help_file, file);
            // Rounds to the nearest whole number, halves away from zero: 2.5 is stored as 3.
            current_level->help_number = static_cast<int32_t>(std::lround(n));
        }
        push_number(a, 0);
        return;
    }
    case BI_SET_BACKGROUND:  // a picture or a web address behind the windows
    case BI_SET_FOREGROUND_IMAGE: {
        std::string path = window_text(a.text(0), 259);
        scr_open_doc(path.c_str(), code == BI_SET_FOREGROUND_IMAGE ? 1 : 0);
        push_number(a, 0);
        return;
    }
    case BI_SET_WINDOW_TITLE:
        // The title argument is accepted and ignored.
        push_number(a, 0);
        return;
    case BI_ENABLE_SYSTEM_MENU:  // the full frame or the bare window
    case BI_ENABLE_TOOL_BAR:
    case BI_ENABLE_STATUS_BAR: {
        // The argument is rounded before the test: 0.4 switches off, while 0.6 and -1 switch on.
        int on = std::lround(a.number(0)) != 0 ? 1 : 0;
        if (code == BI_ENABLE_SYSTEM_MENU) scr_frame_mode(on);
        else if (code == BI_ENABLE_TOOL_BAR) scr_show_toolbar(on);
        else scr_show_statusbar(on);
        push_number(a, 1);
        return;
    }
    case BI_COLOR_PICKER:  // with no window nobody chooses, and the start colour stands
        // The start colour is the first argument, or 0 when it is missing.
        push_number(a, a.number(0));
        return;
    case BI_GET_SYSTEM_METRICS:  // no window has a size
        push_number(a, 0);
        return;
    case BI_REFRESH_QUICK_LINKS:  // the check of the current row
        push_number(a, screen_run.has_quick_links());
        return;
    case BI_GET_CLIP_BOARD:
        // Answers one blank, not an empty text.
        push_text(a, " ", 1, 'A');
        return;
    default:  // open, create, put and close the clip board
        push_number(a, 0);
        return;
    }
}

}  // namespace

// Returns the handler for a code, or null when the code belongs to none of the four groups. A new
// code needs a case here and in its handler: bi_mail and bi_dde push nothing for a code they do
// not know, which would leave the arguments on the stack, while bi_window answers 0 by default.
bi_fn bi_admin(int code) {
    switch (code) {
    case BI_MAIL_ADD_LINE: case BI_MAIL_CANCEL: case BI_MAIL_SEND: case BI_MAIL_START: case BI_MAIL_LOGIN:
    case BI_MAIL_LOGOFF: case BI_MAIL_READ: case BI_MAIL_READ_LINE: case BI_MAIL_AT_END:
    case BI_MAIL_ATTACH:
        return bi_mail;
    case BI_DDE_INITIATE: case BI_DDE_REQUEST: case BI_DDE_POKE: case BI_DDE_EXECUTE: case BI_DDE_TERMINATE:
    case BI_DDE_ERROR_STATUS:
        return bi_dde;
    case BI_DATA_BASE_COMMAND: case BI_CREATE_DB_SCHEMA: case BI_CREATE_DB_USER: case BI_GRANT_DB_SCHEMA:
    case BI_REVOKE_DB_SCHEMA: case BI_CHANGE_DB_SCHEMA_PASSWORD: case BI_CHANGE_DB_USER_PASSWORD:
        return bi_database;
    case BI_OPEN_CLIP_BOARD: case BI_CREATE_CLIP_BOARD: case BI_GET_CLIP_BOARD: case BI_PUT_CLIP_BOARD:
    case BI_CLOSE_CLIP_BOARD: case BI_SET_WINDOW_TITLE: case BI_SET_DATA_AREA_NAME:
    case BI_SET_FUNCTION_CODE: case BI_SET_MODULE_CODE:
    case BI_SET_BACKGROUND: case BI_SET_HELP_CONTEXT: case BI_ENABLE_SYSTEM_MENU: case BI_ENABLE_TOOL_BAR:
    case BI_SET_FOREGROUND_IMAGE: case BI_SET_TALVEX_NAME: case BI_COLOR_PICKER: case BI_GET_SYSTEM_METRICS:
    case BI_ENABLE_STATUS_BAR:
    case BI_REFRESH_QUICK_LINKS:
        return bi_window;
    default:
        return nullptr;
    }
}
