// Printer set-up and the end of a print job (the output stream: printer_stream.cpp).
#include "reports/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/memory.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "platform/fd/unique_fd.h"
#include "foundation/user.h"
#include "platform/printq/printq.h"
#include "reports/printcap.h"
#include "reports/printer_int.h"
#include "screen/msg.h"
#include "screen/input.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/wait.h"

printer_entry* printer_current = nullptr;
char line_drawing[11];
void (*printer_wait)(int seconds) = [](int seconds) { gui_wait_seconds(seconds); };

namespace {

printer_entry static_entry;
bool in_use_shown = false;
int16_t in_use_waits = 0;
constexpr char DRAW_LETTERS[] = "lkmjwvtunxq";

std::vector<cap_def> printers_table(printer_entry* e) {
    return {
        {"type", &e->type, CAP_LITERAL},          {"form", &e->form, CAP_LITERAL},
        {"sysname", &e->sysname, CAP_LITERAL},    {"dev", &e->dev, CAP_LITERAL},
        {"device", &e->dev, CAP_LITERAL},         {"lock", &e->lock, CAP_LITERAL},
        {"lpr", &e->lpr, CAP_LITERAL},            {"list", &e->list, CAP_LITERAL},
        {"kill", &e->kill, CAP_LITERAL},          {"security", &e->security, CAP_NUMBER},
        {"no_ff", &e->no_ff, CAP_FLAG},           {"no-ff", &e->no_ff, CAP_FLAG},
        {"no_format", &e->no_format, CAP_FLAG},   {"no-format", &e->no_format, CAP_FLAG},
        {"no-form-type", &e->no_form_type, CAP_FLAG}, {"no_form_type", &e->no_form_type, CAP_FLAG},
        {"leave", &e->leave, CAP_FLAG},           {"def_length", &e->def_length, CAP_NUMBER},
        {"def-length", &e->def_length, CAP_NUMBER}, {"sheet_feed", &e->sheet_feed, CAP_FLAG},
        {"sheet-feed", &e->sheet_feed, CAP_FLAG}, {"xmlspool", &e->xmlspool, CAP_LITERAL},
        {"xml-spool", &e->xmlspool, CAP_LITERAL}, {"xml_spool", &e->xmlspool, CAP_LITERAL},
        {"tvxclient", &e->tvxclient, CAP_FLAG},
    };
}

std::vector<cap_def> printcap_table(printer_entry* e) {
    std::vector<cap_def> t = {
        {"is1", &e->is1, CAP_ESCAPE},         {"rs1", &e->rs1, CAP_ESCAPE},
        {"form", &e->form_esc, CAP_ESCAPE},   {"ff", &e->ff, CAP_ESCAPE},
        {"lf", &e->lf, CAP_ESCAPE},           {"nl", &e->lf, CAP_ESCAPE},
        {"sgr", &e->sgr, CAP_ESCAPE},         {"sgr0", &e->sgr0, CAP_ESCAPE},
        {"acs", &e->acs, CAP_ESCAPE},         {"und", &e->und, CAP_ESCAPE},
        {"und0", &e->und0, CAP_ESCAPE},       {"bold", &e->bold, CAP_ESCAPE},
        {"bold0", &e->bold0, CAP_ESCAPE},     {"dim", &e->dim, CAP_ESCAPE},
        {"dim0", &e->dim0, CAP_ESCAPE},       {"italic", &e->italic, CAP_ESCAPE},
        {"italic0", &e->italic0, CAP_ESCAPE}, {"altchar", &e->altchar, CAP_ESCAPE},
        {"altchar0", &e->altchar0, CAP_ESCAPE}, {"sub", &e->sub, CAP_ESCAPE},
        {"sub0", &e->sub0, CAP_ESCAPE},       {"super", &e->super, CAP_ESCAPE},
        {"super0", &e->super0, CAP_ESCAPE},
    };
    static const char* const font_names[16] = {"font0", "font1", "font2",  "font3",  "font4",  "font5",
                                                "font6", "font7", "font8",  "font9",  "font10", "font11",
                                                "font12", "font13", "font14", "font15"};
    for (int i = 0; i < 16; ++i) t.push_back({font_names[i], &e->font[i], CAP_ESCAPE});
    t.push_back({"pitch", &e->pitch, CAP_ESCAPE});
    t.push_back({"point", &e->point, CAP_ESCAPE});
    t.push_back({"home", &e->home, CAP_ESCAPE});
    t.push_back({"sheet_feed", &e->type_sheet_feed, CAP_FLAG});
    t.push_back({"sheet-feed", &e->type_sheet_feed, CAP_FLAG});
    return t;
}

void reset_printers(printer_entry* e, bool release) {
    auto t = printers_table(e);
    cap_reset(t.data(), static_cast<int>(t.size()), release);
}

void reset_printcap(printer_entry* e, bool release) {
    auto t = printcap_table(e);
    cap_reset(t.data(), static_cast<int>(t.size()), release);
}

// Ends a record's queue job: the queue prints what was written. 0, or -1 (after the message
// when asked).
int end_queue_job(printer_entry* e, bool with_message) {
    if (!e->queue) return 0;
    int err = 0;
    int rc = printq_close(e->queue, &err);
    e->queue = nullptr;
    if (rc && with_message) {
        msg_printf("Can't print to '%s' (error=%d)", e->sysname ? e->sysname : "", err);
        status_flush();
    }
    return rc;
}

void fresh_record(printer_entry* e) {
    end_queue_job(e, false);
    reset_printers(e, true);
    reset_printcap(e, true);
    if (e->buf_owned) std::free(e->buf);
    *e = printer_entry{};  // closes the record's descriptors
    e->repeat = -1;
}

void reset_line_drawing() {
    std::memcpy(line_drawing, "++++++++++|-", 11);
    line_drawing[9] = '|';
    line_drawing[10] = '-';
}

// The printer's lock file: created exclusively, holding the process id of the job that holds
// it. A lock whose holder is no longer running (a job that crashed) is taken over: its
// process id is replaced under an exclusive flock, so that two jobs never both take it. A lock
// without a readable process id, or not a plain file, is another job's.
// 1: taken; 0: held by another job; -1: failure (errno set).
int take_lock_file(const char* path) {
    char pid[24];
    int n = std::snprintf(pid, sizeof pid, "%ld\n", long(::getpid()));
    unique_fd created(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (created) {
        ::flock(created.get(), LOCK_EX);
        bool ok = ::write(created.get(), pid, size_t(n)) == n;
        created.reset();
        if (!ok) {
            int err = errno;
            ::unlink(path);
            errno = err;
            return -1;
        }
        return 1;
    }
    if (errno != EEXIST) return -1;
    unique_fd held(::open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!held) return 0;
    int fd = held.get();
    struct stat st {};
    int taken = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX) == 0) {
        char text[24] = {};
        ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        char* end = nullptr;
        long holder = got > 0 ? std::strtol(text, &end, 10) : 0;
        if (holder > 0 && end && (*end == '\n' || *end == 0) && ::kill(pid_t(holder), 0) != 0 && errno == ESRCH &&
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid, size_t(n), 0) == n)
            taken = 1;
    }
    return taken;
}

}  // namespace

int printcap_path(const char* type) {
    auto t = printcap_table(printer_current);
    return cap_find_entry(type, "lib/printcap", t.data(), static_cast<int>(t.size()), "PRINTCAP");
}

int printer_open(const char* name) {
    if (!printer_current) {
        printer_current = &static_entry;
        fresh_record(printer_current);
    }
    printer_entry* e = printer_current;
    char lname[260];
    std::snprintf(lname, sizeof lname, "%s", name);
    str_lower(lname);
    reset_printers(e, true);
    auto t = printers_table(e);
    if (cap_find_entry(lname, "lib/printers", t.data(), static_cast<int>(t.size()), "PRINTERS")) return -1;
    if (e->security > 9) e->security = 9;
    if (e->security > 0) {
        user_identify();
        if (e->security > security_level) {
            msg_printf("Sorry, level %d security required for printer '%s'", e->security, lname);
            status_flush();
            return -1;
        }
    }
    if (e->lpr && e->lpr[0] && !e->sysname) {
        e->sysname = strdup("");
    } else if (!e->tvxclient && !e->xmlspool && !(e->dev && e->dev[0]) && !(e->sysname && e->sysname[0])) {
        msg_printf("PRINTERS: no device or system name for '%s'", lname);
        status_flush();
        return -1;
    }
    return 0;
}

int formtype_prompt(const char* stored) {
    if (batch_mode || scr_max_cols() < 80 || scr_max_rows() < 24) return 0;
    scr_window* w = win_create(scr_root, SW_POPUP, 5, 79, 18, 0);
    if (!w) {
        msg_printf("Error allocating window");
        status_flush();
        return -1;
    }
    scr_beep();
    win_box_i(w, 0, 0, 0, 5, 79);
    char line[128];
    std::snprintf(line, sizeof line, "%s%.24s", msg_text(5024), stored);
    win_print(w, 0, 1, 2, line);
    win_print(w, 0, 2, 2, msg_text(5025));
    win_print(w, 0, 3, 2, msg_text(5026));
    int answer;
    for (;;) {
        char input[2] = " ";
        const char* saved_help = help_pending;
        help_pending = msg_text(5027);
        int rc = win_input(w, 0, 3, 75, input, 1);
        help_pending = saved_help;
        answer = rc < 0 ? 'N' : input[0];
        if (answer == 'Y' || answer == 'y' || answer == 'N' || answer == 'n') break;
        msg_show(msg_text(5028));
    }
    win_delete(w);
    return answer == 'Y' || answer == 'y' ? 0 : -1;
}

int formtype_check(const char* printer, const char* form_type) {
    char wanted[FTR_FORM_SIZE] = {};
    std::strncpy(wanted, form_type && form_type[0] ? form_type : "<none>", sizeof wanted);
    install_root_once();
    std::string path = std::string(tvx_net_lib_dir()) + "formtype";
    unique_fd file(::open(path.c_str(), O_RDWR));
    if (!file) return 0;
    int fd = file.get();
    // Another engine may update the file at the same time: the whole read-modify-write is
    // done under a write lock.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    while (::fcntl(fd, F_SETLKW, &fl) < 0 && errno == EINTR) {
    }
    auto done = [&](int rc) {
        fl.l_type = F_UNLCK;
        ::fcntl(fd, F_SETLK, &fl);
        file.reset();
        return rc;
    };
    char name[FTR_PRINTER_SIZE] = {};  // the record's fixed field: not ended by a NUL when full
    std::memcpy(name, printer, strnlen(printer, sizeof name));
    unsigned char rec[FTR_SIZE];
    long index = 0;
    bool found = false;
    for (;;) {
        ssize_t n = ::pread(fd, rec, sizeof rec, index * FTR_SIZE);
        if (n < static_cast<ssize_t>(sizeof rec)) break;
        if (std::memcmp(rec + FTR_PRINTER, name, sizeof name) == 0) {
            found = true;
            break;
        }
        ++index;
    }
    if (found) {
        if (std::memcmp(rec + FTR_FORM, wanted, sizeof wanted) == 0) return done(0);
        char stored[FTR_FORM_SIZE];
        std::memcpy(stored, rec + FTR_FORM, sizeof stored - 1);
        stored[sizeof stored - 1] = 0;
        if (formtype_prompt(stored)) return done(-1);
    } else {
        std::memset(rec, 0, sizeof rec);
        std::memcpy(rec + FTR_PRINTER, name, sizeof name);
    }
    std::memcpy(rec + FTR_FORM, wanted, sizeof wanted);
    if (::lseek(fd, index * FTR_SIZE, SEEK_SET) < 0) {
        int err = errno;
        done(0);
        msg_printf("Error %d seeking on '%s'", err, path.c_str());
        status_flush();
        return -1;
    }
    if (::write(fd, rec, sizeof rec) != static_cast<ssize_t>(sizeof rec)) {
        int err = errno;
        done(0);
        msg_printf("Error %d writing to '%s'", err, path.c_str());
        status_flush();
        return -1;
    }
    return done(0);
}

int printer_in_use(const char* name) {
    printer_entry* e = printer_current;
    help_pending = nullptr;
    int last = scr_max_rows() - 1;
    if (!in_use_shown) {
        status_flush();
        std::string text = std::string("PRINTER ") + name + " (" + (e->dev ? e->dev : "") + ") IS IN USE";
        if (batch_mode) status_show(text.c_str());
        else win_print(scr_default_window(""), SO_BLINK, last, 0, text.c_str());
        in_use_shown = true;
    }
    if (in_use_waits++ <= 4) {
        printer_wait(2);
        return 1;
    }
    in_use_waits = 0;
    if (batch_mode) return 0;
    scr_window* w = scr_default_window("");
    scr_beep();
    win_print(w, SO_REVERSE, last, 63, " RETRY (Y/N)?");
    char answer[2] = "Y";
    int rc = win_input(w, 0, last, 77, answer, 1);
    win_print(w, 0, last, 63, "                 ");
    return rc >= 0 && (answer[0] == 'N' || answer[0] == 'n') ? 0 : 1;
}

printer_entry* printer_reset_current() {
    // A saved copy's device or print file is closed (it is opened again when its report goes
    // on); its queue job stays open.
    if (printer_current && printer_current != &static_entry) printer_current->fd.reset();
    printer_current = &static_entry;
    fresh_record(printer_current);
    return printer_current;
}

int printer_setup(const char* name, int page_length, int page_width, unsigned char* buffer, int buffer_size,
                  int skip_pages, int page_limit, const char* form_type, const char* type_override,
                  const char* form_override) {
    reset_line_drawing();
    printer_entry* e = printer_reset_current();
    if (buffer && buffer_size > 0) {
        e->buf = buffer;
        e->buf_size = buffer_size;
    } else {
        e->buf = static_cast<unsigned char*>(std::malloc(512));
        if (!e->buf) {
            msg_printf("printcap: can't allocate memory (errno=%d)", errno);
            status_flush();
            return -1;
        }
        e->buf_size = 512;
        e->buf_owned = true;
    }
    char lname[260] = {};
    if (name) std::snprintf(lname, sizeof lname, "%s", name);
    str_lower(lname);
    if (std::strcmp(lname, "tvxclient") == 0) lname[0] = 0;
    if (lname[0]) {
        if (printer_open(lname)) return -1;
        char type[260];
        if (type_override && type_override[0]) std::snprintf(type, sizeof type, "%s", type_override);
        else std::snprintf(type, sizeof type, "%s", e->type ? e->type : "dumb");
        str_lower(type);
        if (printcap_path(type)) return -1;
        if (e->dev && (std::strcmp(e->dev, "slave") == 0 || std::strcmp(e->dev, "tvxclient") == 0)) {
            std::free(e->dev);
            e->dev = nullptr;
            lname[0] = 0;
        }
    } else {
        reset_printers(e, true);
        const char* type = type_override && type_override[0] ? type_override : std::getenv("TVXSLAVE");
        if (type && type[0]) {
            if (printcap_path(type)) return -1;
        } else {
            reset_printcap(e, true);
        }
    }
    if (e->sysname) {
        if (!e->no_form_type && formtype_check(e->sysname, form_type)) return -1;
        if (e->lpr && e->lpr[0]) {
            // The print file for the spooler command: a fresh name, private to the user.
            std::snprintf(e->path, sizeof e->path, "%s/tvpXXXXXX", temp_dir());
            int fd = ::mkstemp(e->path);
            if (fd < 0) {
                msg_printf("Can't create '%s' (errno=%d)", e->path, errno);
                status_flush();
                e->path[0] = 0;
                return printer_abort(false);
            }
            e->fd.reset(fd);
        } else {
            // The print queue "sysname": one raw job for the whole report, open until it ends.
            int err = 0;
            e->queue = printq_open(e->sysname, "TALVEX report", &err);
            if (!e->queue) {
                msg_printf("Can't print to '%s' (error=%d)", e->sysname, err);
                status_flush();
                return printer_abort(false);
            }
            e->path[0] = 0;
        }
    } else {
        if (!e->dev) {
            msg_printf("SLAVE printing is not supported");
            status_flush();
            return printer_abort(false);
        }
        if (!e->no_form_type && formtype_check(e->dev, form_type)) return -1;
        if (e->lock && e->lock[0]) {
            // The lock is taken by creating the file exclusively: a file already there (or
            // anything else at that name) means another job holds the printer, unless the job
            // that made it is gone.
            for (;;) {
                int got = take_lock_file(e->lock);
                if (got == 1) {
                    e->lock_created = true;
                    break;
                }
                if (got < 0) {
                    msg_printf("Can't create printer lock file '%s' (errno=%d)", e->lock, errno);
                    status_flush();
                    return printer_abort(false);
                }
                if (printer_in_use(lname) != 1) {
                    in_use_shown = false;
                    status_clear();
                    return printer_abort(false);
                }
            }
            if (in_use_shown) {
                in_use_shown = false;
                status_clear();
            }
        }
        e->fd.reset(::open(e->dev, O_WRONLY | O_APPEND | O_CREAT, 0666));
        if (!e->fd) {
            msg_printf("Can't open printer device '%s' (errno=%d)", e->dev, errno);
            status_flush();
            return printer_abort(false);
        }
        std::snprintf(e->path, sizeof e->path, "%s", e->dev);
    }
    if (e->acs) {
        for (const char* p = e->acs; p[0] && p[1]; p += 2) {
            const char* at = std::strchr(DRAW_LETTERS, p[0]);
            if (at) line_drawing[at - DRAW_LETTERS] = p[1];
        }
    }
    if (e->is1 && printer_escape(e->is1, 1)) return -1;
    if (page_length < 1 && e->def_length > 0) page_length = e->def_length;
    if (e->form_esc && page_length > 0 && printer_escape(e->form_esc, page_length, page_width, 0, 0, 1)) return -1;
    e->applied = 0x7FF;
    if (printer_set_attrs(0) < 0) return -1;
    if (printer_putc(0, 0)) return printer_abort(true);
    e->attr = 0;
    e->repeat = -1;
    e->next_font = e->next_attr = e->next_literal = e->next_code4 = false;
    e->page_length = static_cast<int16_t>(page_length);
    e->line_count = 0;
    e->skip_pages = static_cast<int16_t>(skip_pages);
    e->page_limit = static_cast<int16_t>(page_limit);
    if (e->type_sheet_feed) e->sheet_feed = 1;
    if (form_override && form_override[0]) {
        std::free(e->form);
        e->form = strdup(form_override);
    }
    if (e->form && e->form[0]) {
        if (printer_putc(0, 0)) return printer_abort(true);
        if (printer_form_overlay()) return -1;
    }
    return 0;
}

int printer_abort(bool with_message) {
    printer_entry* e = printer_current;
    if (!e) return -1;
    if (with_message) {
        msg_printf("Error writing to print file/device '%s' (errno=%d)", e->path, errno);
        status_flush();
    }
    if (e->fd && e->sysname && e->path[0]) ::unlink(e->path);
    e->fd.reset();
    end_queue_job(e, false);
    e->form_fd.reset();
    if (e->dev && !e->sysname && e->lock && e->lock[0] && e->lock_created) ::unlink(e->lock);
    e->lock_created = false;
    fresh_record(e);
    printer_current = nullptr;
    return -1;
}

std::vector<std::string> spool_words(const char* line, const char* sysname, const char* path, int copies) {
    std::vector<std::string> words;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    std::string count = std::to_string(copies < 1 ? 1 : copies);
    while (*p && words.size() < 19) {
        while (*p && *p <= 32) ++p;
        if (!*p) break;
        std::string w;
        for (; *p > 32; ++p) {
            if (*p == '$' && p[1] == '0') w += sysname, ++p;
            else if (*p == '$' && p[1] == '1') w += path, ++p;
            else if (*p == '$' && p[1] == '2') w += count, ++p;
            else if (*p == '$' && p[1] == '$') w += '$', ++p;
            else w += static_cast<char>(*p);
        }
        words.push_back(w);
    }
    return words;
}

void print_failed(int status, bool screen) {
    if (screen) {
        scr_hook_exec_fail(0);
        status_pending = 1;
        status_flush();
        scr_resume(1);
    }
    msg_printf("Error printing file (status %d)", status);
    status_flush();
}

int spool_command(int copies) {
    printer_entry* e = printer_current;
    if (!e->lpr || !e->lpr[0]) return 0;
    auto give_up = [&] {
        if (e->path[0]) ::unlink(e->path);
        reset_printers(e, true);
        reset_printcap(e, true);
        return -1;
    };
    std::vector<std::string> words = spool_words(e->lpr, e->sysname ? e->sysname : "", e->path, copies);
    if (words.empty()) {
        msg_printf("Empty printer spooler command line - can't print");
        status_flush();
        return give_up();
    }
    bool screen_open = !scr_closed() && !batch_mode;
    if (screen_open) scr_suspend();
    std::vector<const char*> args;
    for (auto& w : words) args.push_back(w.c_str());
    args.push_back(nullptr);
    int handle = run_program(args[0], args.data(), nullptr);
    if (handle < 0) {
        if (screen_open) scr_resume(1);
        msg_printf("Can't run line printer spooler '%s'", args[0]);
        status_flush();
        return give_up();
    }
    int status = 0;
    while (wait_process(handle, &status) < 0 && errno == EINTR) {
    }
    if (!e->leave || status != 0) ::unlink(e->path);
    if (status != 0 && screen_open) {
        print_failed(status, true);
    } else if (screen_open && std::strcmp(e->lpr, "lp -d$0 -n$2 -s -c $1") != 0) {
        scr_resume(1);
    }
    return status != 0 ? -1 : 0;
}

int printer_close(int copies) {
    printer_entry* e = printer_current;
    if (!e) return -1;
    if (!e->no_ff && e->line_count > 0 && printer_formfeed()) return -1;
    if (printer_set_attrs(0) < 0) return -1;
    if (e->rs1 && printer_escape(e->rs1, 0, 0, 0, 1)) return -1;
    if (printer_putc(0, 0)) return printer_abort(true);
    e->fd.reset();
    int ended = end_queue_job(e, true);
    e->form_fd.reset();
    if (e->sysname) {
        int rc = ended ? -1 : spool_command(copies);
        fresh_record(e);
        printer_current = nullptr;
        return rc;
    }
    if (!e->sysname && e->dev && e->lock && e->lock[0] && e->lock_created) ::unlink(e->lock);
    e->lock_created = false;
    fresh_record(e);
    printer_current = nullptr;
    return 0;
}

printer_entry* printer_save() {
    if (printer_current != &static_entry) return printer_current;
    printer_entry* copy = new (std::nothrow) printer_entry(std::move(static_entry));
    if (!copy) return nullptr;
    // The copy owns the strings, the buffer and the descriptors now.
    static_entry = printer_entry{};
    printer_current = copy;
    return copy;
}

int printer_select(printer_entry* record) {
    if (printer_current == record) return 0;
    if (printer_current) printer_current->fd.reset();
    printer_current = record;
    // A queue job stays open while other reports print: the record goes on writing to it.
    if (record->queue) return 0;
    if (!record->fd && !record->path[0]) {
        printer_current = nullptr;  // a job already ended by a failure
        return -1;
    }
    if (!record->fd) {
        record->fd.reset(::open(record->path, O_WRONLY | O_APPEND | O_CREAT, 0666));
        if (!record->fd) {
            msg_printf("Can't create '%s' (errno=%d)", record->path, errno);
            status_flush();
            return printer_abort(false);
        }
    }
    return 0;
}

void printer_free(printer_entry* record) {
    if (!record || record == &static_entry) return;
    if (printer_current == record) printer_current = nullptr;
    record->fd.reset();
    record->form_fd.reset();
    end_queue_job(record, true);
    fresh_record(record);
    delete record;
}
