// The table utility's options, screen, object lookup, create/reset and delete.
#include "utilities/tvxtable/table.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/desc.h"
#include "files/dict.h"
#include "files/io.h"
#include "files/rec_desc.h"
#include "files/sql_build.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/error_text.h"
#include "foundation/iserrno.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "utilities/common/dict_object.h"

namespace {

scr_window* window = nullptr;
bool screen_open = false;
std::string program_name = "tvxtable";

constexpr int LABEL_FLAGS = 0x20010;

void box(const std::string& text) { msg_printf("%s", text.c_str()); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void usage() {
    char text[300];
    std::snprintf(text, sizeof text, "%s: %s [-o %s] [-d %s]", msg_text(18009), program_name.c_str(), msg_text(18010),
                  msg_text(18033));
    box(text);
    tidy_up(-1);
}

void open_table_screen() {
    scr_open();
    screen_open = true;
    window = win_create(nullptr, 2048, 23, 80, 0, 0);
    if (window) {
        win_set_title(window, msg_text(18000));
        win_clear(window);
    }
}

void show_frame(const table_settings& s) {
    win_print(window, 0, 0, 0, login_name);
    std::time_t now = std::time(nullptr);
    char date[64] = "";
    if (ctime_r(&now, date)) date[std::strcspn(date, "\n")] = 0;
    win_print(window, SO_RIGHT, 0, 56, date);
    win_box_i(window, 0, 1, 0, 1, 80);
    open_dictionaries(s.dict.empty() ? nullptr : s.dict.c_str(), 0);
    win_box_i(window, 0, 19, 1, 4, 79);
    win_print(window, LABEL_FLAGS, 20, 2, msg_text(18001));
    win_print(window, 0, 20, 22, dict_path(0));
    const char* server = std::getenv("TVXSERVER");
    char cwd[260] = "";
    if (server && *server) {
        win_print(window, LABEL_FLAGS, 21, 2, msg_text(18002));
        win_print(window, 0, 21, 22, server);
    } else {
        win_print(window, LABEL_FLAGS, 21, 2, msg_text(18031));
        if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
        win_print(window, 0, 21, 22, cwd);
    }
}

int count_keys(const unsigned char* image) {
    int n = 0;
    for (uint32_t k = get_be24(image + OBJ_KEYS); k; k = get_be24(image + k + KEY_NEXT)) ++n;
    return n;
}

// Looks the object up and shows what the dictionary says of it and of its file.
bool look_up(const std::string& name, table_object& o) {
    unsigned char rec[DICT_OBJECT_LEN];
    std::memset(rec, ' ', sizeof rec);
    std::memcpy(rec + DO_NAME, name.data(), std::min<size_t>(name.size(), 30));
    if (dict_object_read(-1, rec, 1) < 0) {
        box(msg_text(18011));
        return false;
    }
    o.name = name;
    o.doc = text_field(rec + DO_DOC, 40);
    o.file = object_path(rec, true);
    o.type = static_cast<char>(rec[DO_TYPE]);
    o.recsize = static_cast<int16_t>(get_be16(rec + DO_RECSIZE));
    o.security = static_cast<int16_t>(get_be16(rec + DO_SEC));
    o.image = build_rec_desc(name.c_str());
    if (!o.image) {
        box(msg_text(18012));
        box(msg_text(18032));
        return false;
    }
    o.key_count = count_keys(o.image);
    if (o.type == 'I' || o.type == 'M') {
        o.keys = make_keydesc(o.image);
        if (!o.keys) {
            box(msg_text(18013));
            return false;
        }
    }
    win_print(window, 0, 6, 9, msg_text(18014));
    win_print(window, 0, 6, 22, o.doc.c_str());
    win_print(window, 0, 7, 9, msg_text(18015));
    win_print(window, 0, 7, 22, o.file.c_str());
    if (o.type == 'I' || o.type == 'D') {
        o.table = sql_table_name(o.file.c_str());
        win_printf(window, 0, 7, 23 + static_cast<int>(o.file.size()), "(%s)", o.table.c_str());
    }
    o.found_file = false;
    std::string file = o.file;
    int h = io_dispatch(IO_OPEN, IOF_READ_ONLY, 0, file.data(), o.recsize, o.keys, o.key_count, o.image);
    if (h < 0) {
        win_print(window, 0, 10, 9, msg_text(iserrno == 2 ? 18007 : 18016));
        return true;  // the file can be created
    }
    dict_info info{};
    if (io_dispatch(IO_INFO, 0, h, &info, o.recsize, o.keys, 0, o.image) < 0) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(18017), o.file.c_str());
        box(text);
    } else if (info.nrecords < 0) {
        win_print(window, 0, 10, 9, msg_text(18019));
    } else {
        win_printf(window, 0, 10, 9, "%s = %ld", msg_text(18018), static_cast<long>(info.nrecords));
    }
    io_dispatch(IO_CLOSE, 0, h, nullptr, o.recsize, o.keys, 0, o.image);
    if (security_level < o.security) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %d %s", msg_text(18020), o.security, msg_text(18021));
        box(text);
        return false;
    }
    o.found_file = true;
    return true;
}

bool confirmed(int question) { return ask_box(msg_text(18030), 0, msg_text(question)) == 0; }

void result_box(const char* what, const table_object& o, int done_msg, int error) {
    char text[600];
    if (error) std::snprintf(text, sizeof text, "%s '%s' (%s)", what, o.file.c_str(), file_error_report(error));
    else std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(18023), o.file.c_str(), msg_text(done_msg));
    box(text);
}

void create_file(table_object& o) {
    if (!confirmed(18028)) return;
    std::string file = o.file;
    int h = io_dispatch(IO_OPEN, IOF_CREATE, 0, file.data(), o.recsize, o.keys, o.key_count, o.image);
    if (h < 0) {
        result_box(msg_text(18025), o, 0, iserrno);
        return;
    }
    io_dispatch(IO_CLOSE, 0, h, nullptr, o.recsize, o.keys, 0, o.image);
    result_box("", o, o.found_file ? 18026 : 18027, 0);
}

void delete_file(table_object& o) {
    if (!confirmed(18034)) return;
    std::string file = o.file;
    if (io_dispatch(IO_ERASE, 0, 0, file.data(), o.recsize, o.keys, o.key_count, o.image) < 0) {
        result_box(msg_text(18022), o, 0, iserrno);
        return;
    }
    result_box("", o, 18024, 0);
}

// The question about one object: false when the user leaves it.
void ask_action(table_object& o, const table_settings& s) {
    std::string question = msg_text(18005);
    if (o.found_file) question += msg_text(18006);
    question += "?";
    for (;;) {
        win_clear_area_i(window, 16, 0, 1, 80, 0);
        win_print(window, 0, 16, 0, question.c_str());
        char answer[2] = "C";
        int r = win_input(window, 0, 16, static_cast<int>(question.size()) + 2, answer, 1);
        if (r == -1 || r == -2 || r == -7) return;
        if (r < 0) {
            gui_beep();
            continue;
        }
        char a = answer[0];
        if (a == 'C' || a == 'c' || a == 0 || a == ' ') {
            create_file(o);
            close_dictionaries();
            open_dictionaries(s.dict.empty() ? nullptr : s.dict.c_str(), 0);
            return;
        }
        if (a == 'D' || a == 'd') {
            if (o.found_file) delete_file(o);
            else box(msg_text(18007));
            return;
        }
        box(msg_text(18008));
    }
}

}  // namespace

table_object::~table_object() {
    std::free(image);
    std::free(keys);
}

int table_parse(int argc, const char* const* argv, table_settings& s) {
    s = table_settings{};
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* w = argv[i];
        if (!w[1]) return -1;
        for (const char* p = w + 1; *p; ++p) {
            if ((*p != 'o' && *p != 'd') || i + 1 >= argc) return -1;
            std::string v = argv[++i];
            if (*p == 'o') {
                s.has_object = true;
                s.object = lower(v.substr(0, 30));
            } else {
                s.dict = v;
            }
        }
    }
    return i < argc ? -1 : 0;
}

void table_close_screen() {
    if (!screen_open) return;
    status_flush();
    scr_close();
    screen_open = false;
    window = nullptr;
}

void table_main(int argc, const char* const* argv) {
    if (argc > 0 && argv[0]) {
        program_name = argv[0];
        size_t cut = program_name.find_last_of('/');
        if (cut != std::string::npos) program_name.erase(0, cut + 1);
    }
    open_table_screen();
    user_identify();
    char cwd[260];
    if (getcwd(cwd, sizeof cwd)) set_cur_dir(cwd);
    srv_getcwd();
    table_settings s;
    if (table_parse(argc, argv, s) != 0) usage();
    if (!window) tidy_up(2);
    show_frame(s);
    char name[31] = "";
    for (;;) {
        win_clear_area_i(window, 2, 0, 17, 80, 0);
        win_put(window, 0, 3, 0, msg_text(18003), 15);
        if (s.has_object) {
            std::snprintf(name, sizeof name, "%s", s.object.c_str());
            win_print(window, 0, 3, 16, name);
        } else {
            int r = win_input(window, 0, 3, 16, name, 30);
            if (r == -1 || r == -2) break;
            if (r < 1) {
                gui_beep();
                continue;
            }
        }
        {
            table_object o;
            std::string lname = lower(name);
            if (look_up(lname, o)) {
                if (security_level < 8) box(msg_text(18004));
                else ask_action(o, s);
            }
        }
        if (s.has_object) break;
    }
    close_dictionaries();
    tidy_up(0);
}
