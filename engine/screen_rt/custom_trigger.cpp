// Customisation triggers: the command lines of the programs a screen runs at its trigger points
// (another 4GL program, a command, a document opened by the application its type belongs to),
// the values a 4GL trigger program hands back, and the start of the screen customiser.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/modes.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/picture.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "foundation/value.h"
#include "platform/process/spawn.h"
#include "platform/process/xdg.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/scrctl.h"
#include "screen/state.h"

namespace {

// The parameter file of the 4GL trigger that runs now ("" when none).
std::string param_file;

// Extensions whose open command was looked up: the command, or nothing when none is known.
std::vector<std::pair<std::string, std::pair<bool, std::string>>> open_cache;

// Words of a command line: blanks and tabs separate; a quoted part (' or ") may hold blanks and
// loses its quotes. quoted tells which words had a quoted part.
void split_words(const char* s, std::vector<std::string>& words, std::vector<bool>& quoted) {
    while (*s) {
        while (*s == ' ' || *s == '\t') ++s;
        if (!*s) break;
        std::string w;
        bool q = false;
        while (*s && *s != ' ' && *s != '\t') {
            if (*s == '"' || *s == '\'') {
                char c = *s++;
                q = true;
                while (*s && *s != c) w += *s++;
                if (*s) ++s;
            } else {
                w += *s++;
            }
        }
        words.push_back(w);
        quoted.push_back(q);
    }
}

// Places texts into an area and their addresses into an argument list.
class arg_builder {
public:
    arg_builder(const char** args, int max, char* area, int area_size)
        : args_(args), max_(max), area_(area), size_(area_size) {}
    void add(const std::string& text) {
        if (count_ >= max_ - 1) return;  // words beyond the list are dropped
        if (used_ + text.size() + 1 > size_t(size_ - 1)) {
            overflow_ = true;
            return;
        }
        std::memcpy(area_ + used_, text.c_str(), text.size() + 1);
        args_[count_++] = area_ + used_;
        used_ += text.size() + 1;
    }
    int finish() {
        args_[count_] = nullptr;
        return overflow_ ? -1 : 0;
    }

private:
    const char** args_;
    int max_;
    char* area_;
    int size_;
    int count_ = 0;
    size_t used_ = 0;
    bool overflow_ = false;
};

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string extension_of(const char* word) {
    const char* base = path_last_part(word);
    const char* dot = std::strrchr(base, '.');
    std::string e = dot ? dot : "";
    for (auto& c : e) c = char(std::tolower((unsigned char)c));
    return e;
}

// A field's value as the program shows it, trailing blanks removed ("" without storage).
std::string field_value(uint32_t fld, uint32_t object, int subscript) {
    const unsigned char* f = table_at(fld);
    bool local = get_be16(f + FD_DICT) == DICT_LOCAL;
    if (local ? !(cur_frame && cur_frame->locals) : !get_be24(f + FD_STORAGE)) return "";
    unsigned char* addr = field_addr_sub(nullptr, fld, object ? table_at(object) : nullptr, 0, subscript);
    uint16_t size = get_be16(f + FD_SIZEWORD) & 0x7FFF;
    char text[1100];
    int n = fmt_field(text, addr, size, f[FD_TYPE]);
    if (n < 0) n = 0;
    int width = fld_is_number(size) ? 20 : int(size & 0x7FF);
    if (n > width) n = width;
    if (n > int(sizeof text) - 1) n = sizeof text - 1;
    text[n] = 0;
    return rtrim(text);
}

// Makes a fresh parameter file: an exclusive create with a name no other user can foresee.
bool make_param_file() {
    char name[300];
    if (temp_file_create(name, sizeof name, nullptr, "", 1) != 0) return false;
    param_file = name;
    return true;
}

bool same_name(const unsigned char* name, const std::string& wanted) {
    return strncasecmp(reinterpret_cast<const char*>(name), wanted.c_str(), 30) == 0;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// The XDG association of an extension as a command text: %1 for the document and %* for
// the further words.
bool xdg_open_command(const std::string& extension, std::string& command) {
    std::string type = xdg_mime_type_of("document" + extension, nullptr);
    std::string id = xdg_default_application(type, nullptr);
    std::string file = id.empty() ? "" : xdg_desktop_file(id, nullptr);
    std::vector<std::string> argv;
    if (file.empty() || !desktop_command(xdg_entry_value(file, "Exec"), file, "%1", {"%*"}, argv)) return false;
    command.clear();
    for (auto& a : argv) {
        if (!command.empty()) command += ' ';
        command += a.find_first_of(" \t") == std::string::npos ? a : "\"" + a + "\"";
    }
    return true;
}

}  // namespace

const char* custom_param_file() { return param_file.c_str(); }

void custom_triggers_reset() {
    open_cache.clear();
    if (!param_file.empty()) unlink(param_file.c_str());
    param_file.clear();
}

uint32_t custom_field_ref(const char* text, uint32_t* object, int* subscript) {
    if (object) *object = 0;
    if (subscript) *subscript = 0;
    std::string t(text, strnlen(text, 99));
    size_t dot = t.find('.'), bracket = t.find('[');
    if ((dot != std::string::npos && t.find('.', dot + 1) != std::string::npos) ||
        (bracket != std::string::npos && t.find('[', bracket + 1) != std::string::npos))
        return 0;
    if (dot != std::string::npos && bracket != std::string::npos && dot > bracket) return 0;
    int sub = 0;
    std::string head = t;
    if (bracket != std::string::npos) {
        std::string s = trimmed(t.substr(bracket + 1));
        size_t close = s.find(']');
        if (close == std::string::npos || !trimmed(s.substr(close + 1)).empty()) return 0;
        std::string digits = trimmed(s.substr(0, close));
        if (digits.empty()) return 0;
        for (char c : digits)
            if (!std::isdigit((unsigned char)c)) return 0;
        sub = std::atoi(digits.c_str());
        if (sub <= 0) return 0;
        head = t.substr(0, bracket);
    }
    std::string obj_name, field_name = trimmed(head);
    if (dot != std::string::npos) {
        obj_name = trimmed(head.substr(0, dot));
        field_name = trimmed(head.substr(dot + 1));
    }
    if (field_name.empty()) return 0;
    uint32_t fld = 0, obj = 0;
    const unsigned char* h = op_table_base;
    if (!obj_name.empty()) {
        for (uint32_t o = get_be24(h + OPH_OBJECTS); o && !obj; o = get_be24(table_at(o) + OBJ_NEXT))
            if (same_name(table_at(get_be24(table_at(o) + OBJ_NAME)), obj_name)) obj = o;
        if (!obj) return 0;
        for (uint32_t m = get_be24(table_at(obj) + OBJ_MEMBERS); m && !fld; m = get_be24(table_at(m) + RECF_NEXT_OBJ)) {
            uint32_t f = get_be24(table_at(m) + RECF_FIELD);
            if (same_name(table_at(get_be24(table_at(f) + FD_NAME)), field_name)) fld = f;
        }
    } else {
        if (cur_frame)
            for (uint32_t f = get_be24(table_at(cur_frame->procedure) + PROC_LOCALS); f && !fld; f = get_be24(table_at(f) + FD_NEXT))
                if (same_name(table_at(get_be24(table_at(f) + FD_NAME)), field_name)) fld = f;
        for (uint32_t f = get_be24(h + OPH_FIELDS); f && !fld; f = get_be24(table_at(f) + FD_NEXT))
            if (same_name(table_at(get_be24(table_at(f) + FD_NAME)), field_name)) fld = f;
    }
    if (!fld || sub > get_be16(table_at(fld) + FD_OCCURS)) return 0;
    if (object) *object = obj;
    if (subscript) *subscript = sub;
    return fld;
}

int build_run_command(const char** args, int max, custom_entry* trigger, char* area, int area_size,
                      const char* value, int value_length) {
    arg_builder list(args, max, area, area_size);
    bool talvex = trigger->flags & CF_TALVEX;
    if (talvex) {
        install_root_once();
        list.add(std::string(tvx_bin_dir()) + "tvxrun");
        if (batch_mode) list.add("-b");
        if (value && value_length >= 1 && make_param_file()) {
            list.add("-p");
            list.add(param_file);
        }
    }
    std::vector<std::string> words;
    std::vector<bool> quoted;
    split_words(trigger->run ? trigger->run : "", words, quoted);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 0 || quoted[i]) {
            list.add(words[i]);
            continue;
        }
        std::string w = words[i];
        for (auto& c : w) c = char(std::tolower((unsigned char)c));
        uint32_t object;
        int subscript;
        uint32_t fld = custom_field_ref(w.c_str(), &object, &subscript);
        if (!fld) {
            msg_printf("%s %s", msg_text(10083), w.c_str());
            list.finish();
            return -1;
        }
        list.add(field_value(fld, object, subscript));
    }
    if (value && value_length >= 1) list.add(rtrim(std::string(value, strnlen(value, size_t(value_length)))));
    if (talvex && cur_prog && cur_prog->argc > 0 && cur_prog->argv) {
        list.add("-params");
        for (int i = 1; i <= cur_prog->argc; ++i)
            if (cur_prog->argv[i]) list.add(cur_prog->argv[i]);
    }
    if (list.finish() != 0) {
        msg_printf("%s", msg_text(10085));
        return -1;
    }
    return 0;
}

const char* find_open_command(const char* extension) {
    std::string ext = extension ? extension : "";
    for (auto& c : open_cache)
        if (c.first == ext) return c.second.first ? c.second.second.c_str() : nullptr;
    std::string command;
    bool found = false;
    char type[100], text[512];
    // The override table of the key store first, then the desktop's association.
    if (!ext.empty() && scr_reg_get(("HKEY_CLASSES_ROOT/" + ext).c_str(), type, sizeof type) > 0 && type[0] &&
        scr_reg_get(("HKEY_CLASSES_ROOT/" + std::string(type) + "/Shell/Open/Command").c_str(), text, sizeof text) > 0 &&
        text[0]) {
        command = text;
        found = true;
    } else if (!ext.empty()) {
        found = xdg_open_command(ext, command);
    }
    if (!found) msg_printf("%s %s", msg_text(10086), ext.c_str());
    open_cache.push_back({ext, {found, command}});
    return found ? open_cache.back().second.second.c_str() : nullptr;
}

int open_with_registered(const char* extension, const char** args, int max, char* area, int area_size) {
    const char* command = find_open_command(extension);
    if (!command) return -1;
    std::vector<std::string> old;
    for (int i = 0; args[i] && i < max; ++i) old.push_back(args[i]);
    std::vector<std::string> words;
    std::vector<bool> quoted;
    split_words(command, words, quoted);
    if (words.size() > 99) words.resize(99);
    arg_builder list(args, max, area, area_size);
    for (auto& w : words) {
        if (w == "%1") {
            if (!old.empty()) list.add(old[0]);
        } else if (w == "%*") {
            for (size_t i = 1; i < old.size(); ++i) list.add(old[i]);
        } else {
            list.add(w);
        }
    }
    return list.finish();
}

int run_custom_item(custom_list* list, uint32_t point, const char* name, const char* program_text, int tag,
                    char* buffer, int length) {
    custom_entry* t = find_trigger(list, point, name, program_text, tag);
    if (!t) return 0;
    const char* args[100];
    static char area[5000], open_area[500];
    if (build_run_command(args, 100, t, area, sizeof area, buffer, length) != 0) return 0;
    if (!(t->flags & (CF_EXPORT_GRID | CF_TALVEX | CF_COMMAND)) && extension_of(args[0]) == ".exe")
        t->flags = (t->flags & ~uint32_t(CF_WINDOWS)) | CF_COMMAND;
    int status = 0;
    if (t->flags & CF_EXPORT_GRID) {
        if (point == CF_CONFIRMED) export_grid_xml(-48, args);
        return 0;
    } else if (t->flags & CF_TALVEX) {
        status = run_command_wait(args);
        if (status == -1) return 0;
        std::string file = param_file;
        param_file.clear();
        int fd = file.empty() ? -1 : open(file.c_str(), O_RDONLY | O_NOFOLLOW);
        if (status == 0 && buffer && fd >= 0) {
            char text[512];
            ssize_t n = read(fd, text, 511);
            text[n > 0 ? n : 0] = 0;
            size_t len = std::strcspn(text, "\r\n");
            if (int(len) > length) len = size_t(length);
            std::string got(text, len);
            if (point == CF_DISPLAY) {
                std::memcpy(buffer, got.c_str(), got.size() + 1);
            } else {
                std::memcpy(buffer, got.data(), got.size());
                std::memset(buffer + got.size(), ' ', size_t(length) - got.size());
                custom_entry* e = find_custom_entry(list, CK_ACCEPT, name, nullptr, tag, 0, 0);
                if (e && point == CF_BEFORE_ACCEPT) {
                    std::free(e->default_text);
                    e->default_text = strdup(got.c_str());
                    e->flags &= ~uint32_t(CF_DEFAULT_REF);
                } else if (e) {
                    std::free(e->returned);
                    e->returned = strdup(got.c_str());
                }
            }
        }
        if (fd >= 0) close(fd);
        if (!file.empty()) unlink(file.c_str());
    } else if ((t->flags & CF_COMMAND) && (extension_of(args[0]).empty() || extension_of(args[0]) == ".exe")) {
        status = run_command_wait(args);
        if (status == -1) return 0;
    } else {
        if (open_with_registered(extension_of(args[0]).c_str(), args, 100, open_area, sizeof open_area) != 0) return 0;
        status = run_command_wait(args);
        if (status == -1) return 0;
    }
    if (t->flags & CF_STATUS_IGNORED) return 0;
    return (status >> 8) > 0 ? -1 : 0;
}

int run_field_trigger(custom_list* list, uint32_t point, uint32_t op, char* buffer, int length) {
    if (!list) return 0;
    acc_desc d;
    get_acc(op, &d, 0);
    const char* name = custom_field_name(get_be24(d.rec + ACD_FIELD), get_be24(d.rec + ACD_SUBSCRIPT));
    if (!name) return 0;
    std::string n = name;
    int tag = d.check_box || d.radio_group ? 0 : get_be16(d.rec + ACD_TAG);
    return run_custom_item(list, point, n.c_str(), nullptr, tag, buffer, length);
}

int run_option_trigger(custom_list* list, uint32_t point, uint32_t option) {
    if (!list) return 0;
    uint32_t value = get_be24(table_at(option) + OPT_TEXT);
    std::string name, text;
    const unsigned char* op = value ? table_at(value) : nullptr;
    if (op && !op_next(op) && op[OPR_OPCODE] == OP_PUSH_FIELD) {
        if (const char* n = custom_field_name(op_b(op), op_c(op))) name = n;
    } else if (value) {
        char t[512];
        chain_to_text(value, t, sizeof t);
        text = t;
    }
    return run_custom_item(list, point, name.c_str(), text.c_str(), 0, nullptr, 0);
}

int run_mode_trigger(uint32_t point) {
    custom_list* list = screen_custom_list();
    mode_node* mode = current_mode();
    if (!list || !mode || !mode->name) return 0;
    return run_custom_item(list, point, mode->name, nullptr, 0, nullptr, 0);
}

void launch_customiser() {
    if (!current_level || !current_level->ops) return;
    char path[260];
    if (scr_reg_get("/HKEY_LOCAL_MACHINE/Software/TALVEX/TVXSCR/Path_op6", path, sizeof path) <= 0 || !path[0]) {
        msg_printf("%s", msg_text(10079));
        status_flush();
        return;
    }
    std::vector<std::string> words = {path, current_level->table_path};
    if (custom_file_path()) {
        words.push_back("-m");
        words.push_back(custom_file_path());
    }
    if (cur_frame) {
        const unsigned char* p = table_at(cur_frame->procedure);
        words.push_back("-s");
        words.push_back(reinterpret_cast<const char*>(table_at(get_be24(p + PROC_NAME))));
        // A screen (not a menu) names the modes of its list, navigation modes only when the
        // screen's entry asks for them.
        if ((get_be16(p + PROC_FLAGS_A) & PROC_KIND_MASK) != PROC_KIND_MENU) {
            const char* names[100];
            uint16_t flags[100];
            int count = screen_mode_names(names, flags, 100);
            bool navigation = p[PROC_FLAGS_A] & 0x08;
            std::string list;
            for (int i = 0; i < count; ++i) {
                if (!names[i] || std::strcmp(names[i], "~-custom") == 0) continue;
                if (!navigation && (flags[i] & (0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x1000))) continue;
                if (!list.empty()) list += ',';
                list += names[i];
            }
            if (!list.empty()) {
                words.push_back("-c");
                words.push_back(list);
            }
        }
    }
    char answer[100];
    if (scr_reg_get("/HKEY_CURRENT_USER/Software/TALVEX/TvxScreen/LaunchMessage", answer, sizeof answer) <= 0 ||
        (answer[0] != 'N' && answer[0] != 'n'))
        msg_box("Screen Customiser Launch",
                "NOTE: Changes made to a screen will not take effect until you exit back to the main menu.");
    status_flush();
    std::vector<const char*> args;
    for (auto& w : words) args.push_back(w.c_str());
    args.push_back(nullptr);
    run_program_checked(args.data());
}
