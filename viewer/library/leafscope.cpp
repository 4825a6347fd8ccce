// The viewer library. Each view keeps its channel (and the channel's lock) for the life of the
// process; everything else lives in environment variables, the key store and files.
#include "viewer/library/leafscope.h"

#include "platform/process/spawn.h"
#include "viewer/common/channel.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/image_cache.h"
#include "viewer/common/print_queue.h"
#include "viewer/common/text_file.h"
#include "viewer/common/util.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char* const caption = "TALVEX Report Viewer(dll)";
const text_copy_texts copy_texts = {"Can't find source file.", "Can't create new file.", "Can't open %s to read.",
                                    "Can't create %s to write."};

leafscope_message_sink sink = nullptr;
// Goes into the names of the copies made by xmlPrint(); it runs up to 100 and then starts again at
// 0.
int print_counter = 0;
// Keyed by the report path exactly as the caller spells it, so later calls must use the same
// spelling as startLeafScope(). The map owns the channels.
std::map<std::string, std::unique_ptr<engine_channel>> views;

void box(const std::string& text) {
    if (text.empty()) return;
    if (sink) sink(caption, text.c_str());
    else std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string viewer_folder() { return env("leafscopepath"); }
std::string client_mode_text() { return env("xmltvxclientmode"); }
bool client_mode() { return client_mode_text() == "TRUE"; }

std::string text(const char* s) { return s ? s : ""; }

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// The report path without the text from its last '.'.
std::string base_of(const std::string& report) {
    size_t dot = report.rfind('.');
    return dot == std::string::npos ? report : report.substr(0, dot);
}
// The report's folder; "." for a report named without one, so that its files are those of the
// current folder.
std::string folder_of(const std::string& report) {
    size_t s = last_separator(report);
    // "a.xml" gives ".", "/a.xml" gives "/" and "/r/a.xml" gives "/r".
    return s == std::string::npos || s == 0 ? (s == 0 ? std::string("/") : std::string(".")) : report.substr(0, s);
}
long own_pid() { return std::labs(static_cast<long>(getpid())); }

// For "/r/a.xml" this is "/r/axsl.xsl" in client mode; otherwise the process id is added, as in
// "/r/axsl42.xsl", so that two processes showing one report do not share a copy.
std::string viewer_copy_of(const std::string& report) {
    std::string base = base_of(report);
    return client_mode() ? base + "xsl.xsl" : base + "xsl" + std::to_string(own_pid()) + ".xsl";
}

bool copy_file(const std::string& to, const std::string& from, std::string& error) {
    // Success is read from the error text alone: it must be empty after the copy.
    copy_text_lines(to, from, copy_texts, error);
    return error.empty();
}

// Copies the report's stylesheet to the viewer's copy, at most `attempts` times 1000 ms apart.
bool copy_stylesheet(const std::string& report, int attempts, std::string& error) {
    for (int i = 0; i < attempts; ++i) {
        if (copy_file(viewer_copy_of(report), base_of(report) + ".xsl", error)) return true;
        // A single attempt fails without delay, while five failed attempts hold the caller for
        // about five seconds.
        if (attempts > 1) pause_ms(1000);
    }
    return false;
}

std::string program(const std::string& folder, const char* name) { return folder + "/" + name; }

// Starts the viewer with a command line: the program and the argument text. Its pid, or -1.
pid_t start_viewer(const std::string& cmdline, const std::string& folder) {
    std::string path = program(folder, "leafscope"), args = cmdline_argument_text(cmdline);
    // The whole argument text travels as one argument and is not split into words.
    const char* argv[] = {path.c_str(), args.c_str(), nullptr};
    return proc_spawn(path.c_str(), argv, nullptr, false);
}

// Reads errno, so it has to be called right after the failed start, before any other call can
// change it.
std::string process_error(const std::string& cmdline) {
    return "Can't create process " + cmdline + ", errno = " + std::to_string(errno);
}

// The pointer is borrowed from the map and dies when close_view() runs for the same report.
engine_channel* view_of(const std::string& report) {
    auto it = views.find(report);
    return it == views.end() ? nullptr : it->second.get();
}

void close_view(const std::string& report) {
    auto it = views.find(report);
    if (it == views.end()) return;
    it->second->close();
    views.erase(it);
}

// The liveness test: 0 running, -1 gone, -3 gone after deleting its report (also -1 when no
// view of the report was started here).
int viewer_alive(const std::string& report) {
    engine_channel* ch = view_of(report);
    if (!ch) return -1;
    std::string error;
    return ch->check_viewer_alive(error);
}


// Ends a viewer that outlived its wait: asked first, then killed; always reaped.
void end_viewer(pid_t pid) {
    int code = 0;
    kill(pid, SIGTERM);
    // A result of 1 means the process has ended and been reaped within the five seconds; otherwise
    // SIGKILL follows, which a process cannot catch or ignore.
    if (proc_wait(pid, 5000, &code) == 1) return;
    kill(pid, SIGKILL);
    proc_wait(pid, -1, &code);
}

// A unique six-character name, or the process id when none can be made.
std::string unique_tag() {
    // mkstemp replaces the six X's and creates the file to claim the name; the file is removed at
    // once because only those six characters are used.
    char name[] = "/tmp/tvxprtXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return std::to_string(own_pid());
    ::close(fd);
    ::unlink(name);
    return std::string(name + std::strlen(name) - 6);
}

}  // namespace

void leafscope_set_message_sink(leafscope_message_sink s) { sink = s; }

// Keeps folder and mode in the environment, where the later calls look them up. A null or empty
// folder changes neither, and any mode other than 1 counts as FALSE.
void setLeafScopePath(const char* folder, int mode) {
    std::string f = text(folder);
    if (f.empty()) return;
    // Takes off one trailing separator, but leaves a folder that is just "/" as it is.
    if (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    if (setenv("leafscopepath", f.c_str(), 1) != 0) box("Can't set dll path.");
    if (setenv("xmltvxclientmode", mode == 1 ? "TRUE" : "FALSE", 1) != 0) box("Can't set tvxclient mode.");
}

// Opens the channel, announces the page total, copies the stylesheet and then starts the viewer.
// The view enters the map only after the viewer has started; each failure after the open closes
// the channel first.
int startLeafScope(const char* report_path, int pages) {
    const std::string folder = viewer_folder(), mode = client_mode_text();
    prime_viewer_images(folder);
    const std::string report = text(report_path);
    if (report.empty()) return box("Can't find xml file."), -1;
    if (pages < 0) return box("Invalid page count."), -1;
    // A former view of this report gives up its channel, and the lock with it, before the report
    // is opened again.
    close_view(report);
    auto ch = std::make_unique<engine_channel>();
    std::string error;
    if (!ch->open(report, error)) return box(error), -1;
    pause_ms(200);
    if (!ch->set_total_pages(pages, error)) {
        ch->close();
        return box(error), -1;
    }
    // With 0 pages no stylesheet is copied yet; setLeafScopePages() with copy set, or
    // endLeafScope(), does that later.
    if (pages > 0 && !copy_stylesheet(report, 1, error)) {
        ch->close();
        return box(error), -1;
    }
    std::string cmdline = cmdline_start(folder, report, viewer_copy_of(report), pages, mode);
    pid_t pid = start_viewer(cmdline, folder);
    if (pid < 0) {
        // Built before the channel is closed, since closing may change errno.
        std::string why = process_error(cmdline);
        ch->close();
        return box(why), -1;
    }
    ch->set_viewer_pid(pid);
    views[report] = std::move(ch);
    return 0;
}

// In client mode a result of 0 or more is the viewer's page request, with 0 also standing for no
// request; otherwise success is plain 0.
int setLeafScopePages(const char* report_path, int pages, int copy) {
    const std::string report = text(report_path);
    if (report.empty()) return -1;
    // A report without a view also yields a negative result, so view_of() below cannot return
    // null.
    if (viewer_alive(report) < 0) return close_view(report), -1;
    engine_channel* ch = view_of(report);
    std::string error;
    if (copy && !copy_stylesheet(report, 5, error)) return -1;
    if (!ch->set_total_pages(pages, error)) {
        // Outside client mode this failure is silent and the view stays open; in client mode the
        // view is closed and the error is shown.
        if (!client_mode()) return -1;
        close_view(report);
        return box(error), -1;
    }
    if (!client_mode()) return 0;
    // take_page_request() tells failure from "no request" through the error text, so it must start
    // empty.
    error.clear();
    std::optional<int> request = ch->take_page_request(error);
    if (!error.empty()) return box(error), -1;
    return request ? *request : 0;
}

// In client mode the result also carries what the viewer asks for: a page range packed as from *
// 65536 + to, -65534 for a search text that getXMLRequest() then fetches, or -65536 when there is
// no usable request. -65535 means that the viewer is gone and its report deleted.
int endLeafScope(const char* report_path) {
    const std::string report = text(report_path);
    if (report.empty()) return -1;
    int alive = viewer_alive(report);
    if (alive < 0) {
        close_view(report);
        return alive == -3 ? -65535 : -1;
    }
    engine_channel* ch = view_of(report);
    const bool client = client_mode();
    std::string error;
    // In client mode the stylesheet is copied again only while the pages are not yet marked
    // complete. A failed copy does not stop the call, as the error is cleared next.
    if (!client || ch->pages_complete(error) == 0) copy_stylesheet(report, 5, error);
    error.clear();
    if (!client) return ch->mark_pages_complete(error) ? 0 : -1;

    // The copy can take several seconds, in which the viewer may have ended. A viewer that is
    // simply gone by now counts as success, unlike at the first test.
    alive = viewer_alive(report);
    if (alive < 0) {
        close_view(report);
        return alive == -3 ? -65535 : 0;
    }
    if (!ch->mark_pages_complete(error)) return box(error), -1;
    std::string request;
    int taken = ch->take_request(request, error);
    if (taken < 0) return box(error), -1;
    if (taken == 0) return -65536;
    const std::string flag = channel_field(request, "FLAG");
    if (flag == "GET") {
        long from = std::strtol(channel_field(request, "FROMPAGE").c_str(), nullptr, 10);
        long to = std::strtol(channel_field(request, "TOPAGE").c_str(), nullptr, 10);
        // Pages 2 to 5 give 131077. The limit of 32767 keeps the packed value inside an int: the
        // largest is 2147450879.
        if (from >= 0 && to >= from && to <= 32767) return static_cast<int>(from * 65536 + to);
        return -65536;
    }
    if (flag == "SEARCH") {
        std::string search = channel_field(request, "SBUF");
        if (search.empty()) return 0;
        if (!ch->store_search_buffer(search, error)) return box(error), -1;
        return -65534;
    }
    return -65536;
}

// Hands the viewer the file with the pages it asked for, as in
// "FLAG=SEND;TMPFILE=/r/p.xml;FROMPAGE=2;TOPAGE=5;".
int sendXMLPages(const char* report_path, const char* page_file, int first, int last) {
    const std::string report = text(report_path);
    if (report.empty()) return -1;
    if (viewer_alive(report) < 0) return close_view(report), -1;
    std::string error;
    std::string response = "FLAG=SEND;TMPFILE=" + text(page_file) + ";FROMPAGE=" + std::to_string(first) +
                           ";TOPAGE=" + std::to_string(last) + ";";
    return view_of(report)->put_response(response, error) ? 0 : -1;
}

int getXMLRequest(const char* report_path, char* buffer, int size) {
    const std::string report = text(report_path);
    engine_channel* ch = report.empty() ? nullptr : view_of(report);
    if (!ch) return -1;
    std::string search, error;
    if (!ch->read_search_buffer(search, error) || search.empty()) return -1;
    // The size must include the ending null, so 10 characters need 11 bytes. A text that does not
    // fit is refused rather than cut, and the buffer stays untouched.
    if (!buffer || size < 0 || search.size() + 1 > static_cast<size_t>(size)) return -1;
    std::memcpy(buffer, search.c_str(), search.size() + 1);
    return 0;
}

void showXMLWindow(const char* report_path) {
    const std::string report = text(report_path);
    if (engine_channel* ch = report.empty() ? nullptr : view_of(report)) ch->request_show_window();
}

// Returns once the job is queued or the viewer started, not when printing is done, so on success
// the copies are left in place for the job.
int xmlPrint(const char* report_path, int first, int last, const char* printer, int copies, int orientation) {
    print_counter = print_counter >= 100 ? 0 : print_counter + 1;
    const std::string report = text(report_path);
    if (report.empty()) return box("Can't find xml file."), -1;
    const std::string folder = viewer_folder();
    prime_viewer_images(folder);
    const std::string base = base_of(report);
    std::string xml = report, xsl = base + ".xsl", error;
    const bool copies_made = !client_mode();
    if (copies_made) {
        // Counter 3 and tag "k9Xq2Z" turn "/r/a.xml" into "/r/a3k9Xq2Z.xml", so prints of one
        // report do not overwrite each other's files.
        const std::string stem = base + std::to_string(print_counter) + unique_tag();
        xml = stem + ".xml";
        xsl = stem + ".xsl";
        if (!copy_file(xsl, base + ".xsl", error)) return box(error), -1;
        if (!copy_file(xml, report, error)) {
            ::unlink(xsl.c_str());
            return box(error), -1;
        }
    }
    const std::string cmdline = cmdline_print(folder, xml, xsl, first, last, text(printer), copies, orientation);
    int rc = 0;
    if (!print_directly()) {
        rc = queue_print_job(cmdline, program(folder, "spoolkeeper"), error);
        if (rc != 0) box(error);
        pause_ms(1010);
    } else {
        pid_t pid = start_viewer(cmdline, folder);
        if (pid < 0) {
            box(process_error(cmdline));
            rc = -1;
        } else {
            // Nobody waits for a direct print, so the ended viewer is collected in the background
            // instead of staying a zombie.
            proc_reap_in_background(pid, nullptr);
        }
    }
    // Only the library's own copies go: in client mode the named files are the caller's report.
    if (rc != 0 && copies_made) {
        ::unlink(xml.c_str());
        ::unlink(xsl.c_str());
    }
    return rc;
}

// Prints and waits for the viewer to end, passing failures back through error_text instead of a
// box. The folder comes from the argument, not from setLeafScopePath().
int xmlSpool(const char* folder_arg, const char* report_path, int first, int last, const char* printer, int copies,
             int orientation, char* error_text) {
    const std::string folder = text(folder_arg);
    prime_viewer_images(folder);
    const std::string report = text(report_path);
    auto fail = [&](const std::string& why) {
        // The caller's buffer must hold 1001 bytes: up to 1000 characters and the null.
        std::snprintf(error_text, 1001, "%s", why.c_str());
        return -1;
    };
    if (!error_text) return -1;
    if (report.empty()) return fail("Can't find xml file.");
    error_text[0] = '\0';
    // An old error file has to go before the start, because after the run its mere presence means
    // failure.
    const std::string error_file = folder_of(report) + "/spoolerr.err";
    ::unlink(error_file.c_str());
    const std::string base = base_of(report), xsl = base + "xsl.xsl";
    std::string error;
    if (!copy_file(xsl, base + ".xsl", error)) return fail(error);
    const std::string cmdline = cmdline_spool(folder, report, xsl, first, last, text(printer), copies, orientation);
    pid_t pid = start_viewer(cmdline, folder);
    if (pid < 0) return fail("Can't create leafscope process.");
    const int wait = viewer_wait_seconds();
    int code = 0;
    if (proc_wait(pid, wait * 1000, &code) != 1) {
        end_viewer(pid);
        return fail("The report viewer did not finish printing within " + std::to_string(wait) +
                    " seconds and was stopped.");
    }
    std::FILE* f = std::fopen(error_file.c_str(), "rb");
    // No error file means success. One that exists but cannot be opened is a failure with
    // error_text left empty.
    if (!f) return access(error_file.c_str(), F_OK) == 0 ? -1 : 0;
    char line[512] = "";
    // Takes the first line only, up to 511 bytes; an empty file still fails, with an empty
    // message.
    if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
    std::fclose(f);
    ::unlink(error_file.c_str());
    return fail(line);
}
