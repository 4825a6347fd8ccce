/*
 * Runs the viewer's end of a mailbox made of string values under one key of the current user. A
 * request may be posted while RequestFlag is "0" and posting sets it to "1"; an answer is waiting
 * while ResponseFlag is "1" and taking it sets the flag back to "0". Nothing here waits: a call
 * that finds the mailbox busy or empty returns 0, and the caller has to try again.
 */
#include "viewer/program/view_channel_side.h"

#include "viewer/common/channel.h"
#include "viewer/common/util.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"

#include <cstdlib>
#include <ctime>
#include <dirent.h>

namespace {
constexpr ks_root user = ks_root::current_user;

int fail(std::string& error, const char* text) {
    error = text;
    return -1;
}
bool read(const std::string& key, const char* name, std::string& out) {
    return read_reg_string(user, key, name, out) == 0;
}
bool write(const std::string& key, const char* name, const std::string& text) {
    return write_reg_string(user, key, name, text) == 0;
}
}  // namespace

int open_view_channel_side(const std::string& key, std::string& error) {
    error.clear();
    if (key.empty()) return fail(error, "Can't get server registry path.");
    the_view.channel_key = key;
    // The three flags only have to be readable here; their values are not examined.
    std::string v;
    if (!read(key, "RequestFlag", v)) return fail(error, "Can't get request flag.");
    if (!read(key, "ResponseFlag", v)) return fail(error, "Can't get response flag.");
    if (!read(key, "EndFlag", v)) return fail(error, "Can't get end-flag.");
    purge_stale_channels(key);
    return 0;
}

int put_view_request(const std::string& key, const std::string& request, std::string& error) {
    error.clear();
    if (request.empty()) return 0;
    std::string flag;
    if (!read(key, "RequestFlag", flag)) return fail(error, "Can't get request flag.");
    if (flag != "0") return 0;
    // The text goes in before the flag is raised, so the flag does not announce a request that is
    // not stored yet.
    if (!write(key, "Request", request)) return fail(error, "Can't get request.");
    if (!write(key, "RequestFlag", "1")) return fail(error, "Can't set request flag.");
    return 1;
}

int take_view_response(const std::string& key, std::string* answer, std::string& error) {
    error.clear();
    if (!answer) return 0;
    answer->clear();
    std::string flag;
    if (!read(key, "ResponseFlag", flag)) return fail(error, "Can't get response flag.");
    if (flag != "1") return 0;
    // The answer is copied out before the flag is lowered, since lowering it marks the mailbox as
    // emptied.
    if (!read(key, "Response", *answer)) return fail(error, "Can't set response.");
    if (!write(key, "ResponseFlag", "0")) return fail(error, "Can't set response flag.");
    return 1;
}

int read_view_total(const std::string& key, std::string& mark, std::string& error) {
    error.clear();
    mark = "N";
    std::string t;
    if (!read(key, "TOTALPAGE", t)) return fail(error, "Can't get registry total page setting.");
    // "12END" is cut to "12" and gives 12 with mark "Y"; plain "12" gives 12 with mark "N". Text
    // without leading digits, such as a bare "END", gives 0.
    if (t.size() >= 3 && t.compare(t.size() - 3, 3, "END") == 0) {
        t.resize(t.size() - 3);
        mark = "Y";
    }
    return static_cast<int>(std::strtol(t.c_str(), nullptr, 10));
}

int close_view_channel(const std::string& key, std::string& error) {
    error.clear();
    return delete_reg_tree(user, key) == 0 ? 0 : fail(error, "Can't close server registry.");
}

int set_view_end_flag(const std::string& key, int deleted, std::string& error) {
    error.clear();
    return write(key, "EndFlag", deleted ? "2" : "1") ? 0 : fail(error, "Can't set end-flag.");
}

int take_server_request(const std::string& key, std::string& error) {
    error.clear();
    std::string v;
    if (!read(key, "ServerRequest", v)) return fail(error, "Can't get server request.");
    if (v.empty()) return 0;
    write(key, "ServerRequest", "");
    // The request has been cleared by now whatever it asked for, so one other than SHOWWINDOW is
    // used up too and gives 0.
    return channel_field(v, "server") == "SHOWWINDOW" ? 1 : 0;
}

void purge_stale_channels(const std::string& own_key) {
    // Takes the part after the last backslash, "abc" from "Software\LEAFSCOPE\abc". Without a
    // backslash, npos + 1 wraps to 0 and the whole key is the name.
    viewer_channel(own_key.substr(own_key.find_last_of('\\') + 1)).purge_stale(std::time(nullptr));
}

int count_process_threads(const std::string&) {
    DIR* d = opendir("/proc/self/task");
    if (!d) {
        show_viewer_message("Can't count the threads of the viewer process.", viewer_caption, 0);
        return -1;
    }
    int n = 0;
    // Each thread has one entry named by its number; the test leaves out "." and "..", so five
    // entries mean three threads.
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}
