#include "viewer/program/desktop.h"

#include "platform/process/spawn.h"
#include "platform/process/xdg.h"
#include "viewer/common/util.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

const char* const tqr_mime_type = "application/x-talvex-tqr";
const char* const tqr_desktop_id = "talvex-ko-report-viewer.desktop";

namespace fs = std::filesystem;

namespace {

const char* const window_key = "Software\\TALVEX\\LEAFSCOPEINIT\\WINDOWSETTING";

std::string xdg_home(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/" + fallback;
}

// Runs a helper found on PATH and waits for it: true when it ran and succeeded.
bool run_helper(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_t pid = proc_spawn(argv[0], argv.data(), nullptr, true);
    if (pid < 0) return false;
    int code = -1;
    return proc_wait(pid, 60000, &code) == 1 && code == 0;
}

// Writes a file through a temporary file beside it.
bool write_file(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!(out << text)) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

// The [Default Applications] entry of the type in the user's mimeapps.list, for a desktop
// without xdg-mime.
bool set_default_in_mimeapps(const std::string& line) {
    const fs::path list = fs::path(xdg_home("XDG_CONFIG_HOME", ".config")) / "mimeapps.list";
    std::ifstream in(list);
    std::string text, l;
    bool in_group = false, placed = false;
    while (std::getline(in, l)) {
        if (!l.empty() && l[0] == '[') {
            if (in_group && !placed) text += line + "\n", placed = true;
            in_group = l == "[Default Applications]";
        } else if (in_group && l.rfind(std::string(tqr_mime_type) + "=", 0) == 0) {
            continue;
        }
        text += l + "\n";
    }
    if (!placed) text += in_group ? line + "\n" : "[Default Applications]\n" + line + "\n";
    return write_file(list, text);
}

}  // namespace

int register_tqr_type(const std::string& viewer_path, std::string& error) {
    error.clear();
    if (!xdg_mime_type_of("report.tqr", nullptr).empty()) return 0;  // known: left as it is
    const fs::path data = xdg_home("XDG_DATA_HOME", ".local/share");
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + std::string(tqr_mime_type) + "\">\n"
        "    <comment>TALVEX-Ko packed report</comment>\n"
        "    <glob pattern=\"*.tqr\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    if (!write_file(data / "mime" / "packages" / "talvex-ko-report-viewer.xml", package))
        return error = "Can't write the packed report file type.", -1;
    if (!run_helper({"update-mime-database", (data / "mime").string()}))
        return error = "Can't update the file type database.", -1;
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=TALVEX-Ko Report Viewer\n"
                              "Exec=\"" + viewer_path + "\" %f\n"
                              "MimeType=" + std::string(tqr_mime_type) + ";\n"
                              "NoDisplay=true\n";
    if (!write_file(data / "applications" / tqr_desktop_id, entry))
        return error = "Can't write the viewer's desktop entry.", -1;
    if (!run_helper({"xdg-mime", "default", tqr_desktop_id, tqr_mime_type}) &&
        !set_default_in_mimeapps(std::string(tqr_mime_type) + "=" + tqr_desktop_id))
        return error = "Can't make the viewer the packed reports' program.", -1;
    return 0;
}

void load_window_setting(window_setting& w) {
    auto take = [](const char* name, int& field, int least) {
        std::string v;
        if (read_reg_string(ks_root::current_user, window_key, name, v) != 0) return;
        int n = std::atoi(v.c_str());
        if (n >= least) field = n;
    };
    take("x", w.x, 0);
    take("y", w.y, 0);
    take("width", w.width, 1);
    take("height", w.height, 1);
    take("status", w.status, 0);
}

int save_window_setting(int x, int y, int width, int height, int status) {
    auto put = [](const char* name, int v) {
        return create_reg_string(ks_root::current_user, window_key, name, std::to_string(v));
    };
    put("x", x < 0 ? 0 : x);
    put("y", y < 0 ? 0 : y);
    if (width > 0) put("width", width);
    if (height > 0) put("height", height);
    return put("status", status);
}

int can_open_exclusive(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : -1;
    ::close(fd);  // releases the lock
    return rc;
}
