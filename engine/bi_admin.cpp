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

constexpr int DDE_BUFFER = 511;
const char default_app_title[] = "TALVEX-Ko";

// The arguments of a call: base is the stack index of the first.
struct args {
    int base;
    int count;
    args(int argc) : base(expr_stack.top - argc + 1), count(argc) {}

    bool is_text(int i) const {
        uint16_t t = expr_stack.type[base + i];
        return t == 'A' || t == 'S';
    }
    // A text argument, stopping at a NUL; a number argument in its shortest form.
    std::string text(int i) const {
        if (i >= count) return "";
        if (!is_text(i)) {
            char b[64];
            std::snprintf(b, sizeof b, "%.15g", expr_stack.value[base + i].number);
            return b;
        }
        const char* p = expr_stack.value[base + i].text;
        size_t n = p ? strnlen(p, expr_stack.size[base + i]) : 0;
        return std::string(p ? p : "", n);
    }
    double number(int i) const {
        if (i >= count) return 0;
        if (is_text(i)) return std::atof(text(i).c_str());
        return expr_stack.value[base + i].number;
    }
};

// The arguments go; a number stands in their place.
void push_number(const args& a, double v) {
    if (a.base >= EXPR_STACK_SIZE) ops_stack_overflow();
    expr_stack.top = a.base;
    expr_stack.value[a.base].number = v;
    expr_stack.size[a.base] = 0x4000;
    expr_stack.type[a.base] = 'N';
}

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
    std::string t = s.size() > limit ? s.substr(0, limit) : s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void keep(char* field, size_t size, const std::string& s) {
    size_t n = std::min(s.size(), size - 1);
    std::memcpy(field, s.data(), n);
    field[n] = '\0';
}

// Overwrites the bytes of a password argument once it has been used.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

int one_or_zero(int status) { return status == 0 ? 1 : 0; }

// --- mail -------------------------------------------------------------------------------

void bi_mail(int code, int argc) {
    args a(argc);
    switch (code) {
    case 139: {  // mail_start
        std::string s = a.text(0);
        push_number(a, one_or_zero(mail_new(s.c_str(), int(s.size()))));
        return;
    }
    case 136: {  // mail_add_line
        std::string s = a.text(0);
        push_number(a, one_or_zero(mail_add(s.c_str(), int(s.size()))));
        return;
    }
    case 184: {  // mail_attach
        std::string path = a.text(0), name = a.text(1);
        int r = mail_attach(path.c_str(), int(path.size()), name.c_str(), int(name.size()),
                            int(a.number(2)), int(a.number(3)), int(a.number(4)));
        push_number(a, one_or_zero(r));
        return;
    }
    case 137:  // mail_cancel
        mail_free();
        push_number(a, 1);
        return;
    case 138: {  // mail_send
        std::string to = a.text(0);
        push_number(a, one_or_zero(mapi_send_mail(to.c_str(), int(to.size()), int(a.number(1)),
                                                  int(a.number(2)))));
        return;
    }
    case 151: {  // mail_login
        std::string profile = a.text(0), password = a.text(1);
        int r = mapi_logon(profile.c_str(), int(profile.size()), password.c_str(), int(password.size()));
        wipe(password);
        push_number(a, one_or_zero(r));
        return;
    }
    case 152:  // mail_logoff
        push_number(a, mapi_logoff());
        return;
    case 153:  // mail_read
        push_number(a, one_or_zero(mapi_read_mail()));
        return;
    case 154: {  // mail_read_line
        const char* t = mail_read_text();
        push_text(a, t, std::strlen(t), 'A');
        return;
    }
    case 155:  // mail_at_end
        push_number(a, mail_at_end() ? 1 : 0);
        return;
    }
}

// --- DDE --------------------------------------------------------------------------------

void bi_dde(int code, int argc) {
    args a(argc);
    dde_set_level(cur_prog);
    switch (code) {
    case 140: {  // dde_initiate
        std::string service = a.text(0), topic = a.text(1);
        int n = dde_initiate(service.c_str(), int(service.size()), topic.c_str(), int(topic.size()));
        if (batch_mode) fatal_error("DDE-INIT() in batched program");
        push_number(a, n);
        return;
    }
    case 141: {  // dde_request
        std::string item = a.text(1);
        char buffer[DDE_BUFFER + 1] = {};
        if (dde_request(int(a.number(0)), item.c_str(), int(item.size()), buffer, DDE_BUFFER))
            push_text(a, buffer, std::strlen(buffer) + 1, 'S');
        else
            push_text(a, "", 1, 'S');
        return;
    }
    case 142: {  // dde_poke
        std::string item = a.text(1), data = a.text(2);
        push_number(a, dde_poke(int(a.number(0)), item.c_str(), int(item.size()), data.c_str(),
                                int(data.size())));
        return;
    }
    case 143: {  // dde_execute
        std::string command = a.text(1);
        push_number(a, dde_execute(int(a.number(0)), command.c_str(), int(command.size())));
        return;
    }
    case 144:  // dde_terminate
        dde_terminate(int(a.number(0)));
        push_number(a, 1);
        return;
    case 156:  // dde_error_status
        push_number(a, dde_last_error());
        return;
    }
}

// --- database ---------------------------------------------------------------------------

void bi_database(int code, int argc) {
    args a(argc);
    std::string first = a.text(0), second = a.text(1);
    int r = 0;
    switch (code) {
    case 102:  // db_command
        r = sql_exec_text(first.c_str(), int(first.size()));
        break;
    case 145:  // create_db_schema
    case 146:  // create_db_user
        // The account password is the installation's own; the argument is never sent or kept.
        r = db_create_user(first.c_str(), int(first.size()), code == 146);
        break;
    case 147:  // grant_db_schema
    case 148:  // revoke_db_schema
        r = db_grant_role(first.c_str(), int(first.size()), second.c_str(), int(second.size()),
                          code == 147);
        break;
    case 149:  // change_db_schema_password
    case 150:  // change_db_user_password
        r = db_set_password(first.c_str(), int(first.size()), code == 150);
        break;
    }
    if (code != 102 && code != 147 && code != 148) wipe(second);
    push_number(a, r);
}

// --- main window ------------------------------------------------------------------------

void bi_window(int code, int argc) {
    args a(argc);
    switch (code) {
    case 190: {  // set_talvex_name
        std::string t = window_text(a.text(0), 99);
        keep(app_title, sizeof app_title, t.empty() ? default_app_title : t);
        push_number(a, 1);
        return;
    }
    case 179: {  // set_data_area_name
        std::string t = window_text(a.text(0), 199);
        scr_set_prog_title(t.c_str(), is_beta_release());
        if (cur_prog) keep(cur_prog->data_area, sizeof cur_prog->data_area, t);
        push_number(a, 0);
        return;
    }
    case 181:    // set_module_code
    case 180: {  // set_function_code
        std::string t = window_text(a.text(0), 99);
        if (cur_prog) {
            if (code == 181)
                keep(cur_prog->module_code, sizeof cur_prog->module_code, t);
            else
                keep(cur_prog->function_code, sizeof cur_prog->function_code, t);
        }
        push_number(a, 0);
        return;
    }
    case 183: {  // set_help_context
        std::string file = window_text(a.text(0), 99);
        double n = a.number(1);
        if (cur_prog && current_level) {
            keep(current_level->help_file, sizeof current_level->help_file, file);
            current_level->help_number = static_cast<int32_t>(std::lround(n));
        }
        push_number(a, 0);
        return;
    }
    case 182:  // set_background: a picture or a web address behind the windows
    case 189: {  // set_foreground_image
        std::string path = window_text(a.text(0), 259);
        scr_open_doc(path.c_str(), code == 189 ? 1 : 0);
        push_number(a, 0);
        return;
    }
    case 159:  // set_window_title
        push_number(a, 0);
        return;
    case 186:    // enable_system_menu: the full frame or the bare window
    case 187:    // enable_tool_bar
    case 198: {  // enable_status_bar
        int on = std::lround(a.number(0)) != 0 ? 1 : 0;
        if (code == 186) scr_frame_mode(on);
        else if (code == 187) scr_show_toolbar(on);
        else scr_show_statusbar(on);
        push_number(a, 1);
        return;
    }
    case 196:  // color_picker: with no window nobody chooses, and the start colour stands
        push_number(a, a.number(0));
        return;
    case 197:  // get_system_metrics: no window has a size
        push_number(a, 0);
        return;
    case 199:  // refresh_quick_links: the check of the current row
        push_number(a, screen_run.has_quick_links());
        return;
    case 125:  // get_clip_board
        push_text(a, " ", 1, 'A');
        return;
    default:  // open, create, put and close the clip board
        push_number(a, 0);
        return;
    }
}

}  // namespace

bi_fn bi_admin(int code) {
    switch (code) {
    case 136: case 137: case 138: case 139: case 151: case 152: case 153: case 154: case 155:
    case 184:
        return bi_mail;
    case 140: case 141: case 142: case 143: case 144: case 156:
        return bi_dde;
    case 102: case 145: case 146: case 147: case 148: case 149: case 150:
        return bi_database;
    case 123: case 124: case 125: case 126: case 127: case 159: case 179: case 180: case 181:
    case 182: case 183: case 186: case 187: case 189: case 190: case 196: case 197: case 198:
    case 199:
        return bi_window;
    default:
        return nullptr;
    }
}
