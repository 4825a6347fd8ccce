// Printing a finished XML report on a printer of "lib/printers": through the XML print
// program, through the report manager and the printer's spooler command, or through the
// report viewer library's print export.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/memory.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "reports/leafscope.h"
#include "reports/printer.h"
#include "reports/printer_int.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// Runs a program with the screen suspended: its status (exit code times 256), or -1 when it
// could not be started (the failure was shown).
int run_waited(const std::vector<std::string>& words) {
    std::vector<const char*> args;
    for (auto& w : words) args.push_back(w.c_str());
    args.push_back(nullptr);
    return run_command_wait(args.data());
}

bool screen_open() { return !scr_closed() && !batch_mode; }

}  // namespace

std::vector<std::string> xml_spool_args(const char* file, const char* sysname, const char* xmlspool,
                                        int from_page, int to_page, int copies) {
    install_root_once();
    std::vector<std::string> args{std::string(tvx_bin_dir()) + "tvxxmlspool"};
    if (sysname && sysname[0]) args.insert(args.end(), {"-P", sysname});
    if (copies > 0) args.insert(args.end(), {"-c", std::to_string(copies)});
    if (from_page > 0) args.insert(args.end(), {"-f", std::to_string(from_page)});
    if (to_page > 0) args.insert(args.end(), {"-t", std::to_string(to_page)});
    args.push_back(xmlspool ? xmlspool : "");
    args.push_back(file ? file : "");
    return args;
}

int xml_spool(const char* file, const char* sysname, const char* xmlspool, int from_page, int to_page,
              int copies) {
    int status = run_waited(xml_spool_args(file, sysname, xmlspool, from_page, to_page, copies));
    if (status == 0) return 0;
    print_failed(status, screen_open());
    return -1;
}

int spool_to_windows(const char* file, const char* printer, int from_page, int to_page, int copies) {
    printer_entry* e = printer_reset_current();
    auto done = [&](int rc) {
        if (printer_current == e) {
            printer_abort(false);  // releases the record's values; nothing of it is open
        }
        return rc;
    };
    char name[260];
    std::snprintf(name, sizeof name, "%s", printer ? printer : "");
    str_lower(name);
    if (name[0] && printer_open(name)) return done(-1);
    if (e->xmlspool) return done(xml_spool(file, e->sysname, e->xmlspool, from_page, to_page, copies));
    if (!e->lpr || !e->lpr[0]) {
        if (!e->sysname) {
            msg_printf("No Windows printer queue name (sysname) defined - can't print");
            status_flush();
            return done(-1);
        }
        std::string path = file ? file : "";
        bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
        if (!absolute) {
            char cwd[4096];
            std::string dir = ::getcwd(cwd, sizeof cwd) ? cwd : "";
            if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
            path = dir + path;
        }
        // Only a 0 from the viewer library means that the report was printed or copied for
        // printing; anything else leaves the report with its owner.
        int rc = XMLPrint(path.c_str(), from_page, to_page, e->sysname, copies, 0);
        return done(rc == 0 ? 0 : -1);
    }
    if (temp_name(e->path, sizeof e->path, 'P')) {
        msg_printf("Can't get temp. spool name (errno=%d)", errno);
        status_flush();
        e->path[0] = 0;
        return printer_abort(false);
    }
    install_root_once();
    int status = run_waited({std::string(tvx_bin_dir()) + "tvxspooler", "-t", "-q", file ? file : "", e->path});
    if (status != 0) {
        // Not converted: the print file would be empty or partial.
        ::unlink(e->path);
        e->path[0] = 0;
        return done(-1);
    }
    return done(spool_command(copies));
}
