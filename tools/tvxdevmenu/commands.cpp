// The commands that start other programs on the entry under the browser's cursor.
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/tvxdevmenu/devmenu.h"
#include "tools/tvxdevmenu/messages.h"

namespace {
bool on_directory() { return !dm.current_name.empty() && dm.current_name[0] == '['; }
std::string file_base() { return dm.source_dir + dm.current_name; }
std::string tool(const char* name) { return dm.install_dir + "bin/" + name; }

int refused() {
    dm_msg.status(dm_text(17372));
    return 0;
}

int handled() {
    dm_remember_work_entry();
    return 1;
}

// Runs the editor in the source directory, with CWD following it.
void edit_in_source_dir(const std::string& file) {
    dm.tool_argv = {dm.editor, file};
    std::string dir = dm_dir_without_sep(dm.source_dir);
    if (chdir(dir.c_str()) == 0) dm_set_env("CWD", dir);
    dm_run_tool();
    if (chdir(dm.data_dir.c_str()) == 0) dm_set_env("CWD", dm.data_dir);
}

// Edit of a source: the editor in a host window over the whole screen.
void edit_spl() {
    if (dm_msg.host_open && !dm_msg.host_open()) {
        dm_msg.status(dm_text(17541));
        return;
    }
    edit_in_source_dir(dm_real_file(".spl"));
    if (dm_msg.host_close) dm_msg.host_close();
    dm.redraw = 0;
}

// The compiler's listing of errors, shown after a failed compile.
void show_errors() {
    std::ifstream in(dm_real_file(".err").c_str());
    if (!in) in.open((file_base() + ".err").c_str());
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) dm_msg.show(text.str());
}

}  // namespace

int dm_run_builder(const char* option) {
    dm.tool_argv = {tool("tvxbuilder"), option};
    return dm_run_tool();
}

int dm_run_builder_on(const char* option) {
    dm.tool_argv = {tool("tvxbuilder"), option, on_directory() ? dm.source_dir : dm_real_file(dm.ext_slots[0])};
    dm.reload = true;
    return dm_run_tool();
}

int dm_compile_file() {
    dm.redraw = 1;
    dm.tool_argv = {tool("tvxcompile"), "-s", file_base()};
    int code = dm_spawn.start(dm.tool_argv, dm.env, true, false);
    if (code < 0) {
        dm_msg.show(dm_named(17411, dm.tool_argv[0]));
        return 0;
    }
    if (code != 0) {
        show_errors();
        return 0;
    }
    return 1;
}

void dm_execute_file() {
    std::string src = dm_real_file(".spl");
    std::string op = dm_real_file(".op6");
    struct stat s, o;
    bool have_src = stat(src.c_str(), &s) == 0;
    bool have_op = stat(op.c_str(), &o) == 0;
    if (have_src && (!have_op || o.st_mtim.tv_sec < s.st_mtim.tv_sec ||
                     (o.st_mtim.tv_sec == s.st_mtim.tv_sec && o.st_mtim.tv_nsec < s.st_mtim.tv_nsec))) {
        dm.redraw = 1;
        // Out of date: compiled on request; a failed compile stops the run.
        int yes = dm_msg.ask_yes_no(dm_text(17413), 1);
        if (yes < 0) return;
        if (yes == 1) {
            if (!dm_compile_file()) return;
            op = dm_real_file(".op6");
        }
    }
    dm.no_wait = true;
    dm.tool_argv = {tool("tvxrun"), op};
    dm_run_tool();
}

// Background jobs go to the job launcher directly, with its own argument vector.
void dm_background(bool compile, bool debug) {
    if (compile)
        dm.tool_argv = {tool("tvxjobs"), "-q", "c", "-b", dm.batch_queue, tool("tvxcompile"),
                        debug ? "-lsd" : "-ls", file_base()};
    else
        dm.tool_argv = {tool("tvxjobs"), "-q", "s", "-b", dm.batch_queue, file_base()};
    dm_run_tool(true);
    dm_msg.status(dm_text(17242));
}

namespace {

// What a program's source and an options file answer alike: run, edit, run in the background;
// every other command needs the 4GL permission and is refused without it. True when the
// command was answered here, with the answer in `*answer`.
bool run_or_edit(int code, int* answer) {
    switch (code) {
        case 0: case 24: dm_execute_file(); *answer = handled(); return true;
        case 5: edit_spl(); *answer = handled(); return true;
        case 25: dm_background(false, false); *answer = handled(); return true;
        default: break;
    }
    if (dm.perms & PERM_4GL) return false;
    *answer = refused();
    return true;
}

}  // namespace

int dm_spl_command(int code) {
    int answer;
    if (run_or_edit(code, &answer)) return answer;
    switch (code) {
        case 1: if (dm_msg.add_object ? dm_msg.add_object() : dm_run_builder_on("-s")) dm.redraw = 1; return handled();
        case 3: dm_compile_file(); return handled();
        case 16: dm.tool_argv = {tool("tvxscrdesign"), dm_real_file(dm.ext_slots[0])}; dm_run_tool(); dm.redraw = 1; return handled();
        case 18: dm.tool_argv = {tool("tvxrptdesign"), dm_real_file(dm.ext_slots[0])}; dm_run_tool(); dm.redraw = 1; return handled();
        case 20: case 26: dm_background(true, code == 26); return handled();
        default: return 0;
    }
}

int dm_enq_command(int code) {
    if (!(dm.perms & PERM_QUERY) && code != 0 && code != 3 && code != 20 && code != 24 && code != 25) return refused();
    std::string file = dm_real_file(dm.ext_slots[0]);
    std::string target = on_directory() ? dm.source_dir : file;
    switch (code) {
        case 0: case 24: dm.redraw = 1; dm.tool_argv = {tool("tvxquery"), "-d", "-n", file}; dm_run_tool(); break;
        case 3: case 20: dm.tool_argv = {tool("tvxquery"), "-c", "-d", "-n", file}; dm_run_tool(); break;
        case 25: dm.tool_argv = {tool("tvxquery"), "-d", file}; dm_run_tool(); break;
        case 1: dm.tool_argv = {tool("tvxquerydef"), "-a", target}; dm_run_tool(); dm.reload = true; dm.redraw = 1; break;
        case 13: dm.tool_argv = {tool("tvxquerydef"), target}; dm_run_tool(); dm.reload = true; dm.redraw = 1; break;
        case 5: {
            dm.redraw = 1;
            std::string shell;
            const char* sh = dm_getenv("SHELL");
            bool hide = !(dm.perms & PERM_SHELL) && sh;
            if (hide) {
                shell = sh;
                dm_set_env("SHELL", "notallowed");
            }
            edit_in_source_dir(file);
            if (hide) dm_set_env("SHELL", shell);
            break;
        }
        case 16: case 18: dm.tool_argv = {tool("tvxrptdesign"), file}; dm_run_tool(); dm.redraw = 1; break;
        default: return 0;
    }
    return handled();
}

int dm_opt_command(int code) {
    int answer;
    if (run_or_edit(code, &answer)) return answer;
    if (code == 3) {
        dm_compile_file();
        return handled();
    }
    return 0;
}

int dm_hlp_command(int code) {
    switch (code) {
        case 0: case 24: dm_execute_file(); return handled();
        case 5: dm.redraw = 1; edit_in_source_dir(dm_real_file(".hlp")); return handled();
        default: break;
    }
    if (!(dm.perms & PERM_4GL)) return refused();
    return 0;
}

int dm_dict_command() {
    if (!(dm.perms & (PERM_QUERY | PERM_4GL))) {
        dm_msg.show(dm_text(17393));
        return 0;
    }
    dm.tool_argv = {tool("tvxrun"), tool("tvxdict"), dm.local_dict.empty() ? dm.global_dict : dm.local_dict};
    return dm_run_tool();
}
