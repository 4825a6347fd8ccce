// The spooler program in a private install root: its printers (a queue of the private CUPS
// scheduler and file devices), its user file, and a report directory of fixture spool files.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/spooler/spool_support.h"
#include "tests/support/recorded_keys.h"
#include "tests/support/run_captured.h"
#include "tests/support/support.h"

struct spooler_result {
    int status = -1;     // exit status (0 to 255)
    std::string output;  // standard output and error
};

// A plain spool file: status letter, title, length and width, page count, form type, the blank
// access-list line, the form feed ending the header, then the text.
inline std::string plain_spool(char status, const std::string& title, int pages, const std::string& text,
                               const std::string& form = "", int length = 0, int width = 80) {
    char count[16];
    std::snprintf(count, sizeof count, "%010d", pages);
    return std::string(1, status) + title + "\n" + std::to_string(length) + "," + std::to_string(width) + "\n" +
           count + "\n" + form + "\n" + std::string(80, ' ') + "\n\f" + text;
}

class spooler_root {
public:
    // level: the security level of the user in the user file.
    explicit spooler_root(int level = 3, const std::string& printers = "")
        : root_env_("TALVEX", root_.str().c_str()), net_("NETTALVEX", nullptr), printers_env_("TVXPRINTERS", nullptr),
          dir_env_("REPORTDIR", reports_.str().c_str()), spool_env_("SPOOLDIR", nullptr), alt_("ALTREPORTDIRS", nullptr),
          length_("TVXLENGTH", nullptr), home_("XDG_CONFIG_HOME", root_.str().c_str()) {
        root_.write("lib/printers", printers.empty() ? "lp1|the test queue, sysname=q1, no_form_type,\n"
                                                       "file|a file device, dev=" + root_.str() + "/device.out,\n"
                                                     : printers);
        root_.write("lib/printcap", "dumb|plain paper, ff=\\f,\n");
        std::string line = ":" + std::to_string(level) + ":N::Test User::A:::0:\n";
        const char* user = std::getenv("USER");
        std::string users = "root" + line;
        if (user && std::string(user) != "root") users += user + line;
        if (const char* login = getlogin(); login && std::string(login) != "root" && (!user || std::string(login) != user))
            users += login + line;
        users += "smith:3:N::Anne Smith:::@mail.example:\n";
        root_.write("lib/tvxuser", users);
    }
    const std::string& root() const { return root_path_ = root_.str(); }
    std::string reports() const { return reports_.str(); }
    std::string report(const std::string& name) const { return reports_.str() + "/" + name; }
    // A fixture spool file, modified days ago.
    void put(const std::string& name, const std::string& content, double days_ago = 1) const {
        put_file(report(name), content, std::time(nullptr) - time_t(days_ago * 86400));
    }
    // Replaces the user file.
    void write_user_file(const std::string& content) const { root_.write("lib/tvxuser", content); }
    bool exists(const std::string& name) const { return access(report(name).c_str(), F_OK) == 0; }

    // Runs bin/tvxspooler with the arguments in the folder (the report directory when empty).
    spooler_result run(const std::vector<std::string>& args, const std::string& cwd = "") const {
        captured_run c = run_captured(std::string(TVX_BIN_DIR) + "/tvxspooler", args, cwd.empty() ? reports_.str() : cwd);
        return {c.status, c.output};
    }

private:
    temp_dir root_, reports_;
    mutable std::string root_path_;
    scoped_env root_env_, net_, printers_env_, dir_env_, spool_env_, alt_, length_, home_;
};

// A run of the spooler on the recording back end with a key script: its result and the back
// end's calls.
struct spooler_session {
    spooler_result result;
    std::string log;
};

inline spooler_session play_keys(const spooler_root& root, const std::string& script,
                                 const std::vector<std::string>& args = {}) {
    recorded_keys keys(script);
    spooler_session s;
    s.result = root.run(args);
    s.log = keys.log();
    return s;
}
