// The list of report directories.
#include "spooler/report_dirs.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/io.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/iserrno.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"
#include "spooler/spool_io.h"

// Works out which report directories can be shown and makes one of them current. report_dirs fills
// the list from the command line or the environment; enter_report_dir_entry turns one entry into
// report_dir and remote_reports, on which the report list bases its paths and owner checks.
// Entering a local entry changes the working directory of the process.
std::vector<std::string> report_dir_list;
std::string start_dir;

void report_dirs(const char* command_line_dir) {
    report_dir_list.clear();
    if (command_line_dir && command_line_dir[0]) {
        report_dir_list.emplace_back(command_line_dir);
        return;
    }
    const char* main_dir = std::getenv("REPORTDIR");
    if (!main_dir || !main_dir[0]) main_dir = std::getenv("SPOOLDIR");
    std::string first;
    if (main_dir && main_dir[0]) {
        first = main_dir;
    } else {
        struct stat st;
        first = start_dir;
        // The test looks in the working directory while the name is built on start_dir, so this
        // has to run before enter_report_dir_entry moves the process elsewhere.
        if (::stat("reports", &st) == 0 && S_ISDIR(st.st_mode)) first += "/reports";
    }
    size_t lead = first.find_first_not_of(' ');
    report_dir_list.push_back(lead == std::string::npos ? std::string() : first.substr(lead));
    const char* alt = std::getenv("ALTREPORTDIRS");
    if (!alt || !alt[0]) return;
    std::string v = alt;
    size_t i = 0;
    // "/a;/b, /c" gives "/a", "/b" and "/c". The unsigned argument keeps bytes from 128 up from
    // counting as control characters.
    auto ends = [](unsigned char c) { return c < '!' || c == ';' || c == ','; };
    while (i < v.size()) {
        while (i < v.size() && v[i] == ' ') i++;
        if (i >= v.size()) break;
        size_t start = i;
        while (i < v.size() && !ends(static_cast<unsigned char>(v[i]))) i++;
        report_dir_list.push_back(v.substr(start, i - start));
        if (i < v.size()) i++;  // the separator
    }
}

bool is_remote_report_dir(const std::string& dir) {
    // "host:/r" is remote; "C:/r" is not, as its colon comes second.
    return dir.size() > 1 && dir[1] != ':' && dir.find(':') != std::string::npos;
}

namespace {

int cannot_enter(const std::string& dir, int error) {
    char text[600];
    std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_CANT_CD_REPORTS), dir.c_str(), msg_text(SM_ERRNO),
                  error);
    spool_msg(text);
    report_dir.clear();
    return 0;
}

}  // namespace

int enter_report_dir_entry(const std::string& dir) {
    remote_reports = 0;
    if (is_remote_report_dir(dir)) {
        int slot = srv_connect(dir.c_str());
        if (slot < 0) return -1;
        remote_reports = 1;
        report_srv_slot = slot;
        // The slot plus one sits in the top four bits: slot 0 gives 0x10000000.
        const int flags = (slot + 1) << 28;
        char value[261] = "REPORTDIR";
        int r = srv_call(0, IO_SERVER_VAR, flags, 0, value, int(sizeof value) - 1, nullptr, 0, nullptr, 0);
        // The buffer takes the variable's name out and its value back; an unchanged name counts as
        // not set.
        if (r < 0 || !value[0] || std::strcmp(value, "REPORTDIR") == 0) {
            report_dir = dir.substr(dir.find(':') + 1);
            return 1;
        }
        if (srv_call(0, IO_CHDIR, flags, 0, value, 0, nullptr, 0, nullptr, 0) < 0) return cannot_enter(value, iserrno);
        report_dir = value;
        return 1;
    }
    char cwd[4096];
    if (!dir.empty() && ::chdir(dir.c_str()) == 0 && ::getcwd(cwd, sizeof cwd)) {
        // The absolute path is kept, since a relative entry such as "reports" would no longer lead
        // to the files after the change of directory.
        report_dir = cwd;
        return 1;
    }
    return cannot_enter(dir, dir.empty() ? ENOENT : errno);
}
