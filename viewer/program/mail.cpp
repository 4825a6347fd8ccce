/*
 * Prepares a report's files under names unique to the mail, optionally packs them into a zip or
 * tqr file, and hands them to the compose program as a child process. send_report_mail drives the
 * sequence: build_mail_package fills a temp_file_set, write_tqr or the caller's zip callback makes
 * the packed form, and send_mapi_mail starts the program. The set owns its files through its
 * destructor, so a successful send must move the paths into a process-wide list before the set
 * goes out of scope. An error text left non-empty by one step stops the steps after it.
 */
#include "viewer/program/mail.h"

#include "platform/process/spawn.h"
#include "viewer/program/tqr.h"

#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Part of the file names made by build_mail_package. It is raised on every call, even one that
// then fails, so two mails with the same title in one process get different names.
int mail_counter = 0;

bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}
int size_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_size) : 0;
}
std::string base_name(const std::string& path) {
    size_t s = path.find_last_of("/\\");
    return s == std::string::npos ? path : path.substr(s + 1);
}

// The files of sent mails: kept until the process ends (the mail program reads them later).
struct sent_files {
    // Paths to delete when the list is destroyed. An unlink that fails, for instance because the
    // file is already gone, is ignored.
    std::vector<std::string> paths;
    ~sent_files() {
        for (const std::string& p : paths) ::unlink(p.c_str());
    }
};
// The list is a local static: it is created at the first kept mail and destroyed at normal process
// exit, which is when the files are deleted.
sent_files& sent() {
    static sent_files files;
    return files;
}
// Takes the package's files over from it, so that its destructor leaves them.
void keep_until_exit(temp_file_set& p) {
    // A package names files that were perhaps never made, such as zip_file for a mail sent
    // uncompressed, so a path is listed when the file exists. Clearing every path, listed or not,
    // is what takes the files away from the package's destructor.
    for (std::string* f : {&p.html_file, &p.xml_file, &p.xsl_file, &p.packed_file, &p.zip_file}) {
        if (!f->empty() && exists(*f)) sent().paths.push_back(*f);
        f->clear();
    }
}

const char* const compose_program = "xdg-email";

// The compose program's exit codes as the failure texts of the mail interface.
std::string compose_error(int code) {
    // The codes are those xdg-email documents: 2 for a missing attachment, 5 for one that cannot
    // be read. Its other failures share the general text.
    switch (code) {
    case 0: return "";
    case 2: return "The specified attachment was not found. No message was sent.";
    case 5: return "The specified attachment could not be opened. No message was sent.";
    default: return "Unable to send the message";
    }
}

}  // namespace

std::string sanitize_mail_name(const std::string& title) {
    if (title.empty()) return "no_name";
    std::string name;
    // The loop works on bytes, not characters, so a two-byte UTF-8 letter becomes "xx". The result
    // is plain ASCII, which lets substr cut it without splitting a character. "Q1 sales/EU"
    // becomes "Q1_salesxEU".
    for (unsigned char c : title) {
        if (c == ' ') name += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += static_cast<char>(c);
        else name += 'x';
    }
    return name.substr(0, 20);
}

void build_mail_package(temp_file_set& p, int kind, const std::string& html, const std::string& xml,
                        const std::string& xsl, const std::string& title, int compress, const std::string& folder,
                        std::string& error) {
    error.clear();
    ++mail_counter;
    // The name and the attachment flag are set before the checks, while the file fields below are
    // filled in once the files they name have been made or their names settled.
    p.name = sanitize_mail_name(title);
    p.with_attachment = compress;
    if (kind < mail_html || kind > mail_packed) return void(error = "Can't find mail type");
    if (folder.empty()) return void(error = "Can't find mail path");
    p.kind = kind;
    p.folder = folder;
    // For the title "Q1 sales", process 4711 and the second mail, the stem is
    // folder/Q1_sales_4711_2. The process id keeps viewers that share a folder apart, the counter
    // keeps the mails of one viewer apart.
    const std::string stem =
        folder + "/" + p.name + "_" + std::to_string(std::labs(static_cast<long>(getpid()))) + "_" + std::to_string(mail_counter);
    if (kind == mail_html) {
        if (!exists(html)) return void(error = "Can't find html Mail file.");
        const std::string moved = stem + ".html";
        // A rename works within one file system, so the html file and the folder must be on the
        // same one. Afterwards the caller's path no longer exists.
        if (std::rename(html.c_str(), moved.c_str()) != 0)
            return void(error = "Can't rename file (" + html + ") to (" + moved + ")");
        // Set after the rename has succeeded, so the package does not claim a file it does not
        // have. The zip file is merely named here; zip_mail_package creates it.
        p.html_file = moved;
        p.zip_file = stem + ".zip";
        p.html_size = size_of(moved);
        return;
    }
    if (!exists(xml)) return void(error = "Can't find xml mail file.");
    if (!exists(xsl)) return void(error = "Can't find xsl mail file.");
    const std::string xml_copy = stem + ".xml", xsl_copy = stem + ".xsl";
    // The originals stay where they are, and xml and packed mails share this path. If the second
    // copy fails, the first must be deleted by hand, because the package does not know of it until
    // both exist.
    copy_text_file(xml_copy, xml, error);
    if (!error.empty()) return;
    copy_text_file(xsl_copy, xsl, error);
    if (!error.empty()) {
        ::unlink(xml_copy.c_str());
        return;
    }
    p.xml_file = xml_copy;
    p.xsl_file = xsl_copy;
    p.zip_file = stem + ".zip";
    p.packed_file = stem + ".tqr";
    p.xml_size = size_of(xml_copy);
    p.xsl_size = size_of(xsl_copy);
}

int file_dos_time(const std::string& path, unsigned long& dos_date, unsigned long& dos_time) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    int year = tm.tm_year + 1900;
    // The DOS year field counts from 1980 and cannot hold earlier years, so an older file is given
    // the year 1980 with its own month and day.
    if (year < 1980) year = 1980;
    // Seven bits of year, four of month, five of day: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 =
    // 22639. The month is raised by one because tm_mon starts at 0.
    dos_date = static_cast<unsigned long>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are stored halved to fit five bits, so odd seconds are lost: 13:45:30 gives 13 << 11
    // | 45 << 5 | 15 = 28079.
    dos_time = static_cast<unsigned long>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return 1;
}

void zip_files(const zip_progress& progress, int mode, int level, const char* password, const std::string& archive,
               const std::vector<std::string>& files, std::string& error) {
    error.clear();
    int append = APPEND_STATUS_CREATE;
    // Minizip adds to an archive that is already there and creates one otherwise, so modes other
    // than 1 choose the status by whether the file exists. Mode 1 removes the old archive first
    // and then creates.
    if (mode == 1) {
        if (exists(archive) && ::unlink(archive.c_str()) != 0)
            return void(error = "Can't delete old file(" + archive + ").");
    } else if (exists(archive)) {
        append = APPEND_STATUS_ADDINZIP;
    }
    constexpr size_t buffer_size = 16384;
    std::unique_ptr<char[]> buf(new (std::nothrow) char[buffer_size]);
    if (!buf) return void(error = "Error allocating memory.\n");
    zipFile zf = zipOpen(archive.c_str(), append);
    if (!zf) return void(error = "error opening " + archive + "\n");
    for (size_t i = 0; i < files.size() && error.empty(); ++i) {
        const std::string& file = files[i];
        if (file.empty() || file[0] == '-') continue;
        zip_fileinfo zi{};
        unsigned long d = 0, t = 0;
        file_dos_time(file, d, t);
        // The zip format keeps date and time as one 32-bit value with the date in the high half.
        // Both halves stay 0 when the file cannot be found.
        zi.dosDate = (d << 16) | t;
        const std::string entry = base_name(file);
        // Level 0 also selects the method "stored". The negative window size asks for raw deflate
        // data without a zlib header, as zip entries require.
        if (zipOpenNewFileInZip3(zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, level != 0 ? Z_DEFLATED : 0,
                                 level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, 0) != ZIP_OK) {
            error = "error in opening " + file + " in zipfile\n";
            break;
        }
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) {
            error = "error in opening " + file + " for reading\n";
        } else {
            long written = 0;
            for (;;) {
                size_t n = std::fread(buf.get(), 1, buffer_size, in);
                // A short block is normal at the end of the file; a short block without end of
                // file is a read error.
                if (n < buffer_size && !std::feof(in)) {
                    error = "error in reading " + file + "\n";
                    break;
                }
                if (n > 0 && zipWriteInFileInZip(zf, buf.get(), static_cast<unsigned>(n)) < 0) {
                    error = "error in writing " + file + " in the zipfile\n";
                    break;
                }
                written += static_cast<long>(n);
                // The index is the position in the files list, with skipped names counted. A file
                // of 40000 bytes reports 16384, 32768 and 40000. One that is an exact multiple of
                // the buffer gets a further call with an unchanged total, since the end is seen on
                // an empty read.
                if (progress) progress(static_cast<int>(i), written);
                if (n < buffer_size) break;
            }
            std::fclose(in);
        }
        // The entry is closed after a failure too, and the archive after the loop, so that minizip
        // releases what it holds. Their errors are stored when none is set yet, which keeps the
        // first cause.
        if (zipCloseFileInZip(zf) != ZIP_OK && error.empty()) error = "error in closing " + file + " in the zipfile\n";
    }
    if (zipClose(zf, nullptr) != ZIP_OK && error.empty()) error = "error in closing " + archive + "\n";
}

void zip_mail_package(const temp_file_set& p, const zip_progress& progress, std::string& error) {
    std::vector<std::string> files;
    if (p.kind == mail_html) files = {p.html_file};
    else files = {p.xml_file, p.xsl_file};
    zip_files(progress, 1, -1, nullptr, p.zip_file, files, error);
}

bool mapi_present() {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // An empty element of PATH means the current directory, hence the "." below. The test is <= so
    // that the empty element after a trailing colon is also looked at.
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        std::string dir = end > at ? list.substr(at, end - at) : ".";
        if (::access((dir + "/" + compose_program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

void load_mapi(std::string& error) {
    error.clear();
    if (!mapi_present()) error = "Have not find MAPI on the system.";
}

void send_mapi_mail(const std::string& note, const std::vector<std::string>& files, const std::string& subject,
                    std::string& error) {
    std::vector<std::string> args = {compose_program};
    if (!subject.empty()) args.insert(args.end(), {"--subject", subject});
    args.insert(args.end(), {"--body", note});
    int attached = 0;
    for (const std::string& f : files) {
        if (f.empty()) continue;
        if (++attached > 20) break;  // the list holds at most 20
        args.insert(args.end(), {"--attach", f});
    }
    load_mapi(error);
    if (!error.empty()) return;
    std::vector<const char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // must not change until the program has been started.
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_t pid = proc_spawn(compose_program, argv.data(), nullptr, true);
    if (pid < 0) return void(error = "Unable to send the message");
    int code = 0;
    // The compose program hands the message to the mail program and ends; one that does not
    // is left to finish in the background rather than holding the window.
    if (proc_wait(pid, 60000, &code) != 1) return proc_reap_in_background(pid, nullptr);
    error = compose_error(code);
}

void send_report_mail(int kind, const std::string& html, const std::string& xml, const std::string& xsl,
                      const std::string& title, int compress, const std::string& folder,
                      const std::function<bool(temp_file_set&)>& zip, std::string& error) {
    temp_file_set p;
    build_mail_package(p, kind, html, xml, xsl, title, compress, folder, error);
    if (!error.empty()) return;
    std::vector<std::string> files;
    // A packed mail is sent as its tqr file whatever the compress flag says; the flag matters for
    // the other two kinds.
    if (kind == mail_packed) {
        write_tqr(p, error);
        if (!error.empty()) return;
        files = {p.packed_file};
    } else if (p.with_attachment) {
        if (!zip || !zip(p)) return;  // the compress dialog showed why
        files = {p.zip_file};
    } else if (kind == mail_html) {
        files = {p.html_file};
    } else {
        files = {p.xml_file, p.xsl_file};
    }
    send_mapi_mail("Xml Report:", files, p.name, error);
    // On an error the package keeps its paths, and its destructor deals with the files when this
    // function returns.
    if (error.empty()) keep_until_exit(p);
}
