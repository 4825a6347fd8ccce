// The XML export of a data grid: the heading row and every row of the screen's SELECT that
// passes the filters, written by the display code as cells while the export mode flag is set,
// then handed to an export module or to the data-grid report program.
#include "engine/screen_rt/grid_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/clock.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "foundation/user.h"
#include "foundation/xml_text.h"
#include "platform/process/spawn.h"
#include "records/select.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

// Export flags of the running screen beside export mode itself.
constexpr uint32_t SCF_EXPORT_REPORT = 0x20000;  // for the data-grid report or custom process

constexpr size_t TEXT_MAX = 1023;     // characters of a cell's text
constexpr size_t ESCAPED_MAX = 1123;  // characters of its escaped form

// One exported column: its id and whether the current row has written it.
struct export_column {
    int id;
    bool written;
};

// The export in progress: the file, its buffered output and the column list.
struct export_file {
    int fd = -1;
    std::string path;
    std::string buffer;
    bool failed = false;  // a write failed: the file is incomplete
    int error = 0;
    std::vector<export_column> columns;

    void flush() {
        size_t done = 0;
        while (!failed && done < buffer.size()) {
            ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = true;
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += size_t(n);
        }
        buffer.clear();
    }
    void put(const std::string& s) {
        buffer += s;
        if (buffer.size() >= 65536) flush();
    }
    void line(const std::string& s) { put(s + "\r\n"); }
};

export_file* active = nullptr;  // the export the display code writes to, or null

// Makes an export the one the display code writes to for a scope (a chain that ends the
// program leaves none behind).
struct active_export {
    explicit active_export(export_file* f) { active = f; }
    ~active_export() { active = nullptr; }
};
std::string export_path;        // name of the file made by make_export_file

// The content of a cell: at most 1023 characters (on a character boundary), trailing blanks
// removed, escaped and cut to 1123 characters at a whole reference.
std::string cell_text(const char* text) {
    if (!text) return {};
    size_t n = std::strlen(text);
    n = xml_char_boundary(text, n, TEXT_MAX);
    while (n > 0 && text[n - 1] == ' ') --n;
    std::string plain(text, n);
    char out[ESCAPED_MAX + 1];
    size_t len = xml_escape(plain.c_str(), out, sizeof out);
    return std::string(out, len);
}

const char* type_name(int type) {
    switch (type) {
    case 'A':
    case 'S': return nullptr;
    case 'D': return "date";
    case 'J':
    case 'L': return "datetime";
    case 'T': return "time";
    default: return "numeric";
    }
}

std::string attribute(const char* name, const char* value) {
    std::string s = " ";
    s += name;
    s += "=\"";
    char out[ESCAPED_MAX + 1];
    s.append(out, xml_escape(value, out, sizeof out));
    s += '"';
    return s;
}

// The screen's name and title text.
std::string screen_name(uint32_t proc) {
    if (!proc) return {};
    uint32_t name = get_be24(table_at(proc) + PROC_NAME);
    return table_text(name);
}

// The operations-table path of the running program.
const char* table_path() {
    prog_ctx* t = cur_frame && cur_frame->table ? cur_frame->table : cur_prog;
    return t ? t->table_path : "";
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void restore_flags(uint32_t saved) {
    if (!cur_frame) return;
    cur_frame->flags &= ~(SCF_EXPORT | SCF_EXPORT_REPORT | SCF_REVIEW_ROW);
    cur_frame->flags |= saved & SCF_REVIEW_ROW;
}

}  // namespace

size_t xml_escape(const char* source, char* destination, size_t size) {
    if (!source) source = "";
    return xml_escape(source, std::strlen(source), destination, size);
}

void export_base_name(const char* path, const char* screen, char* out, size_t size) {
    if (!size) return;
    std::string p = path ? path : "";
    size_t last = p.find_last_of("/\\");
    size_t start = 0;
    if (last != std::string::npos && last > 0) {
        size_t second = p.find_last_of("/\\", last - 1);
        if (second != std::string::npos) start = second + 1;
    }
    std::vector<char> part(p.begin() + long(start), p.end());
    part.push_back(0);
    path_strip_ext(part.data());
    std::string base = std::string(part.data()) + "_" + (screen ? screen : "");
    for (char& c : base)
        if (c == '-' || c == '/' || c == '\\') c = '_';
    std::snprintf(out, size, "%s", base.c_str());
}

void export_cell(int column, const char* text, int type, int right_justified, const char* field_name) {
    export_file* f = active;
    if (!f) return;
    export_column* found = nullptr;
    for (auto& c : f->columns)
        if (c.id == column) found = &c;
    char tag[32];
    std::snprintf(tag, sizeof tag, "col_%d", column);
    if (type) {
        if (found) return;
        f->columns.push_back({column, false});
        std::string s = std::string("<") + tag;
        if (const char* t = type_name(type)) s += attribute("type", t);
        else if (right_justified) s += attribute("justified", "right");
        if (field_name && *field_name) s += attribute("name", field_name);
        f->line(s + ">" + cell_text(text) + "</" + tag + ">");
        return;
    }
    if (!found || found->written) return;
    found->written = true;
    f->line(std::string("<") + tag + ">" + cell_text(text) + "</" + tag + ">");
}

int make_export_file() {
    std::string name = std::string(temp_dir()) + "/XPRTXXXXXX";
    if (name.size() >= TVX_PATH_MAX) {
        msg_printf("%s", "Could not create temporary XML file name");
        return -1;
    }
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    // mkstemp: created exclusively, read and write for the owner only.
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        msg_printf("Could not create temporary XML file (errno=%d)", errno);
        return -1;
    }
    export_path = buf.data();
    return fd;
}

void run_export_module(int fd, int completed, int key, const char* const* args) {
    uint32_t proc = cur_proc();
    std::string screen = screen_name(proc);
    char base[TVX_PATH_MAX + 64];
    if (completed) export_base_name(table_path(), screen.c_str(), base, sizeof base);
    if (fd >= 0) ::close(fd);
    std::string file = export_path;
    bool keep = false;
    if (completed && (frame_flags() & SCF_EXPORT_REPORT)) {
        install_root_once();
        std::string program = std::string(tvx_bin_dir()) + "tvxrun";
        std::vector<std::string> words = {program};
        if (key == -48 && args && args[0]) {
            for (int i = 0; args[i] && i < 94; ++i) words.push_back(args[i]);
        } else {
            words.push_back("datagrid-rpt");
            words.push_back(key == -48 ? "-custom" : "-report");
        }
        words.push_back(file);
        words.push_back(table_path());
        words.push_back(screen);
        if (proc && get_be24(table_at(proc) + PROC_TITLE)) {
            words.push_back(chain_string(get_be24(table_at(proc) + PROC_TITLE)));
            char bar[101] = {};
            if (scr_window* w = cur_window()) win_gui_text(w, bar, sizeof bar);
            words.push_back(bar);
        }
        std::vector<const char*> argv;
        for (auto& w : words) argv.push_back(w.c_str());
        argv.push_back(nullptr);
        run_command_wait(argv.data());
    } else if (completed) {
        // The export module: a program given the file and the base name, waited for. Without
        // one the file is opened by the desktop, and then stays for the program that shows it.
        install_root_once();
        std::string tried;
        std::string module;
        for (std::string candidate : {std::string(tvx_root()) + "lbin/export_xml",
                                      std::string(tvx_net_root()) + "lbin/export_xml",
                                      std::string(tvx_root()) + "Util/export_xml"}) {
            tried = candidate;
            if (exists(candidate)) {
                module = candidate;
                break;
            }
        }
        if (!module.empty()) {
            const char* argv[] = {module.c_str(), file.c_str(), base, nullptr};
            if (run_program_wait(module.c_str(), argv, nullptr) == -1)
                msg_printf("Could not execute export module (%s)", module.c_str());
        } else {
            bool direct = false;
            pid_t pid = proc_open_document(file.c_str(), nullptr, nullptr, &direct);
            if (pid < 0) {
                msg_printf("Export module not found (%s)", tried.c_str());
            } else {
                proc_reap_in_background(pid, nullptr);
                keep = true;
            }
        }
    }
    if (!keep && !file.empty()) ::unlink(file.c_str());
    export_path.clear();
}

int export_grid_xml(int key, const char* const* args) {
    uint32_t proc = cur_proc();
    if (key != -48 && (permission_bits & PERM_NO_EXPORT)) {
        msg_printf("%s", "Sorry, you do not have Export Columns privilege - see Administrator");
        status_flush();
        return -1;
    }
    auto* sel = screen_sel();
    if (!sel || !is_grid(proc)) {
        msg_printf("%s", "Sorry, this is not a Data Grid screen");
        status_flush();
        return -1;
    }
    uint64_t started = tick_ms();
    uint32_t saved = cur_frame->flags;
    cur_frame->flags |= SCF_EXPORT | SCF_REVIEW_ROW;
    if (key == -47 || key == -48) cur_frame->flags |= SCF_EXPORT_REPORT;
    export_file f;
    f.fd = make_export_file();
    if (f.fd < 0) {
        restore_flags(saved);
        return -1;
    }
    f.path = export_path;
    f.line("<datagrid>");
    if (restart_select(sel, 0, 0, 1) < 0) {
        run_export_module(f.fd, 0, key, args);
        scr_beep();
        restore_flags(saved);
        return -1;
    }
    std::optional<active_export> writing(&f);
    grid_busy_allowed = 1;
    grid_cancelled = 0;
    f.line("<row>");
    refresh_screen(proc);
    f.line("</row>");
    mode_node* mode = current_mode();
    mode_by_flags(MODEA_NEXT, 1);
    scr_state* st = frame_state();
    bool busy = false;
    while (!grid_cancelled && !f.failed) {
        if (fetch_filtered_row(1) != 0) break;
        if (!busy && tick_ms() - started > 2000) {
            scr_busy(2);
            busy = true;
        }
        if (busy && busy_cancelled) grid_cancelled = 1;
        for (auto& c : f.columns) c.written = false;
        st->review_row = 0;
        f.line("<row>");
        display_from(proc, get_be24(table_at(proc) + PROC_DETAIL));
        f.line("</row>");
    }
    f.line("</datagrid>");
    f.flush();
    writing.reset();
    if (busy) scr_busy(0);
    bool completed = !grid_cancelled && !f.failed;
    if (f.failed) {
        // An incomplete file is never handed on.
        msg_printf("Could not write the XML export file (errno=%d)", f.error);
    }
    run_export_module(f.fd, completed ? 1 : 0, key, args);
    grid_busy_allowed = 0;
    restore_flags(saved);
    set_current_mode(mode);
    st->review_row = 0;
    return f.failed ? -1 : 0;
}
