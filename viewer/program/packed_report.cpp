/*
 * Turns the path of a packed report into a command line that shows it like an ordinary one.
 * ProcessTqr unpacks the two files into a private folder, counts the pages, writes the channel
 * values and builds the new command line, stopping at the first error. The page count must come
 * before the channel, which stores it. The unpacked paths live in the global tqr_files, whose
 * destructor removes the files at exit.
 */
#include "viewer/program/packed_report.h"

#include "viewer/common/channel.h"
#include "viewer/common/util.h"
#include "viewer/program/attrs.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/tqr.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

tqr_package tqr_files;

namespace {
const ks_root user = ks_root::current_user;

bool remove_value_key(const std::string& key) { return delete_reg_key(user, key) == 0; }
}  // namespace

void tqr_package_destroy(tqr_package& p) {
    // The files go first because rmdir removes empty folders only. Clearing the paths makes a
    // second call harmless, which matters as the destructor calls this again after an explicit
    // call.
    if (!p.xml_path.empty()) ::unlink(p.xml_path.c_str());
    if (!p.xsl_path.empty()) ::unlink(p.xsl_path.c_str());
    if (!p.folder.empty()) ::rmdir(p.folder.c_str());  // only when nothing else was left in it
    p.xml_path.clear();
    p.xsl_path.clear();
    p.folder.clear();
}

tqr_package::~tqr_package() { tqr_package_destroy(*this); }

std::string own_program_file() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length. A failure gives -1 and so an empty string.
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string packed_report_argument(const std::string& arg) {
    // /home/u/sales.TQR gains quotes, since case is ignored. An argument that already starts with
    // a quote, or is no longer than the extension itself, is returned unchanged.
    if (!arg.empty() && arg.front() != '"' && arg.size() > 4 && strcasecmp(arg.c_str() + arg.size() - 4, ".tqr") == 0)
        return "\"" + arg + "\"";
    return arg;
}

void open_report_channel(const std::string& key, int pages, std::string& error) {
    error.clear();
    if (key.empty()) return void(error = "Can't find server registry path.");
    delete_reg_key(user, key);
    // Used once some values exist: it deletes the whole key, so a failed set-up does not leave a
    // half-filled channel behind.
    auto fail = [&](const char* text) {
        remove_value_key(key);
        error = text;
    };
    if (create_reg_string(user, key, "RequestFlag", "0") != 0) return void(error = "Can't create RequestFlag.");
    if (create_reg_string(user, key, "Request", "") != 0 || create_reg_string(user, key, "ResponseFlag", "0") != 0 ||
        create_reg_string(user, key, "Response", "") != 0)
        return fail("Can't create RequestFlag.");
    // Twelve pages are stored as "12END".
    if (create_reg_string(user, key, "TOTALPAGE", std::to_string(pages) + "END") != 0)
        return fail("Can't create Total pages.");
    if (create_reg_string(user, key, "EndFlag", "0") != 0) return fail("Can't create EndFlag.");
    if (create_reg_string(user, key, "ServerRequest", "") != 0) return fail("Can't create Server request.");
    create_reg_string(user, key, "XmlDate", std::to_string(static_cast<long>(std::time(nullptr))));
}

void ProcessTqr(const std::string& cmdline, std::string& new_cmdline, std::string& error, const std::string& program) {
    error.clear();
    new_cmdline.clear();
    std::string text = cmdline;
    // With the closing quote dropped, the last quote left is the one that opens the path. The text
    // "viewer" "/home/u/sales.tqr" therefore gives /home/u/sales.tqr, then the file sales.tqr and
    // the name sales. Text without quotes is taken whole as the path.
    if (!text.empty() && text.back() == '"') text.pop_back();
    size_t quote = text.rfind('"');
    const std::string packed = quote == std::string::npos ? text : text.substr(quote + 1);
    size_t sep = packed.find_last_of("/\\");
    const std::string file = sep == std::string::npos ? packed : packed.substr(sep + 1);
    if (packed.empty() || file.empty()) return void(error = "Can't find tqr file " + cmdline);
    std::string name = file;
    if (name.size() > 4 && name[name.size() - 4] == '.') name.erase(name.size() - 4);
    if (packed.size() <= 4) return void(error = "Error in tqr file " + cmdline);

    // The work folder of the run, and in it a folder of this run's own for the two files.
    const std::string packed_folder = sep == std::string::npos ? std::string(".") : packed.substr(0, sep);
    make_temp_folder(packed_folder);
    const std::string folder = the_view.work_folder + "/tqr" + the_view.run_id;
    // Mode 0700 keeps other users out of the unpacked report. A folder that already exists is
    // accepted.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return void(error = "Can't create folder " + folder + " for the tqr file.");
    tqr_package_destroy(tqr_files);
    tqr_files.folder = folder;
    // The paths are recorded before read_tqr runs, so files it leaves half written on an error are
    // still deleted at exit.
    tqr_files.xml_path = folder + "/" + name + ".xml";
    tqr_files.xsl_path = folder + "/" + name + ".xsl";
    read_tqr(packed, tqr_files.xml_path, tqr_files.xsl_path, error);
    if (!error.empty()) return;
    int pages = get_total_pages(tqr_files.xml_path, error);
    if (!error.empty()) return;
    open_report_channel(channel_key(name), pages, error);
    if (!error.empty()) return;
    if (program.empty())
        return void(error = "Error:GetModuleFileName, errid:" + std::to_string(errno) + ", Method(ProcessTqr)");
    new_cmdline = "\"" + program + "\" \"" + program + "\" xml=" + tqr_files.xml_path + ";xsl=" + tqr_files.xsl_path +
                  ";num=1;mode=FALSE;";
}
