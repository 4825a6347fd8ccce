// The query runner's main routine and run control.
#include "foundation/memory.h"
#include "tools/tvxquery/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/site.h"
#include "foundation/process.h"
#include "foundation/signals.h"
#include "foundation/tempfile.h"
#include "foundation/user.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/tvxquery/compile.h"
#include "tools/tvxquery/messages.h"

// Takes one query from the command line to the end of the run. sql_main reads the options, has the
// query file preprocessed into a work file, compiles that, checks the user's level and asks for
// confirmation, then hands the program to its executor. Other functions here lay out, create and
// write the extraction file that holds the selected records. The settings are in qrun and the
// progress in qstate, whose file names also tell runner_cleanup what to close and remove, so a
// name is stored there once its file exists. Failures set run_result or go straight to tidy_up.
run_state qstate;

namespace {

// The length is compared first, so the subtraction cannot wrap when the name is shorter than the
// tail.
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The name without the extension of its last component.
std::string without_extension(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.rfind('.');
    // The dot must lie after the last slash: "dir/list.enq" becomes "dir/list", while
    // "my.dir/list" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot);
    return name;
}

std::string to_slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Handles SIGINT and SIGTERM. Before a status window is open the message goes to standard output.
// The signal number becomes the result given to tidy_up.
void terminated(int sig) {
    char text[128];
    std::snprintf(text, sizeof text, "*** %s %d ***", msg_text(QM_TERMINATED), sig);
    if (qstate.status_window) runner_message("%s", text);
    else {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    tidy_up(sig);
}

void open_status_window(const run_settings& rs) {
    int rows = SCR_NOMINAL_ROWS, columns = SCR_NOMINAL_COLS;
    qstate.status_window = win_create(nullptr, 0, rows, columns, 0, 0);
    // Without a window the run goes on; status_window stays null, which terminated tests.
    if (!qstate.status_window) return;
    std::string title = std::string(msg_text(QM_TITLE)) + " - " +
                        (rs.query_name.empty() ? rs.query_file : rs.query_name);
    win_set_title(qstate.status_window, title.c_str());
}

void status_text(const char* text) {
    if (!runner_shows_status(qrun)) return;
    msg_printf("%s", text);
    status_flush();
}

}  // namespace

// A unique work file "<temp>/<prefix>XXXXXX" made with mkstemp (mode 0600); its descriptor, or
// -1 with errno.
int make_work_file(const char* prefix, std::string& name) {
    std::string templ = std::string(temp_dir()) + "/" + prefix + "XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable copy with its own
    // ending zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd >= 0) name = buf.data();
    return fd;
}


void runner_message(const char* fmt, ...) {
    char text[2048];
    TVX_FORMAT_ARGS(text, fmt);
    // With a negative output_mode messages go to standard error and never reach the screen calls.
    if (qrun.output_mode < 0) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
        return;
    }
    msg_printf("%s", text);
    status_flush();
    std::fflush(stdout);
}

// Keeps the batch offer only if batch/LOCK_A exists under the installation root; a stat that fails
// for another reason also withdraws it.
void settle_batch_offer(run_settings& rs) {
    if (!rs.offer_batch) return;
    install_root_once();
    std::string lock = std::string(tvx_root()) + "batch/LOCK_A";
    struct stat st;
    if (::stat(lock.c_str(), &st) != 0) rs.offer_batch = false;
}

// The query name goes before the file name, so "sub\list.enq" gives "sub/list.err".
std::string listing_name(const run_settings& rs) {
    std::string base = to_slashes(rs.query_name.empty() ? rs.query_file : rs.query_name);
    return without_extension(base) + ".err";
}

// Returns 0 with st.preproc_file ready to open, or -1 with run_result set to -1. A query file that
// is not found goes to tidy_up instead.
int preprocess_enq(run_settings& rs, run_state& st) {
    std::string file = to_slashes(rs.query_file);
    if (!ends_with(file, ".enq")) file += ".enq";
    char found[PATH_MAX];
    const char* path = std::getenv("TVXPATH");
    if (!find_file_on_path(file.c_str(), path, found, sizeof found)) {
        runner_message("%s", msg_text(QM_CANT_FIND));
        tidy_up(-1);
    }
    st.found_file = found;
    if (rs.keep_work_files) {
        st.preproc_file = "Spreproc";
    } else {
        std::string name;
        int fd = make_work_file("SP", name);
        if (fd < 0) {
            runner_message("%s '%s' (%s=%d)", msg_text(QM_CANT_CREATE), temp_dir(), msg_text(QM_ERRNO), errno);
            rs.run_result = -1;
            return -1;
        }
        ::close(fd);
        // Only the name is kept: the preprocessor is given the file by name.
        st.preproc_file = name;
    }
    st.listing = listing_name(rs);
    // An earlier listing is closed and removed first, because the preprocessor is given the same
    // name through -o and old messages would otherwise mix with the new ones.
    diag_close_listing();
    ::unlink(st.listing.c_str());
    diag_set_listing(st.listing.c_str());

    install_root_once();
    std::string macro = std::string(tvx_bin_dir()) + "tvxmacro";
    std::string listing_opt = "-o" + st.listing;
    // -L: the preprocessor never waits for Enter after its messages.
    const char* args[] = {macro.c_str(), "-L", listing_opt.c_str(), st.found_file.c_str(), st.preproc_file.c_str(),
                          nullptr};
    // Output still in the buffer goes out now, so that it comes before the preprocessor's.
    std::fflush(stdout);
    int status = run_program_wait(macro.c_str(), args, nullptr);
    // The exit code is the second byte of the wait status, read as signed: an exit with 255 is
    // reported as -1.
    int code = status < 0 ? -1 : static_cast<int8_t>((status >> 8) & 0xFF);
    if (code != 0) {
        runner_message("%s (%d)", msg_text(QM_PREPROCESS_ERRORS), code);
        rs.run_result = -1;
        return -1;
    }
    return 0;
}

// realpath resolves links and ".." on both sides before the comparison, and a path that cannot be
// resolved counts as no work file. The slash after the prefix is needed: with /tmp as the
// directory, /tmp/q passes and /tmpx/q does not.
bool query_file_is_work_file(const std::string& path) {
    char real_dir[PATH_MAX], real_file[PATH_MAX];
    if (!::realpath(temp_dir(), real_dir) || !::realpath(path.c_str(), real_file)) return false;
    size_t n = std::strlen(real_dir);
    if (n > 1 && real_dir[n - 1] == '/') real_dir[--n] = 0;
    return std::strncmp(real_file, real_dir, n) == 0 && real_file[n] == '/';
}

// An insert names its target; an update or delete names the first object of the query, and the ALL
// wording appears when there is no where clause. Without the insert or update flag the text is
// that of a delete, so call this only for a query that changes data.
std::string data_change_warning(const query_header* h) {
    int action;
    const query_object* object = h->h_objects;
    if (h->h_flags & QH_INSERT) {
        action = QM_INSERT_INTO;
        object = h->target;
    } else if (h->h_flags & QH_UPDATE) {
        action = h->where ? QM_UPDATE_IN : QM_UPDATE_ALL_IN;
    } else {
        action = h->where ? QM_DELETE_FROM : QM_DELETE_ALL_FROM;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s %s %s %s.", msg_text(QM_WARNING), msg_text(action), msg_text(QM_OBJECT),
                  object && object->o_name ? object->o_name : "");
    return text;
}

bool confirm_data_change(const query_header* h) {
    std::string warning = data_change_warning(h);
    msg_box(msg_text(QM_MESSAGE_BOX), warning.c_str());
    // No is the default answer.
    return confirm_box(msg_text(QM_CONFIRMATION), 1, msg_text(QM_CONTINUE), 0, 0) == 1;
}

// Queries that only read pass at every level; insert, update and delete need level 9 or higher.
bool security_allows(const query_header* h, int level) {
    bool changes = (h->h_flags & (QH_INSERT | QH_UPDATE | QH_DELETE)) != 0;
    return !changes || level >= 9;
}

std::string statistics_line(long records, long tested, const query_header* h) {
    int action = (h->h_flags & QH_INSERT)   ? QM_INSERTED
                 : (h->h_flags & QH_UPDATE) ? QM_UPDATED
                 : (h->h_flags & QH_DELETE) ? QM_DELETED
                                            : QM_EXTRACTED;
    char text[512];
    std::snprintf(text, sizeof text, "%ld %s %s (%s %ld %s)", records, msg_text(records == 1 ? QM_RECORD : QM_RECORDS),
                  msg_text(action), msg_text(QM_FROM), tested, msg_text(QM_RECORDS_TESTED));
    return text;
}

// Builds one column for each output field, lets extract_assign_offsets place them, and copies the
// offsets and record length back into the query. On a problem the query is left unchanged and the
// code is returned, with the columns still in layout for the caller's message.
int extraction_layout(query_header* h, extract_layout& layout, int max_record_length) {
    layout = {};
    std::vector<query_field*> fields;
    // The loop stops at the first field without QF_OUTPUT, so output fields must come first in the
    // selected list.
    for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) {
        extract_column c;
        c.name = f->f_name ? std::string(f->f_name).substr(0, XFD_NAME_SIZE) : std::string();
        c.occurs = f->occurs;
        c.size_word = f->size_word;
        c.element_length = f->element_length;
        c.type = f->type;
        c.declared_type = (f->f_flags & QF_CALCULATED) ? 0 : f->declared_type;
        // The length is bounded, so a title that fills its array without an ending zero is not
        // read past its end.
        c.title = (f->f_flags & QF_CALCULATED) ? std::string() : std::string(f->title, strnlen(f->title, QF_TITLE_SIZE - 1));
        layout.columns.push_back(c);
        fields.push_back(f);
    }
    int problem = extract_assign_offsets(layout, max_record_length);
    if (problem == XF_OK) {
        // Columns and fields were pushed in pairs, so the same index names the same field in both.
        for (size_t i = 0; i < fields.size(); ++i) fields[i]->output_offset = static_cast<int16_t>(layout.columns[i].offset);
        h->h_xtrsize = static_cast<int16_t>(layout.record_length);
    }
    return problem;
}

// Reports a layout that does not fit as a compile error and returns -1. Report format has its own
// length limit.
int check_extraction_record(query_header* h, bool report_format) {
    extract_layout layout;
    int limit = report_format ? XF_MAX_RECORD_LENGTH_RPT : XF_MAX_RECORD_LENGTH;
    int problem = extraction_layout(h, layout, limit);
    if (problem == XF_OK) return 0;
    char context[64];
    if (problem == XF_TOO_MANY_COLUMNS)
        std::snprintf(context, sizeof context, "%zu columns, at most %d", layout.columns.size(), XF_MAX_FIELDS);
    else if (problem == XF_RECORD_TOO_LONG) {
        long total = 0;
        // Each column counts all its occurrences: 3 of 8 bytes and 1 of 10 make 34. The cast makes
        // the product a long.
        for (const extract_column& c : layout.columns) total += long(c.occurs) * c.element_length;
        std::snprintf(context, sizeof context, "%ld bytes, at most %d", total, limit);
    }
    else
        context[0] = 0;
    char text[128];
    std::snprintf(text, sizeof text, "Extraction file: %s", extract_problem_text(problem));
    compile_error(text, context[0] ? context : nullptr);
    return -1;
}

void create_extract_file(query_header* h, const run_settings& rs, run_state& st) {
    extract_layout layout;
    if (extraction_layout(h, layout, XF_MAX_RECORD_LENGTH) != XF_OK) {
        // The compiler refuses such a query; this is the last guard before a file is written.
        runner_message("%s '%s'", msg_text(QM_CANT_CREATE), "extraction file");
        tidy_up(-1);
    }
    int fd;
    std::string name;
    if (rs.keep_work_files) {
        name = "Sextract";
        // The fixed name is reused from run to run, so O_TRUNC drops the records of the last one.
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } else {
        fd = make_work_file("SE", name);
    }
    if (fd < 0) {
        // errno is saved before the message calls, which may change it.
        int e = errno;
        runner_message("%s '%s' (%s=%d)", msg_text(QM_CANT_CREATE), name.c_str(), msg_text(QM_ERRNO), e);
        tidy_up(-1);
    }
    // Stored before the layout is written, so that cleanup removes the file even if open_fd fails.
    st.extract_name = name;
    h->file_name = query_strsave(name.c_str());
    if (st.extract.open_fd(fd, layout) != 0) {
        int e = errno;
        runner_message("%s '%s' (%s=%d)", msg_text(QM_ERROR_WRITING), name.c_str(), msg_text(QM_ERRNO), e);
        tidy_up(-1);
    }
    h->h_fd = static_cast<int16_t>(fd);
}

void write_extract_record(query_header* h, run_state& st) {
    if (st.extract.write_record(h->h_outbuf) != 0) {
        int e = errno;
        runner_message("%s '%s' (%s=%d)", msg_text(QM_ERROR_WRITING), st.extract_name.c_str(), msg_text(QM_ERRNO), e);
        tidy_up(-1);
    }
}

// Closes and removes what the run left behind. Each name is cleared once handled, so a second call
// does not remove the same file again. With keep_work_files the extraction, preprocessed and query
// files stay on disk.
void runner_cleanup(const run_settings& rs, run_state& st) {
    close_dictionaries();
    if (st.extract.is_open()) st.extract.close();
    // The program held the same descriptor as the extraction file, so it must not be used after
    // the close.
    if (st.program) st.program->h_fd = -1;
    if (!st.extract_name.empty() && !rs.keep_work_files) ::unlink(st.extract_name.c_str());
    st.extract_name.clear();
    // A spool file the formatter never got is empty: it goes.
    if (!st.spool_name.empty()) ::unlink(st.spool_name.c_str());
    st.spool_name.clear();
    if (!st.preproc_file.empty()) {
        close_source();
        if (!rs.keep_work_files) ::unlink(st.preproc_file.c_str());
        st.preproc_file.clear();
    }
    // A query file named with -f is a work file of the caller: removed only when it lies in the
    // temporary directory, so that a real definition passed this way is never lost.
    if (!rs.query_name.empty() && !rs.keep_work_files && !st.found_file.empty()) {
        if (query_file_is_work_file(st.found_file))
            ::unlink(st.found_file.c_str());
        else
            runner_message("Query file '%s' kept: it is not a work file", st.found_file.c_str());
        st.found_file.clear();
    }
    if (!st.listing.empty()) {
        diag_close_listing();
        // The listing ends with a line end.
        if (FILE* f = std::fopen(st.listing.c_str(), "a")) {
            std::fputc('\n', f);
            std::fclose(f);
        }
        st.listing.clear();
    }
}

int sql_main(int argc, char** argv) {
    install_root();
    locale_init();
    sig_catch(SIGINT, terminated);
    sig_catch(SIGTERM, terminated);
    if (parse_query_options(argc, argv, qrun) != 0) {
        for (const std::string& line : query_usage_lines(qrun.program)) std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        // The mask turns -1 into the exit code 255.
        std::exit(-1 & 0xFF);
    }
    // Every form without a screen runs headless: nothing is shown and nothing waits.
    if (!runner_has_screen(qrun) || !qrun.html_file.empty()) batch_mode = 1;
    user_identify();
    settle_batch_offer(qrun);
    srv_connect("");
    scr_open();
    if (runner_shows_status(qrun) && runner_has_screen(qrun)) open_status_window(qrun);
    open_dictionaries(nullptr, 0);
    if (preprocess_enq(qrun, qstate) == 0) {
        if (open_source(qstate.preproc_file.c_str()) != 0) {
            runner_message("%s '%s'", msg_text(QM_CANT_OPEN), qstate.preproc_file.c_str());
            qrun.run_result = -1;
        } else {
            if (compile_query(qrun, qstate) != 0) qrun.run_result = -1;
            close_source();
        }
    }
    close_dictionaries();
    // Nothing runs unless preprocessing and compiling both left run_result at zero and a program
    // exists.
    if (qrun.run_result == 0 && qstate.program) {
        query_header* h = qstate.program;
        if (runner_shows_status(qrun)) status_text(msg_text(QM_RECOGNISED));
        // The level is checked before the question, so a user who may not change data is not asked
        // to confirm it.
        if (!security_allows(h, security_level)) {
            runner_message("%s", msg_text(QM_LEVEL9));
            tidy_up(-1);
        }
        // Only a run with a screen can ask; without one, a change goes ahead once the level check
        // has passed.
        if (runner_has_screen(qrun) && (h->h_flags & (QH_INSERT | QH_UPDATE | QH_DELETE)) && !confirm_data_change(h)) {
            runner_message("%s", msg_text(QM_ABORTED));
            tidy_up(-1);
        }
        // The batch offer, the work files, planning and the run belong to the compiled
        // program's executor, which ends the run through tidy_up.
        run_query_program(qrun, qstate);
    }
    if (qrun.run_result != 0 && qrun.output_mode < 0) std::fputc('\n', stderr);
    // Reached after an earlier failure, with run_result telling tidy_up how the run ended.
    tidy_up(qrun.run_result);
}
