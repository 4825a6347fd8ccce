// The runs of the copy utility: the single copy, the runs over the dictionary (update, load,
// unload) with the dictionary check against the distribution version, the data-area copy, and
// the child copies that take objects of a run in parallel.
#include "utilities/tvxtransfer/run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/dict.h"
#include "files/io.h"
#include "files/rdbms.h"
#include "files/sql_build.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "platform/process/spawn.h"
#include "records/obj_close.h"
#include "records/obj_open.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// Moves data between objects in one named pair, in a walk over the dictionary, or from one data
// area to another, and can hand the objects of a dictionary walk to child processes. For each
// object the descriptors are built while the dictionaries are open; then the dictionaries are
// closed, both sides opened and the records copied, and the dictionaries are opened again for the
// next object. All runs share the global settings and run state, so the error marks are cleared
// between objects. The walks start only after the dictionary agrees with its distribution version.
constexpr int OLD_ID_STEPS = 50;
bool child() { return !cset.child_file.empty(); }
// A count of 0 or 1 means that this process copies the objects itself.
bool children_in_use() { return cset.process_count >= 2; }

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The path lies inside the current directory (compared without regard to case).
bool inside_cur_dir(const std::string& path) {
    const std::string& d = cst.cur_dir;
    // The path needs a separator and at least one more character after the directory, so the
    // directory itself is not inside.
    if (path.size() <= d.size() + 1) return false;
    if (strncasecmp(path.c_str(), d.c_str(), d.size()) != 0) return false;
    // The separator test keeps a longer sibling name out: with the directory /data/a, the path
    // /data/a/x passes, but /data/ab/x has 'b' at position 7 and fails.
    return path[d.size()] == '/' || path[d.size()] == '\\';
}

// Does nothing while a dictionary is open, so it may be called after every object whether or not
// the copy closed them. A failed open ends the program with status 2.
void reopen_dictionaries() {
    if (dict_count() == 0 && open_dictionaries(cset.dict_name.c_str(), 0) != 0) {
        copy_print("%s '%s' (errno=%d)", msg_text(14097), cset.dict_name.c_str(), iserrno);
        copy_exit(2);
    }
}

// Every object of the dictionary in name order from "a" (the names from "~" on once more after
// the first of them; names that start with a digit are passed over), with a copy of its record
// and its name. The walk goes on after the name of the object done, so `each` may close and
// reopen the dictionaries.
void each_object(const std::function<void(const unsigned char* rec, const std::string& name)>& each) {
    unsigned char rec[DICT_OBJECT_LEN] = {};
    rec[DO_NAME] = 'a';
    bool tilde_seen = false;
    dict_object_start(0, rec, 1);
    while (dict_object_next(0, rec, 1) >= 0) {
        std::string name = text_field(rec + DO_NAME, 30);
        if (name.empty()) continue;
        // The first name that begins with '~' is not handed on. The key is set to thirty tildes
        // and the walk starts again from there; the next name with a leading '~' ends it.
        if (name[0] == '~') {
            if (tilde_seen) break;
            tilde_seen = true;
            std::memset(rec, 0, sizeof rec);
            std::memset(rec + DO_NAME, '~', 30);
            dict_object_start(0, rec, 1);
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        // The callback gets its own copy because rec is the walk's key buffer and is overwritten
        // to find the place again.
        unsigned char copy[DICT_OBJECT_LEN];
        std::memcpy(copy, rec, sizeof copy);
        each(copy, name);
        // Back to the object just done, so that the walk goes on after it.
        std::memset(rec, 0, sizeof rec);
        // The record was zeroed first, so a shorter name is padded with zeros, and a name of 30
        // characters fills the field without a terminator.
        std::strncpy(reinterpret_cast<char*>(rec + DO_NAME), name.c_str(), 30);
        dict_object_start(0, rec, 1);
        // Reads the finished object once more and drops it, so that the read in the loop condition
        // gives the one after it.
        dict_object_next(0, rec, 1);
    }
}

// Whether the table of a file path exists: 0 yes, -1 no, 1 cannot be told here, and the
// caller opens the object to see (the database catalogue is the driver's own).
int table_exists(const std::string&) { return 1; }

// A one-character answer read on the current line after the question; true for yes.
bool ask_yes_no(const char* question, int column, char fallback) {
    copy_print("%s", question);
    // Without a window or in batch mode nobody can answer, so the fallback decides; the question
    // has still been printed and logged.
    if (batch_mode || !cst.window) return fallback == 'Y';
    char answer[2] = {fallback, 0};
    // copy_print has already moved the counter on, so the question stands one row above it, also
    // when printing it turned the page.
    int row = cst.line - 1;
    win_input(cst.window, 0, row, column, answer, 1);
    return answer[0] == 'y' || answer[0] == 'Y';
}

// Runs the engine on the dictionary loader and waits for it.
void load_distribution() {
    // The engine gets the same dictionary through -d, so this process lets go of it first and
    // opens it again once the loader has ended.
    close_dictionaries();
    install_root_once();
    std::string engine = std::string(tvx_bin_dir()) + "tvxrun";
    std::string loader = std::string(tvx_bin_dir()) + "catalogfill";
    // The array holds pointers into engine and loader, so both strings must live until the spawn
    // is done.
    const char* args[] = {engine.c_str(), loader.c_str(), "-i", "-d", cset.dict_name.c_str(), nullptr};
    pid_t pid = proc_spawn(engine.c_str(), args, nullptr, false);
    if (pid > 0) {
        int code = 0;
        proc_wait(pid, -1, &code);
    }
    // Counts loads from dict_reload as well, so a dictionary that was just created that way and
    // still differs stops the run in dict_check without a second load.
    ++cst.catalogue_loads;
    copy_blank();
    if (open_dictionaries(cset.dict_name.c_str(), 0) != 0) {
        copy_print("%s '%s' (errno=%d)", msg_text(14097), cset.dict_name.c_str(), iserrno);
        copy_exit(2);
    }
}

bool answer_load() {
    // The batch setting answers yes without asking, which includes child copies, since -f sets it.
    // Otherwise the answer falls back to no.
    if (cset.batch) return true;
    copy_blank();
    const char* q = msg_text(14093);
    int col = static_cast<int>(std::strlen(q)) + 2;
    if (col > 75) col = 75;
    return ask_yes_no(q, col, 'N');
}

}  // namespace

// ---- dictionary check ----

int dict_compare() {
    const std::string& name = cset.dict_name;
    // A name with ':' or '!' from its third character on is not compared and counts as a match.
    // The search starts at index 2 so that the colon of a drive letter, as in "c:dict", does not
    // count.
    if (name.size() > 2 && name.find_first_of(":!", 2) != std::string::npos) return 0;
    dict_layout_obj lo{"dist_objects", 'C', ' ', 0};
    dict_layout_field lf[1] = {{"record", DICT_OBJECT_LEN, 'A', 1, 0, 0}};
    std::string file = name + "O4";
    unsigned char* image = make_obj_desc(file.c_str(), &lo, lf, 1, nullptr, 0);
    // Without a descriptor or a distribution file that opens there is nothing to compare with, and
    // the result is 0, as for a match.
    if (!image) return 0;
    int h = io_dispatch(IO_OPEN, IOF_READ_ONLY | IOF_LOCAL, 0, file.data(), DICT_OBJECT_LEN, nullptr, 0, image);
    if (h < 0) {
        std::free(image);
        return 0;
    }
    int result = 0;
    unsigned char rec[DICT_OBJECT_LEN + 2];
    while (io_dispatch(IO_READ, IOF_NEXT | IOF_LOCAL, h, rec, DICT_OBJECT_LEN, nullptr, 0, image) == 0) {
        // Records whose first byte lies outside '!' to '}' take no part in the comparison; that
        // leaves out blanks and '~'.
        if (rec[0] < '!' || rec[0] > '}') continue;
        unsigned char db[DICT_OBJECT_LEN] = {};
        std::memcpy(db + DO_NAME, rec + DO_NAME, 30);
        // Each distribution record is looked up by name and must agree in id and record size; the
        // first difference settles the result. Objects that only the dictionary has go unnoticed,
        // because the loop runs over the distribution file.
        if (dict_object_read(-1, db, 1) < 0 || get_u16(db + DO_ID) != get_u16(rec + DO_ID) ||
            get_u16(db + DO_RECSIZE) != get_u16(rec + DO_RECSIZE)) {
            result = 1;
            break;
        }
    }
    // The close still needs the descriptor, so image is freed after it.
    io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, DICT_OBJECT_LEN, nullptr, 0, image);
    std::free(image);
    return result;
}

void dict_check(bool announce) {
    // Goes round at most twice. A first mismatch with a yes loads the distribution and raises
    // catalogue_loads to 1; a second mismatch then ends the run with status 2. A no ends it in the
    // first round.
    for (;;) {
        if (announce) copy_print("%s", msg_text(14088));
        if (dict_compare() == 0) {
            if (announce) {
                copy_print("%s", msg_text(14089));
                copy_blank();
            }
            return;
        }
        copy_blank();
        for (int m : {14090, 14091, 14092}) copy_print("%s", msg_text(m));
        copy_blank();
        // The distribution dictionary is loaded at most once in a run: when the dictionaries
        // still differ after that load, the run stops instead of loading again.
        if (cst.catalogue_loads > 0 || !answer_load()) {
            copy_blank();
            for (int m : {14094, 14095, 14096}) copy_print("%s", msg_text(m));
            copy_blank();
            copy_exit(2);
        }
        load_distribution();
        // The second comparison is silent when it succeeds, since the load has been shown already.
        announce = false;
    }
}

void dict_reload() {
    std::string dist = cset.dict_name + "O4.dat";
    // Must be called straight after the failed open, because iserrno still has to hold that open's
    // error; it is saved here before other calls can change it.
    int err = iserrno;
    // Only error 2 together with a distribution file at hand leads to the offer to load. Any other
    // failure is reported and ends the program, so a dictionary that exists but cannot be opened
    // is not loaded over.
    if (err != 2 || !file_exists(dist)) {
        copy_print("%s '%s' (errno=%d)", msg_text(14097), cset.dict_name.c_str(), err);
        copy_exit(2);
    }
    copy_print("%s", msg_text(14098));
    copy_print("%s", msg_text(14099));
    copy_blank();
    if (!answer_load()) {
        copy_blank();
        copy_print("%s", msg_text(14100));
        copy_print("%s", msg_text(14101));
        copy_blank();
        copy_exit(2);
    }
    load_distribution();
}

// ---- single copy ----

void single_copy() {
    std::vector<std::string>& w = cset.words;
    size_t i = 0;
    std::string src, dest, flat_file;
    bool src_flat = false, dest_flat = false;
    // Takes one side from the words. After "-" the following word is the flat file, so "- data.txt
    // customers" reads data.txt into customers. A second "-" is a usage error because flat_file is
    // already filled, so at least one side is a real object. The lambda relies on
    // show_usage_and_exit not returning; otherwise it would index past the words.
    auto take = [&](std::string& name, bool& is_flat) {
        if (i >= w.size()) show_usage_and_exit();
        name = w[i++].substr(0, 30);
        if (name == "-") {
            if (i >= w.size() || !flat_file.empty()) show_usage_and_exit();
            is_flat = true;
            flat_file = w[i++];
        }
    };
    take(src, src_flat);
    take(dest, dest_flat);
    if (i != w.size()) show_usage_and_exit();
    show_heading(14007);
    if (src_flat) copy_print("%s%s", msg_text(14009), flat_file.c_str());
    else copy_print("%s%s", msg_text(14010), src.c_str());
    if (dest_flat) copy_print("%s%s", msg_text(14011), flat_file.c_str());
    else copy_print("%s%s", msg_text(14012), dest.c_str());
    copy_blank();
    // Two flat sides cannot get this far, so equal names mean one object copied onto itself.
    if (src == dest) {
        copy_print("%s", msg_text(14013));
        copy_wait_ok();
        copy_exit(2);
    }
    if (open_dictionaries(cset.dict_name.c_str(), 0) != 0) {
        copy_print("%s '%s' (errno=%d)", msg_text(14097), cset.dict_name.c_str(), iserrno);
        copy_exit(2);
    }
    reset_desc_area();
    // A flat side has no dictionary entry and stays null here. It is derived below from the
    // descriptor of the other side, so that one must be built first.
    if (!src_flat) cst.src.obj = build_copy_desc(src.c_str(), 0);
    if (!dest_flat) cst.dest.obj = build_copy_desc(dest.c_str(), 1);
    cst.src.name = src;
    cst.dest.name = dest;
    close_dictionaries();
    if (!cst.object_fatal) {
        // 'P' is also the file type that unload_object writes and that a load with -l reads.
        char letter = cset.quoted ? 'P' : 'E';
        if (cst.src.obj && cst.dest.obj) {
            match_fields(false);
        } else if (src_flat && cst.dest.obj) {
            cst.src.obj = make_flat_desc(cst.dest.obj, 0, flat_file, letter);
            cst.src.flat = true;
        } else if (dest_flat && cst.src.obj) {
            cst.dest.obj = make_flat_desc(cst.src.obj, 1, cset.flat_dir + flat_file, letter);
            cst.dest.flat = true;
        }
    }
    if (cst.object_fatal) {
        copy_print("%s", msg_text(14014));
        copy_wait_ok();
        copy_exit(2);
    }
    // Must be set before open_copy_dest, which is the next step to use the destination.
    cst.dest.deferred = cset.deferred_index;
    if (!open_copy_source()) copy_exit(2);
    if (!open_copy_dest()) copy_exit(2);
    copy_records();
    copy_exit(0);
}

// ---- runs over the dictionary ----

namespace {

// The old file of an update copy is removed after a question (or its automatic answer).
void remove_old_prompt() {
    std::string old = copy_file_name(cst.src.obj);
    // Pause mode 2 and batch decide without a question. Pause mode 1 does so only while the object
    // had no errors, and mode 0 asks unless batch is set.
    bool automatic = cset.pause_mode == 2 || cset.batch || (cset.pause_mode != 0 && !cst.errors_shown && !cst.object_fatal);
    bool yes;
    if (automatic) {
        install_root_once();
        std::string sys = std::string(tvx_root()) + "sysinfo/";
        std::string path = obj_file_name(cst.src.obj);
        // The automatic answer is yes except for files under sysinfo/ in the installation root and
        // names that begin with "sysinfo.", both compared without regard to case. Those are kept,
        // and only a typed yes removes them.
        yes = strncasecmp(path.c_str(), sys.c_str(), sys.size()) != 0 && strncasecmp(old.c_str(), "sysinfo.", 8) != 0;
    } else {
        copy_blank();
        copy_blank();
        char q[300];
        std::snprintf(q, sizeof q, "%s '%s' (Y/N)?", msg_text(14000), old.c_str());
        yes = ask_yes_no(q, 78, 'N');
    }
    if (!yes) return;
    // The source is still open from the copy, so it is closed before its file is removed.
    close_side(cst.src);
    use_copy_level();
    if (remove_object(cst.src.obj) != 0) copy_print("%s %d %s", msg_text(14055), iserrno, msg_text(14066));
    else copy_print("%s", msg_text(14067));
}

// Copies one object of an update, load or data-area run from the older version's record.
void copy_object(const unsigned char* object_rec, const unsigned char* old_rec) {
    std::string name = text_field(object_rec + DO_NAME, 30);
    // The child is started with the same options and this one object, and finds the older version
    // again for itself. Nothing is copied here, so the caller's object marks say nothing about the
    // child's result.
    if (children_in_use()) {
        start_child_copy(name);
        return;
    }
    copy_print("%s %s", msg_text(14041), name.c_str());
    // Puts the object's name in the log file before the copy starts, so it can be read there while
    // a long copy is running.
    if (cst.log) std::fflush(cst.log);
    // copy_data_area fills in both sides before it calls, with a changed file name for the
    // destination, so a side is built only when it is still null.
    if (!cst.src.obj) {
        std::string old_name = text_field(old_rec + DO_NAME, 30);
        cst.src.obj = build_copy_desc(old_name.c_str(), 0, cset.load_kind == 2);
        // In a load the source is a plain file in place of the relational table, so its type is
        // changed to 'P' for -l or quoted data and to 'C' otherwise, and its key entry is set to
        // zero.
        if (cst.src.obj && cset.load_kind && cst.src.obj[OBJ_FILE_TYPE] == 'I') {
            cst.src.obj[OBJ_FILE_TYPE] = cset.load_kind == 2 || cset.quoted ? 'P' : 'C';
            put_be24(cst.src.obj + OBJ_KEYS, 0);
        }
        if (cst.src.obj && cset.load_kind == 1 && cset.quoted) {
            // The distribution's data file read as quoted lines has no extension.
        }
    }
    if (!cst.dest.obj) cst.dest.obj = build_copy_desc(name.c_str(), 1);
    // Update and load runs join the fields by id. A data-area copy without an update option has
    // update_run 0 and does not, as both sides come from the same object.
    if (!cst.object_fatal && cst.src.obj && cst.dest.obj) match_fields(cset.update_run != 0);
    close_dictionaries();
    if (cst.object_fatal || !cst.src.obj || !cst.dest.obj) {
        copy_print("%s", msg_text(14042));
        return;
    }
    cst.dest.deferred = cset.deferred_index;
    if (!open_copy_source()) return;
    if (!open_copy_dest()) return;
    int complete = copy_records();
    // Only a complete update copy offers to remove the old file. A load keeps its input files and
    // a data-area copy keeps its source.
    if (complete == 1 && !cset.load_kind && !cset.area_copy) remove_old_prompt();
}

void unload_object(const unsigned char* rec) {
    std::string name = text_field(rec + DO_NAME, 30);
    if (children_in_use()) {
        start_child_copy(name);
        return;
    }
    copy_print("%s %s", msg_text(14041), name.c_str());
    // With "-w out", a file name of cust and version 3, the result is out/cust3.dif. A version of
    // blank or below adds nothing.
    std::string file = cset.flat_dir + text_field(rec + DO_FILE, 40);
    if (rec[DO_VERSION] > ' ') file += static_cast<char>(rec[DO_VERSION]);
    file += ".dif";
    cst.src.obj = build_copy_desc(name.c_str(), 0);
    if (!cst.src.obj) return;
    cst.dest.obj = make_flat_desc(cst.src.obj, 1, file, 'P');
    cst.dest.flat = true;
    close_dictionaries();
    cst.dest.deferred = cset.deferred_index;
    if (!open_copy_source()) return;
    if (!open_copy_dest()) {
        close_side(cst.src);
        return;
    }
    copy_records();
}

// The file name of an older version as a load or update looks for it.
std::string version_file(const unsigned char* rec) {
    std::string p = object_path(rec);
    if (cset.load_kind == 2) p += ".dif";
    else if (cset.load_kind == 1 && !cset.quoted && rec[DO_TYPE] == 'I') p += ".dat";
    return p;
}

// Finds the source of an object without data along its chain of old ids; copies from it.
void fill_object(const unsigned char* rec) {
    // An update starts with the previous version, a load of a type 'I' object with the object
    // itself. For id 30 with old id 20, whose old id is 10, an update tries 20 and 10, while a
    // load tries 30, 20 and 10. An id of 0 ends the chain.
    int id = get_u16(rec + DO_OLD_ID);
    if (cset.load_kind && rec[DO_TYPE] == 'I') id = get_u16(rec + DO_ID);
    std::string name = text_field(rec + DO_NAME, 30);
    unsigned char old[DICT_OBJECT_LEN] = {};
    bool found = false;
    for (int steps = 0; id > 0; ++steps) {
        // Ends a chain that leads back into itself: fifty records are read at most, and a further
        // id makes the object fatal.
        if (steps >= OLD_ID_STEPS) {
            copy_print("%s '%s'", msg_text(14036), name.c_str());
            cst.object_fatal = true;
            raise_status(1);
            return;
        }
        std::memset(old, 0, sizeof old);
        put_be16(old + DO_ID, id);
        // An id that the dictionary does not hold ends the search quietly, and the object stays
        // without data.
        if (dict_object_read(0, old, 2) < 0) return;
        bool relational = old[DO_TYPE] == 'I' || old[DO_TYPE] == 'D';
        if (cset.load_kind || !relational) {
            if (file_exists(version_file(old))) {
                found = true;
                break;
            }
        } else {
            int e = table_exists(object_path(old));
            if (e == 0) {
                found = true;
                break;
            }
            if (e == 1) {
                // Each probe uses room in the descriptor area. Releasing back to the mark keeps a
                // long chain from filling it, and leaves it ready for the real source descriptor.
                unsigned char* mark = desc_mark();
                std::string old_name = text_field(old + DO_NAME, 30);
                unsigned char* probe = build_copy_desc(old_name.c_str(), -1);
                if (!probe) {
                    raise_status(1);
                    return;
                }
                use_copy_level();
                int r = do_open(probe, 0, 0x202, 0, 1);
                // Saved at once, because the calls that follow may change iserrno.
                int err = iserrno;
                if (r == 0) close_object(probe, 0);
                desc_release(mark);
                cst.objects[0] = obj_info{};
                if (r == 0) {
                    found = true;
                    break;
                }
                // Gives up on this object without a message and without raising the status.
                if (err == 1792) return;
                // Error 2 means that this version has no table, so the loop goes on to the next
                // older one. Any other error stops the search, since an older version might
                // otherwise be copied while a newer one exists.
                if (err != 2) {
                    copy_print("%s %d %s '%s'", msg_text(14034), err, msg_text(14035), object_path(old).c_str());
                    cst.object_fatal = true;
                    raise_status(1);
                    return;
                }
            }
        }
        id = get_u16(old + DO_OLD_ID);
    }
    if (!found) return;
    copy_object(rec, old);
    if (!children_in_use()) copy_blank();
    // Pause mode 0 waits after every object, mode 1 only after errors, mode 2 not at all. The
    // marks tested here are cleared two steps later, so the order matters.
    if (cset.pause_mode != 2 && (cset.pause_mode == 0 || cst.object_fatal || cst.errors_shown)) copy_wait_ok();
    if (cset.pause_mode == 0) clear_message_area();
    cst.object_fatal = cst.errors_shown = false;
    reopen_dictionaries();
}

// One object of a run.
void run_object(const unsigned char* rec) {
    cst.object_fatal = false;
    std::string name = text_field(rec + DO_NAME, 30);
    if (cset.verbose) copy_print("%s %s", msg_text(14033), name.c_str());
    int type = rec[DO_TYPE];
    bool relational = type == 'I' || type == 'D';
    if (cset.unload || cset.load_kind) {
        // Unloading and loading with -i concern type 'I' objects only; a load with -l takes the
        // other types too. All three leave out objects whose path is not inside the current
        // directory.
        if ((cset.unload || cset.load_kind == 1) && type != 'I') return;
        if (!inside_cur_dir(object_path(rec))) return;
    }
    reset_desc_area();
    bool missing;
    // With truncate a load replaces what is there, so the object counts as missing whether or not
    // it holds data.
    if (cset.load_kind && cset.truncate) {
        missing = true;
    } else if (relational) {
        int e = table_exists(object_path(rec));
        if (e == 1) {
            unsigned char* d = build_copy_desc(name.c_str(), 1);
            if (!d) {
                raise_status(1);
                return;
            }
            cst.dest.obj = d;
            use_copy_level();
            // Opening the object is the test for its existence: success means it has data, error 2
            // means it is missing, and anything else is reported and the object is passed over
            // with status 1.
            int r = do_open(d, 0, 0x202, 0, 1);
            int err = iserrno;
            if (r == 0) {
                close_object(d, 0);
                missing = false;
            } else if (err == 2) {
                missing = true;
            } else {
                copy_blank();
                copy_print("%s %d %s '%s'", msg_text(14034), err, msg_text(14035), object_path(rec).c_str());
                copy_blank();
                raise_status(1);
                return;
            }
            // Drops the probe's descriptor, so that those of the copy are built in a fresh area.
            reset_desc_area();
        } else {
            missing = e != 0;
        }
    } else {
        missing = !file_exists(object_path(rec));
    }
    // An unload needs data and passes over missing objects. The other runs do the reverse: an
    // object that already has data is left as it is, so a repeated run fills only what is still
    // missing.
    if (cset.unload) {
        if (!missing) {
            unload_object(rec);
            if (!children_in_use()) copy_blank();
            cst.object_fatal = cst.errors_shown = false;
            reopen_dictionaries();
        }
        return;
    }
    if (missing) fill_object(rec);
}

}  // namespace

void dictionary_run() {
    cst.start_time = static_cast<long>(std::time(nullptr));
    // A first word of digits alone is taken as the number of parallel copies and removed, so "4
    // customers orders" copies two objects with up to four children.
    if (!cset.words.empty() && !cset.words[0].empty() &&
        cset.words[0].find_first_not_of("0123456789") == std::string::npos) {
        cset.process_count = std::atoi(cset.words[0].c_str());
        cset.words.erase(cset.words.begin());
    }
    // A child does its one object itself; with a count of its own it would start children in turn.
    if (child()) cset.process_count = 0;
    if (children_in_use()) cst.children.assign(static_cast<size_t>(cset.process_count), -1);
    if (child()) {
        // The log of a child is the temporary file named by -f, which the parent shows and
        // removes. It is created without rotation, so the generations of tvxtransfer.log stay
        // untouched.
        if (!open_log(cset.child_file, false)) {
            msg_printf("%s", msg_text(14022));
            copy_exit(2);
        }
    } else {
        if (!open_log("tvxtransfer.log", true)) {
            msg_printf("%s", msg_text(14022));
            copy_exit(2);
        }
        cst.log_name = "tvxtransfer.log";
        std::fprintf(cst.log, "%s\n", cset.unload      ? "TVXTRANSFER LOG FILE - UNLOADING DATA"
                                      : cset.load_kind ? "TVXTRANSFER LOG FILE - LOADING DATA"
                                                       : "TVXTRANSFER LOG FILE - UPDATING DATA FOR NEW VERSIONS");
        std::fprintf(cst.log, "Dictionary %s\nDirectory %s\n\n", cset.dict_name.c_str(), cst.cur_dir.c_str());
        show_heading(cset.unload ? 14023 : cset.load_kind ? 14024 : 14025);
    }
    rdbms_connect_pending();
    if (open_dictionaries(cset.dict_name.c_str(), 0) != 0) dict_reload();
    dict_check(true);

    unsigned char rec[DICT_OBJECT_LEN] = {};
    if (!cset.words.empty()) {
        for (const std::string& word : cset.words) {
            std::memset(rec, 0, sizeof rec);
            std::strncpy(reinterpret_cast<char*>(rec + DO_NAME), word.substr(0, 30).c_str(), 30);
            // The object before this one may have closed the dictionaries, and the lookup needs
            // them open.
            reopen_dictionaries();
            // An unknown name is reported and raises the status to 1, but the remaining names are
            // still handled.
            if (dict_object_read(0, rec, 1) < 0) {
                copy_blank();
                copy_print("%s: %s", msg_text(14112), word.substr(0, 30).c_str());
                copy_blank();
                raise_status(1);
                continue;
            }
            run_object(rec);
        }
    } else {
        each_object([](const unsigned char* obj, const std::string&) {
            run_object(obj);
            // each_object finds its place again in the dictionary after this call, so the
            // dictionaries must be open when it returns.
            reopen_dictionaries();
        });
    }
    // Children may still be running when the walk ends. Their output and exit codes are collected
    // before the elapsed time is printed.
    if (children_in_use()) wait_child_copies(true);
    if (!child()) {
        long secs = static_cast<long>(std::time(nullptr)) - cst.start_time;
        copy_blank();
        copy_print("Elapsed time: %ld.%ld minutes", secs / 60, secs % 60);
    }
    close_dictionaries();
    copy_exit(0);
}

// ---- data-area copy ----

void copy_data_area(const std::string& src_arg, const std::string& dest_dir) {
    // An area copy runs wholly in this process, whatever the options said.
    cset.process_count = 0;
    cset.child_file.clear();
    std::string src_dir = src_arg;
    // The source must be the current directory, because inside_cur_dir measures the object paths
    // against it. After the move the stored directory is set anew and the remembered schema
    // dropped, as both belonged to the old place.
    if (strcasecmp(src_dir.c_str(), cst.cur_dir.c_str()) != 0) {
        if (chdir(src_dir.c_str()) != 0) {
            msg_printf("%s", msg_text(14026));
            copy_exit(2);
        }
        char b[4096];
        cst.cur_dir = getcwd(b, sizeof b) ? b : src_dir;
        set_cur_dir(cst.cur_dir.c_str());
        sql_forget_cwd_schema();
    }
    // The last directory name without trailing separators, cut to 40 characters: /data/live/ gives
    // live.
    auto last_part = [](std::string p) {
        while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
        size_t s = p.find_last_of("/\\");
        return (s == std::string::npos ? p : p.substr(s + 1)).substr(0, 40);
    };
    std::string src_last = last_part(cst.cur_dir);
    if (dest_dir.find_first_of("/\\") == std::string::npos) {
        copy_print("%s", msg_text(14037));
        copy_exit(2);
    }
    std::string dest_last = last_part(dest_dir);
    // The last names must differ even when the paths do: /a/live and /b/LIVE are refused, since
    // case does not count.
    if (strcasecmp(src_last.c_str(), dest_last.c_str()) == 0) {
        copy_print("%s", msg_text(14038));
        copy_exit(2);
    }
    // The log goes to the destination, so a directory that is missing or cannot be written is
    // found before any data is touched.
    std::string log = dest_dir + "/tvxtransfer.log";
    if (!open_log(log, true)) {
        msg_printf("%s", msg_text(14039));
        copy_exit(2);
    }
    std::fprintf(cst.log, "TVXTRANSFER LOG FILE - COPY RDBMS DATA AREA\nDictionary %s\nSource Directory %s\n\n"
                          "Destination Directory %s\n\n",
                 cset.dict_name.c_str(), cst.cur_dir.c_str(), dest_dir.c_str());
    if (cst.window) {
        win_clear(cst.window);
        win_print(cst.window, SO_BOLD | SO_UNDERLINE | SO_DIM, 0, 1, msg_text(14027));
        char text[400];
        std::snprintf(text, sizeof text, "Dict: %s", cset.dict_name.c_str());
        win_print(cst.window, SO_RIGHT | SO_DIM, 0, std::max(0, 72 - static_cast<int>(cset.dict_name.size())), text);
        std::snprintf(text, sizeof text, "%s %s", msg_text(14028), cst.cur_dir.c_str());
        win_print(cst.window, 0, 1, std::max(0, 60 - static_cast<int>(src_arg.size())), text);
        std::snprintf(text, sizeof text, "%s %s", msg_text(14029), dest_dir.c_str());
        win_print(cst.window, 0, 2, std::max(0, 55 - static_cast<int>(dest_dir.size())), text);
        // This heading has three rows where the others have two, so the first page starts one row
        // lower.
        cst.line = 4;
    }
    rdbms_connect_pending();
    if (open_dictionaries(cset.dict_name.c_str(), 0) != 0) dict_reload();
    dict_check(true);

    each_object([&](const unsigned char* obj, const std::string& name) {
        cst.object_fatal = false;
        if (cset.verbose) copy_print("%s %s", msg_text(14033), name.c_str());
        bool relational = obj[DO_TYPE] == 'I' || obj[DO_TYPE] == 'D';
        std::string path = object_path(obj);
        // -z takes relational objects only, -Z also the other types; both require a path inside
        // the source directory.
        bool take = (cset.area_copy == 2 || relational) && inside_cur_dir(path);
        if (take) {
            reset_desc_area();
            int exists = relational ? table_exists(path) : 1;
            if (exists == -1) take = false;
            if (take) cst.src.obj = build_copy_desc(name.c_str(), 0);
            if (take && !cst.src.obj) {
                raise_status(1);
                take = false;
            }
            // Objects of every type are probed by opening them. One that is missing, error 2, is
            // left out silently, while other errors are reported and raise the status to 1.
            if (take && exists != 0) {
                use_copy_level();
                int r = do_open(cst.src.obj, 0, 0x202, 0, 1);
                int err = iserrno;
                if (r == 0) {
                    close_object(cst.src.obj, 0);
                } else {
                    take = false;
                    if (err != 2) {
                        copy_blank();
                        copy_print("%s %d %s '%s'", msg_text(14034), err, msg_text(14035), path.c_str());
                        copy_blank();
                        raise_status(1);
                    }
                }
            }
            if (take) {
                cst.dest.obj = build_copy_desc(name.c_str(), 1);
                // A source that cannot be described only costs that object, but a destination that
                // cannot ends the whole run.
                if (!cst.dest.obj) copy_exit(2);
                std::string file = dest_dir;
                // dest_dir holds at least one separator, as checked above, so back() has a
                // character to look at.
                if (file.back() != '/' && file.back() != '\\') file += '/';
                std::string own = text_field(obj + DO_FILE, 40);
                size_t s = own.find_last_of("/\\");
                file += s == std::string::npos ? own : own.substr(s + 1);
                // The destination has the same dictionary entry as the source and differs only in
                // its file: for /b/area and an own file sales/cust it becomes /b/area/cust. The
                // change must come before copy_object opens it.
                put_be24(cst.dest.obj + OBJ_FILE, op_offset(put_name(file.c_str())));
                copy_object(obj, obj);
                copy_blank();
                // Unlike a dictionary run, an area copy stops at the first fatal object or at
                // status 2.
                if (cst.object_fatal || cst.copy_status >= 2) {
                    copy_print("%s", msg_text(14040));
                    copy_exit(2);
                }
                cst.object_fatal = cst.errors_shown = false;
                reopen_dictionaries();
            }
        }
    });
    close_dictionaries();
    copy_exit(0);
}

// ---- child copies ----

void start_child_copy(const std::string& object) {
    for (;;) {
        size_t slot = 0;
        while (slot < cst.children.size() && cst.children[slot] >= 0) ++slot;
        // With all slots taken, waits for one child to end and looks again, so with a count of 2
        // the third object starts when one of the first two is done.
        if (slot == cst.children.size()) {
            wait_child_copies(false);
            continue;
        }
        char out[64];
        // The process id keeps two runs in one directory apart, and the slot keeps the children
        // apart. show_child_output builds the same name, so the two formats must agree.
        std::snprintf(out, sizeof out, "tvxtransfer_%d_%zu.tmp", static_cast<int>(getpid()), slot);
        std::string program = program_path();
        std::vector<std::string> words{"tvxtransfer"};
        words.insert(words.end(), cset.option_words.begin(), cset.option_words.end());
        // Comes after the user's options so that its batch setting and pause mode 2 win over an
        // earlier -n or -y; a child must not wait for a key.
        words.push_back("-f");
        words.push_back(out);
        words.push_back(object.substr(0, 30));
        // Holds pointers into words, which must not change from here until the spawn.
        std::vector<const char*> argv;
        for (const std::string& w : words) argv.push_back(w.c_str());
        argv.push_back(nullptr);
        pid_t pid = proc_spawn(program.c_str(), argv.data(), nullptr, false);
        if (pid < 0) {
            // Saved before the messages, which could change errno.
            int e = errno;
            copy_blank();
            copy_print("Can't execute: %s (errno=%d)", program.c_str(), e);
            copy_print("NOTE: Object not processed: %s", object.c_str());
            copy_blank();
            // The object is given up and the slot stays free, so the run goes on with the next
            // object and ends with status 2 at least.
            raise_status(2);
            return;
        }
        cst.children[slot] = pid;
        // A passing line, which the next message takes the place of.
        copy_show("Invoking %s process ...", object.c_str());
        if (cset.verbose) copy_print("Invoked tvxtransfer (%zu)", slot);
        return;
    }
}

// With all false, returns as soon as one child has ended and freed its slot; with true, when none
// is left. Output is shown in the order in which the children end, not in which they started.
void wait_child_copies(bool all) {
    for (;;) {
        bool any = false;
        for (int pid : cst.children) any = any || pid >= 0;
        if (!any) return;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            // A signal that interrupts the wait only repeats it. After any other error no child
            // can be waited for, so all slots are freed; otherwise start_child_copy would look for
            // a free one without end.
            if (errno == EINTR) continue;
            for (int& c : cst.children) c = -1;
            return;
        }
        for (size_t slot = 0; slot < cst.children.size(); ++slot) {
            if (cst.children[slot] != pid) continue;
            cst.children[slot] = -1;
            // A child ended by a signal has no exit code and counts as 2. Code 1 raises the status
            // to 1 and any other code but 0 raises it to 2.
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
            if (code == 1) raise_status(1);
            else if (code != 0) raise_status(2);
            show_child_output(static_cast<int>(slot));
            if (!all) return;
        }
    }
}

// Repeats the child's log through copy_print, so it appears in the window and in the parent's log.
// Without a file there is nothing to show.
void show_child_output(int slot) {
    char name[64];
    std::snprintf(name, sizeof name, "tvxtransfer_%d_%d.tmp", static_cast<int>(getpid()), slot);
    FILE* f = std::fopen(name, "r");
    if (!f) return;
    if (cset.verbose) copy_print("Output of tvxtransfer (%d):", slot);
    char piece[100];
    // Reads at most 98 characters at a time, so a longer line is shown as several: 150 characters
    // give one line of 98 and one of 52.
    while (std::fgets(piece, 99, f)) {
        size_t n = std::strlen(piece);
        while (n && (piece[n - 1] == '\n' || piece[n - 1] == '\r')) piece[--n] = 0;
        // An empty line becomes a space, because copy_print drops empty text.
        copy_print("%s", piece[0] ? piece : " ");
    }
    std::fclose(f);
    std::remove(name);
}
