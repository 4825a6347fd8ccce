// CALL, COMMAND and QUERY: program levels for in-process calls, child processes started from an
// argument vector, and the hand-back of returned values.
#include "engine/call.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "engine/debug.h"
#include "engine/exit.h"
#include "engine/interp.h"
#include "engine/loader.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/run_stats.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "foundation/signals.h"
#include "foundation/tempfile.h"
#include "foundation/value.h"
#include "records/obj_close.h"
#include "screen/gui.h"
#include "screen/key_script.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/state.h"

extern char** environ;

namespace {

const unsigned char* at(uint32_t off) { return op_table_base + off; }

// An argument vector that owns its texts and ends with a null entry.
struct arg_vector {
    std::vector<char*> items;
    ~arg_vector() { for (char* p : items) std::free(p); }
    // A null text is stored as an empty one, because a null entry in the middle would end the
    // argument vector early.
    void add(const char* text) { add_owned(strdup(text ? text : "")); }
    // Takes over a text that was allocated with malloc; the destructor frees it. A null here
    // counts as a failed allocation.
    void add_owned(char* text) {
        if (!text) fatal_error("Could not allocate memory");
        items.push_back(text);
    }
    // The entries with the null entry after them (valid until the next add).
    char** terminated() {
        // Pushing and popping leaves the null in the storage just behind the last text, while
        // items.size() still counts the texts alone. The destructor therefore never meets it.
        items.push_back(nullptr);
        char** v = items.data();
        items.pop_back();
        return v;
    }
};

// Whether an argument chain is one whole array: a lone push of a field of two or more
// occurrences without a subscript.
bool whole_array(uint32_t chain, uint32_t* fld, const unsigned char** obj) {
    if (!chain) return false;
    const unsigned char* s = at(chain);
    // The next-step and subscript offsets must both be zero. Both outputs are filled only after
    // this test, so a caller may read them only when the answer is true.
    if (s[OPR_OPCODE] != OP_PUSH_FIELD || get_be24(s + OPR_NEXT) || get_be24(s + OPR_C)) return false;
    *fld = get_be24(s + OPR_B);
    *obj = get_be24(s + OPR_A) ? at(get_be24(s + OPR_A)) : nullptr;
    return fd_occurs(at(*fld)) >= 2;
}

// The PARAMETERS of a run block as texts. Each node takes one unit of the budget; with
// per_element every element of a whole array takes one too.
void add_parameters(arg_vector& av, const unsigned char* block, bool per_element) {
    uint32_t max = get_be24(block + RUN_MAX_PARAMS);
    // Without a maximum operand the limit is 9999 nodes.
    int budget = max ? int_operand(max, 0) : 9999;
    for (uint32_t n = get_be24(block + RUN_PARAMS); n; n = get_be24(at(n))) {
        if (budget <= 0) break;
        --budget;
        uint32_t chain = get_be24(at(n) + ARGN_CHAIN);
        uint32_t fld;
        const unsigned char* obj;
        if (whole_array(chain, &fld, &obj)) {
            const unsigned char* f = at(fld);
            int occurs = fd_occurs(f);
            for (int i = 0; i < occurs; ++i) {
                // The first element is paid for by its node. With a budget of 3, an array of five
                // gives three texts: the node takes one unit, elements 2 and 3 take the others,
                // and element 4 stops the loop. Without per_element all five are added for one
                // unit.
                if (per_element && i > 0) {
                    if (budget <= 0) break;
                    --budget;
                }
                unsigned char* src = field_addr_sub(nullptr, fld, obj, 0, i + 1);
                // Each element is pushed on an emptied stack, so nothing the caller still needs
                // may be lying on it.
                expr_stack.top = -1;
                uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
                expr_push(src, size, f[FD_TYPE]);
                char text[1124];
                // A number is written with the decimals of its field; -1 stands for a field that
                // is not a number.
                stack_to_text(text, sizeof text, fld_is_number(size) ? fld_decimals(size) : -1);
                av.add(text);
            }
            curr_sub = 0;
        } else {
            // The text from chain_text belongs to the vector from here on, so it must not be freed
            // separately.
            av.add_owned(chain_text(chain));
        }
    }
}

void chdir_or_fail(const char* path) {
    if (!change_dir(path)) fatal_error("CAN'T CHDIR TO '%s'", path);
}

// Into the HOME directory of the run record at b, when it names one: whether it does.
bool enter_home(const unsigned char* b) {
    if (!get_be24(b + RUN_HOME)) return false;
    char home[260];
    chain_to_text(get_be24(b + RUN_HOME), home, sizeof home);
    chdir_or_fail(home);
    return true;
}

// The tables of a level stay mapped across a call: their mappings are offered for release
// with keep set, which releases nothing.
void release_table_mappings(prog_ctx* table) {
    if (table->table_map) unmap_file(table->table_map, 1);
    if (table->image_map) unmap_file(table->image_map, 1);
}

// Appends the level at the tail. The list must already hold a level, since the walk starts by
// reading first_level->next.
void link_level(prog_ctx* level) {
    rec_level* last = first_level;
    while (last->next) last = last->next;
    last->next = level;
    level->next = nullptr;
}

// Looks for the predecessor, so the first level itself can't be removed this way. A level that is
// not in the list only gets its next pointer cleared.
void unlink_level(prog_ctx* level) {
    for (rec_level* l = first_level; l; l = l->next) {
        if (l->next == level) {
            l->next = level->next;
            break;
        }
    }
    level->next = nullptr;
}

// Frees a null-terminated vector and its texts, all from malloc; a null vector is accepted.
void free_vector(char** v) {
    if (!v) return;
    for (char** p = v; *p; ++p) std::free(*p);
    std::free(v);
}

}  // namespace

// Answers 1 or 0, with errno set on failure. CWD is changed only after chdir succeeded, so the
// environment a child inherits names the real directory.
int change_dir(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return 0;
    }
    if (chdir(path) != 0) return 0;
    setenv("CWD", path, 1);
    return 1;
}

// Runs the program in this process on a level of its own: operands are evaluated on the caller's
// level, the new level is linked, loaded and run, then everything is taken down before the
// returned values are stored. Answers 1 when the program ran, 0 when it did not load, has no entry
// procedure or was unwound.
int call_program(uint32_t block, uint32_t error_block_end) {
    const unsigned char* b = at(block);
    uint16_t flags = get_u16(b + RUN_FLAGS);
    // These flags ask for a separate process, so the call is passed on as a child start.
    if (flags & (RUNF_EXTERNAL | RUNF_BACKGROUND | RUNF_BATCH | RUNF_LEAVE_FILES_OPEN)) {
        if (flags & RUNF_EXTERNAL) close_all_objects(0);
        return spawn_program(OP_CALL, block, error_block_end);
    }
    // A negative value means that no exit status has been set yet; after a normal run it becomes
    // 0.
    prog_exit_status = -2;
    prog_ctx* remembered = current_level;
    prog_ctx* caller_level = cur_prog;
    status_flush();
    close_all_objects(0);
    // HOME is entered before the name and the parameters are evaluated and before the program is
    // loaded, so relative paths in those steps start from there.
    bool has_home = enter_home(b);
    arg_vector av;
    av.add_owned(chain_text(get_be24(b + RUN_NAME)));
    add_parameters(av, b, false);
    for (prog_ctx* t = caller_level->tables; t; t = t->next_table) {
        set_level(t);
        debug_save();
    }
    set_level(remembered);
    for (prog_ctx* t = caller_level->tables; t; t = t->next_table) release_table_mappings(t);

    prog_ctx* level = new prog_ctx;
    std::snprintf(level->help_file, sizeof level->help_file, "%s", remembered->help_file);
    level->help_number = remembered->help_number;
    std::snprintf(level->data_area, sizeof level->data_area, "%s", caller_level->data_area);
    level->level = level;
    level->tables = level;
    level->running = level;
    level->caller = remembered;
    // The program name is not counted: a name and two parameters give argc 2. The vector av keeps
    // owning the texts, so it must outlive the level.
    level->argc = static_cast<int16_t>(av.items.size() - 1);
    level->argv = av.terminated();
    level->env_start = environ;
    // Taken after HOME was entered, so the new level starts with that directory as its own.
    if (!getcwd(level->cwd, sizeof level->cwd)) level->cwd[0] = 0;
    link_level(level);
    set_level(level);
    int result = 0;
    try {
        if (load_program(level->argv[0], error_block_end != 0, has_home ? 1 : 0) == 0) {
            // A program without an entry procedure leaves result at 0, the same as one that failed
            // to load.
            uint32_t entry = get_be24(level->ops + OPH_ENTRY);
            if (entry) {
                bool debugging = (get_be16(level->ops + OPH_FLAGS) & OPF_DEBUG) != 0;
                if (debugging) debug_program_start();
                run_procedure(entry, 0, 0, 0, 0, 0, nullptr);
                if (debugging) debug_program_end();
                result = 1;
                // Only the low byte is kept, as with a process exit code: 259 becomes 3.
                prog_exit_status = prog_exit_status < 0 ? 0 : static_cast<int16_t>(prog_exit_status & 0xFF);
                if (stats_on()) stats_all_levels();
            }
        }
    } catch (const level_unwind&) {
        // An unwind during loading or running ends the call as not run; the clean-up below still
        // takes place.
        result = 0;
    }
    set_level(level);
    status_flush();
    char** returned = nullptr;
    if (result == 1) {
        // The returned values are detached before the level is closed and deleted. Clearing the
        // pointer keeps free_vector below from freeing them; after a failed run they stay attached
        // and are freed there.
        returned = level->returned;
        level->returned = nullptr;
    }
    close_program_levels();
    free_vector(level->returned);
    unlink_level(level);
    delete level;
    expr_stack.top = -1;
    set_level(remembered);
    debug_restore();
    char here[260];
    // After a HOME change the way back is always taken; otherwise only if the called program left
    // another directory current, or the current one can't be read.
    if (has_home || !getcwd(here, sizeof here) || std::strcmp(here, caller_level->cwd) != 0)
        chdir_or_fail(caller_level->cwd);
    set_cur_dir(caller_level->cwd);
    // b still points into the caller's table, which is why that table has to stay mapped during
    // the call. If values are expected and none were returned, return_values ends the program.
    uint32_t returns = get_be24(b + RUN_RETURNS);
    if (result == 1 && returns) return_values(returns, returned ? returned : nullptr, nullptr);
    free_vector(returned);
    return result;
}

// Builds the argument vector in the order program, options, name, parameters, starts the child and
// turns its status into 1 (ran) or 0 (failed). Only CALL can bring values back, through a
// temporary file.
int spawn_program(int opcode, uint32_t block, uint32_t error_block_end) {
    const unsigned char* b = at(block);
    uint16_t flags = get_u16(b + RUN_FLAGS);
    status_flush();
    prog_exit_status = -2;
    // Only BACKGROUND goes on without the child; BATCH waits for it like a plain start.
    bool background = (flags & RUNF_BACKGROUND) != 0;
    arg_vector av;
    char ret_file[300] = "";
    uint32_t returns = opcode == OP_CALL ? get_be24(b + RUN_RETURNS) : 0;
    // A run without a display (a batch run, or keys from a script) has nobody to answer a
    // child's windows: the child runs headless too.
    bool headless = batch_mode || !gui_get_backend() || key_script_playing();
    if (opcode == OP_CALL) {
        av.add((std::string(tvx_bin_dir()) + "tvxrun").c_str());
        if (returns) {
            std::snprintf(ret_file, sizeof ret_file, "%s/RetXXXXXX", temp_dir());
            // mkstemp creates the file, which reserves the name. The handle is closed at once
            // because the child gets only the path, after -p.
            int fd = mkstemp(ret_file);
            if (fd < 0) fatal_error("Can't open return parameters file (err=%d)", errno);
            close(fd);
            av.add("-p");
            av.add(ret_file);
        }
        if (input_timeout_minutes > 0) {
            av.add("-t");
            av.add(std::to_string(input_timeout_minutes).c_str());
        }
        if (headless || (flags & RUNF_BATCH)) av.add("-b");
        if (cur_prog->data_area[0]) {
            av.add("-d");
            av.add(cur_prog->data_area);
        }
    } else if (opcode == OP_QUERY) {
        av.add((std::string(tvx_bin_dir()) + "tvxquery").c_str());
        if (flags & (RUNF_SPOOL | RUNF_NO_PAUSE))
            av.add((std::string("-") + ((flags & RUNF_SPOOL) ? "r" : "") + ((flags & RUNF_NO_PAUSE) ? "p" : "")).c_str());
        if (headless) av.add("-b");
    }
    bool has_home = enter_home(b);
    char name[260];
    chain_to_text(get_be24(b + RUN_NAME), name, sizeof name);
    auto drop_ret_file = [&]() {
        if (ret_file[0]) unlink(ret_file);
    };
    // With an error block, a program whose .op6 table is not on the path is answered with 0 before
    // any child is started, and without a message.
    if (opcode == OP_CALL && error_block_end) {
        char table[261], found[260];
        std::snprintf(table, sizeof table, "%s", name);
        path_set_ext(table, ".op6", sizeof table);
        if (find_on_path(found, table, 0) < 0) {
            drop_ret_file();
            return 0;
        }
    }
    std::string shell;
    if (opcode == OP_COMMAND) {
        // The user's command line goes to the shell; the parameters follow as its positional
        // parameters, never spliced into the line.
        const char* sh = std::getenv("SHELL");
        shell = sh && *sh ? sh : "/bin/sh";
        av.add(shell.c_str());
        av.add("-c");
        av.add((std::string(name) + " \"$@\"").c_str());
    }
    // For a COMMAND this entry becomes the shell's $0, so the parameters start at $1. The line "ls
    // -l" with parameter "a b" runs ls -l with one further argument, blank included.
    av.add(name);
    add_parameters(av, b, true);
    char** argv = av.terminated();
    int status;
    if (background) {
        // Any answer but -1 means the child was started; its later exit code is not seen here.
        status = run_program(argv[0], argv, nullptr) == -1 ? -1 : 0;
    } else {
        sig_clear_ready();
        scr_suspend();
        if (opcode == OP_COMMAND && !(flags & RUNF_NO_XTERM)) status = run_in_terminal(argv[0], argv, nullptr);
        else status = run_program_wait(argv[0], argv, nullptr);
        sig_release();
    }
    if (!(flags & RUNF_NO_REFRESH) && !background) scr_resume(1);
    after_child();
    if (!(flags & RUNF_BATCH) && has_home) chdir_or_fail(cur_prog->cwd);
    int result = 0;
    // The order of these tests matters. A nonzero status of a batch run or a query is a failure
    // whatever its cause, so both are sorted out before the test for a normal exit. A called
    // program or command that exits with 3 (status 0x0300) still counts as run, with exit status
    // 3.
    if (status == 0) {
        prog_exit_status = 0;
        result = 1;
        if (returns) return_values(returns, nullptr, ret_file);
    } else if (status == -1) {
        msg_printf("Can't execute '%s'", name);
    } else if (flags & RUNF_BATCH) {
        if (!error_block_end) msg_printf("Error executing batch program '%s'", "bin/tvxjobs");
    } else if (opcode == OP_QUERY) {
        status_flush();
        if (!error_block_end) msg_printf("Error executing QUERY '%s'", name);
    } else if ((status & 0xFF) == 0) {
        prog_exit_status = static_cast<int16_t>((status >> 8) & 0xFF);
        result = 1;
        if (returns) return_values(returns, nullptr, ret_file);
    } else if (opcode == OP_COMMAND) {
        msg_printf("'%s' terminated with signal %d", name, status & 0x7F);
        prog_exit_status = -1;
    } else if (!error_block_end) {
        msg_printf("Error executing 4GL program '%s'", name);
    }
    // After a success return_values has already removed the file.
    if (result == 0) drop_ret_file();
    return result;
}

// Stores the values, in order, into the fields of the list, from the vector of an in-process call
// or the file of a child, one line per value. Too few values end the program; surplus ones are
// ignored. The file is removed in either case.
void return_values(uint32_t list, char** values, const char* file) {
    if (!values && !file) fatal_error("Return values expected from child program but not received");
    FILE* in = nullptr;
    if (file) {
        // Out of file handles: free a file slot and try again, a bounded number of times.
        for (int tries = 0; !(in = std::fopen(file, "r")) && (errno == EMFILE || errno == ENFILE) && tries < 64; ++tries)
            free_one_file();
        if (!in) fatal_error("Can't open return parameters file (err=%d)", errno);
    }
    auto next_value = [&](char* buf, size_t size) -> bool {
        if (in) {
            if (!std::fgets(buf, static_cast<int>(size), in)) return false;
            size_t n = std::strlen(buf);
            while (n > 0 && static_cast<unsigned char>(buf[n - 1]) <= 32) buf[--n] = 0;
            return true;
        }
        if (!*values) return false;
        // Only the local pointer moves on, so the caller can still free the vector from its start.
        std::snprintf(buf, size, "%s", *values++);
        return true;
    };
    for (uint32_t n = list; n; n = get_be24(at(n))) {
        uint32_t fld = get_be24(at(n) + RESN_FIELD);
        uint32_t sub = get_be24(at(n) + RESN_SUBSCRIPT);
        const unsigned char* f = at(fld);
        // An array without a subscript takes one value per occurrence: with three occurrences,
        // three values go to elements 1 to 3. A field with a subscript takes one.
        int count = sub ? 1 : fd_occurs(f);
        for (int i = 0; i < count; ++i) {
            char text[1124];
            if (!next_value(text, sizeof text)) {
                if (in) {
                    std::fclose(in);
                    unlink(file);
                }
                fatal_error("Insufficient number of return values received from child program");
            }
            unsigned char* dest = sub ? field_addr(nullptr, fld, sub, nullptr)
                                      : field_addr_sub(nullptr, fld, nullptr, 0, fd_occurs(f) > 1 ? i + 1 : 0);
            // curr_sub is saved around store_argument and put back, so that join_field works with
            // the element just filled.
            int32_t element = curr_sub;
            expr_stack.top = -1;
            store_argument(f, dest, text);
            curr_sub = element;
            join_field(fld, nullptr);
        }
        curr_sub = 0;
    }
    if (in) {
        std::fclose(in);
        unlink(file);
    }
}

// Answers the offset at which to go on: after a success the end of the error block, which skips
// it, and after a failure the unchanged current offset. Without an error block it is always the
// current one.
uint32_t run_call_op(uint32_t current, const unsigned char* op, int opcode) {
    uint32_t block = get_be24(op + OPR_A);
    uint32_t error_end = get_be24(op + OPR_B);
    int r = opcode == OP_CALL ? call_program(block, error_end) : spawn_program(opcode, block, error_end);
    return r && error_end ? error_end : current;
}
