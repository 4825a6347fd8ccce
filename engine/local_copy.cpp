// Keeping the local install's copies of server programs in step. A copy is written to a
// temporary file in the destination's folder, created exclusively, and renamed over the
// destination: an engine that has the old table mapped keeps its pages, and two engines
// copying at once each rename a whole file.
#include "engine/local_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/prog_ctx.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/user_settings.h"

namespace {

int sync_mode = -1;  // -1 undecided, 0 off, 1 network, 2 suite only
std::string local_root, net_root, suite_dir;
bool copy_wanted = true;  // the user's "copy_progs" setting: tables found outside are copied

// The form in which paths are compared: '/' separators, single, lower case.
std::string cmp_form(const std::string& p) {
    std::string out;
    for (char c : p) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The rest of path after prefix, or false when path does not start with it. The rest is taken
// from the path as written (after the same number of compared characters).
bool rest_after(const std::string& path, const std::string& prefix, std::string* rest) {
    std::string cp = cmp_form(path), cx = cmp_form(prefix);
    if (cx.empty() || cp.compare(0, cx.size(), cx) != 0) return false;
    // The rest is taken from the path in its single-separator form, in its own letter case.
    std::string single;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !single.empty() && single.back() == '/') continue;
        single += c;
    }
    *rest = single.substr(cx.size());
    return true;
}

bool mtime_of(const std::string& path, struct timespec* t) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    *t = st.st_mtim;
    return true;
}

// Copies source over destination through a temporary file beside it, created exclusively,
// with the times given: 0, or -1 with the destination untouched.
int replace_copy(const std::string& source, const std::string& destination, const struct timespec times[2]) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    std::string temp = destination + ".XXXXXX";
    int out = mkstemp(temp.data());
    if (out < 0) {
        close(in);
        return -1;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, size_t(n - done));
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    // Only the local copy's attributes change: readable by all, written by its owner.
    if (ok && fchmod(out, 0644) != 0) ok = false;
    if (ok && futimens(out, times) != 0) ok = false;
    if (close(out) != 0) ok = false;
    if (ok && rename(temp.c_str(), destination.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok ? 0 : -1;
}

std::string image_of(const std::string& table, const char* language) {
    std::string base = table;
    size_t dot = base.find_last_of('.'), slash = base.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + "_" + language + ".nls";
}

void sync_nls_copy(const std::string& local, const std::string& server) {
    const char* language = std::getenv("TVXLANGUAGE");
    if (!language || !*language) return;
    std::string li = image_of(local, language), si = image_of(server, language);
    struct timespec st, lt;
    if (access(si.c_str(), R_OK) != 0 || !mtime_of(si, &st)) return;
    if (mtime_of(li, &lt) && lt.tv_sec == st.tv_sec && lt.tv_nsec == st.tv_nsec) return;
    make_dirs(li.c_str());
    struct timespec times[2] = {st, st};
    replace_copy(si, li, times);
}

void decide_mode() {
    std::string copy_setting;
    copy_wanted = !ks_get(ks_root::current_user, settings_key, "copy_progs", copy_setting) ||
                  setting_bool(copy_setting.c_str());
    local_root = tvx_root();
    net_root = tvx_net_root();
    suite_dir.clear();
    if (const char* lmr = std::getenv("LMR")) {
        std::string s = std::string(lmr) + "/";
        std::string dummy;
        bool under_net = rest_after(s, net_root, &dummy);
        // Paths here carry no drive letter; where both do, the same drive means a local suite.
        bool same_drive = s.size() > 1 && local_root.size() > 1 && s[1] == ':' && local_root[1] == ':' &&
                          std::tolower(static_cast<unsigned char>(s[0])) == std::tolower(static_cast<unsigned char>(local_root[0]));
        if (*lmr && !under_net && !same_drive) suite_dir = s;
    }
    bool same = cmp_form(local_root) == cmp_form(net_root);
    sync_mode = !same ? 1 : suite_dir.empty() ? 0 : 2;
    if (sync_mode != 1) return;
    struct timespec mine, server;
    if (!mtime_of(local_root + "bin/tvxrun", &mine) || !mtime_of(net_root + "bin/tvxrun", &server)) return;
    if (mine.tv_sec > server.tv_sec || (mine.tv_sec == server.tv_sec && mine.tv_nsec >= server.tv_nsec)) return;
    char text[700];
    std::snprintf(text, sizeof text,
                  "ATTENTION: The version of TALVEX-4GL on your server is newer than the version on your local PC!  "
                  "You should update your local version before continuing.  To do this run:\n\n\t\t%s\n\nContinue "
                  "anyway?",
                  cmp_form(net_root + "setup").c_str());
    // No is the default; a batch run, where nobody answers, writes the question out and ends.
    if (confirm_box("TALVEX", 1, text, 0, 0) != 1) tidy_up(-1);
}

}  // namespace

void make_dirs(const char* path) {
    std::string p = path;
    size_t cut = p.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0) return;
    std::string dir = p.substr(0, cut);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return;
    make_dirs(dir.c_str());
    mkdir(dir.c_str(), 0755);
}

void sync_local_copy() {
    if (sync_mode < 0) decide_mode();
    if (sync_mode == 0) return;
    prog_ctx* t = current_level;
    std::string path = t->table_path, rest;
    if (!rest_after(path, local_root, &rest)) {
        // Found outside the local install: copied under it and loaded from there, unless the
        // user switched the copying off.
        if (!copy_wanted) return;
        std::string dest, tail;
        if (sync_mode == 1 && rest_after(path, net_root, &tail)) dest = local_root + tail;
        else if (!suite_dir.empty() && rest_after(path, suite_dir, &tail)) dest = local_root + "lmr/" + tail;
        else return;
        if (dest.size() > 259) return;
        gui_status_text(msg_text(10015), 0, 1);
        make_dirs(dest.c_str());
        struct stat st;
        bool ok = stat(path.c_str(), &st) == 0;
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (!ok || replace_copy(path, dest, times) != 0) {
            msg_printf("%s", msg_text(10014));
            status_flush();
            gui_status_text("", 0, 1);
            return;
        }
        sync_nls_copy(dest, path);
        gui_status_text("", 0, 1);
        std::snprintf(t->table_path, sizeof t->table_path, "%s", dest.c_str());
        return;
    }
    // Found in the local install: refreshed from the server when the server's copy differs.
    std::string server;
    if (!suite_dir.empty() && cmp_form(rest).compare(0, 4, "lmr/") == 0) {
        std::string s = suite_dir + rest.substr(4);
        if (access(s.c_str(), R_OK) == 0) server = s;
    }
    if (server.empty()) {
        if (sync_mode != 1) return;
        server = net_root + rest;
        if (access(server.c_str(), R_OK) != 0) return;
    }
    struct timespec smt, lmt;
    if (!mtime_of(server, &smt) || !mtime_of(path, &lmt)) return;
    sync_nls_copy(path, server);
    if (smt.tv_sec == lmt.tv_sec && smt.tv_nsec == lmt.tv_nsec) return;
    gui_status_text(msg_text(10016), 0, 1);
    struct timespec times[2] = {smt, smt};
    if (replace_copy(server, path, times) != 0) {
        msg_printf("%s", msg_text(10013));
        status_flush();
    }
    gui_status_text("", 0, 1);
}
