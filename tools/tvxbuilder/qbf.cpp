// File browse, selective file browse and query by form: the objects or fields chosen in the
// data browser, the FORM CONDITIONS screen and its windows, and the browse program or query
// that is written, compiled and run.
#include "tools/tvxbuilder/qbf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/install.h"
#include "foundation/user.h"
#include "frontend/diag.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxbuilder/browser.h"
#include "tools/tvxbuilder/dialogs.h"
#include "tools/tvxbuilder/driver.h"
#include "tools/tvxbuilder/messages.h"
#include "tools/tvxbuilder/options.h"
#include "tools/tvxbuilder/tools.h"
#include "tools/tvxbuilder/where.h"

namespace builder {

namespace {


// Writes the text to the file (created or truncated); false when it cannot be written.
bool write_whole(const std::string& name, const std::string& text) {
    int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from `done` until everything is
    // out or a call makes no progress.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // The file is closed in every case, and a failing close counts as a failed write even when all
    // bytes were accepted.
    return close(fd) == 0 && done == text.size();
}

// The number of indexes of the object (file type 'I'; 0 otherwise).
int read_object_keys(const std::string& object) {
    unsigned char rec[DICT_OBJECT_LEN] = {};
    // The name is cut to 30 bytes, and the rest of the zeroed record stays zero.
    std::memcpy(rec + DO_NAME, object.data(), std::min<size_t>(object.size(), 30));
    if (dict_count() == 0 || dict_object_read(-1, rec, 1) < 0 || rec[DO_TYPE] != 'I') return 0;
    int id = int16_t(get_be16(rec + DO_ID));
    int n = 0;
    // Index numbers are tried from 1 upwards and the first missing one ends the count, so the
    // result is also the highest usable index number. With keys for indexes 1, 2 and 4 the result
    // is 2.
    for (int index = 1; index <= 16; index++) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, uint16_t(id));
        put_be16(key + DK_INDEX_NO, uint16_t(index));
        if (dict_key_read(-1, key, 1) < 0) break;
        n = index;
    }
    return n;
}

// A small window of 5 rows at row 18 with a box, or null (with the message).
scr_window* small_window() {
    scr_window* w = dialog_window(main_window(), 5, SCR_NOMINAL_COLS, 18, 0);
    if (!w) return nullptr;
    win_box_i(w, 0, 0, 0, 5, SCR_NOMINAL_COLS);
    return w;
}

// The index to browse by: 1 to n_indexes, or the leaving key; the help key shows the
// object's index list and asks again.
int ask_index_no(const std::string& object, int n_indexes) {
    scr_window* w = small_window();
    // Without a window there is no question to ask, and the browse goes on with index 1.
    if (!w) return 1;
    win_print(w, 0x20010, 2, 2, msg(16164));
    for (;;) {
        dlg.accept_rest = false;
        bool was_active = browser_active;
        // While this flag is set, help_key_cmd returns -1 instead of opening its help text, which
        // leaves the help key to the loop below. The old value is put back right after the input,
        // as a browser may already have set it.
        browser_active = true;
        int n = input_required(w, 2, 24, 1, "1");
        browser_active = was_active;
        // Tested before the n < 0 case: there is no earlier field to go back to, so this key just
        // asks again instead of leaving the dialog.
        if (n == KEY_UP) continue;
        if (n == KEY_HELP_SHIFT) {
            show_index_list(object);
            continue;
        }
        if (n < 0) {
            win_delete(w);
            return n;
        }
        // The answer is a single character, so '3' becomes 3. An answer of any other length counts
        // as 0, which is refused like an index above n_indexes.
        int k = dlg.answer.size() == 1 ? dlg.answer[0] - '0' : 0;
        if (k >= 1 && k <= n_indexes) {
            win_delete(w);
            return k;
        }
        dlg.retry = true;
        show_box(msg(16165));
    }
}

// The drill program of the selective browse: 1, or the leaving key.
int ask_drill_program(std::string& drill) {
    scr_window* w = small_window();
    if (!w) return 1;
    win_print(w, 0, 2, 2, msg(16213));
    dlg.accept_rest = false;
    int n;
    do n = input_optional(w, 2, 16, 61, drill);
    while (n == KEY_UP);
    win_delete(w);
    // On a leaving key `drill` keeps its old value, which query_by_form offers as the default the
    // next time.
    if (n < 0) return n;
    // An answer of blanks only means no drill program and is stored as an empty string.
    drill = dlg.answer.find_first_not_of(' ') == std::string::npos ? std::string() : dlg.answer;
    return 1;
}

// The fields of index `index_no` to the front, in their order otherwise.
void order_by_index(std::vector<gen_field>& fields, int index_no) {
    // Index 1 is bit 0 of in_index, so index 3 tests the value 4. index_no must be at least 1 or
    // the shift count is negative; callers skip the call or ask again when no index was chosen.
    uint32_t bit = 1u << (index_no - 1);
    // The stable form matters: key fields and remaining fields both keep the order they had.
    // Removed fields stay in the second group even when they belong to the index.
    std::stable_partition(fields.begin(), fields.end(), [bit](const gen_field& f) {
        return !(f.flags & GF_REMOVED) && (f.flags & GF_KEY) && (f.in_index & bit);
    });
}

// The conditions window of one field: 1 with the lines taken, 0 when left.
int ask_conditions(gen_field& f) {
    scr_window* w = dialog_window(main_window(), 9, SCR_NOMINAL_COLS, 14, 0);
    if (!w) return 1;
    win_box_i(w, 0, 0, 0, 9, SCR_NOMINAL_COLS);
    std::string title = msg(16161) + f.name + subscript_text(f.subscript);
    win_print(w, 0x20, 1, std::max(0, 39 - int(title.size()) / 2), title.c_str());
    std::vector<std::string> lines;
    dlg.accept_rest = false;
    // Takes at most five lines, and an empty one ends the list early. The lines collect in a local
    // list, so the field's conditions are replaced only when the input ends normally.
    for (int i = 0; i < 5; i++) {
        int n = input_optional(w, 3 + i, 2, 75, "");
        if (n < 0) {
            win_delete(w);
            return 0;
        }
        if (dlg.answer.empty()) break;
        lines.push_back(dlg.answer);
    }
    f.conditions = lines;
    win_delete(w);
    return 1;
}

// Collects the text sent to diag_out. It stands outside the function because the handler is a
// plain function pointer, and a lambda converted to one cannot capture a local variable.
std::string diagnostics;

// Builds the condition text; false (the diagnostics shown in a message box) on errors.
bool conditions_to_where(generation& g) {
    // Emptied first, since the same generation comes back here for each round of the form and old
    // lines would otherwise join the new ones.
    g.s.where_lines.clear();
    diagnostics.clear();
    void (*kept)(const char*) = diag_out;
    diag_out = [](const char* text) { diagnostics += text; };
    bool ok = form_conditions_to_where(g.fields, g.s.where_lines);
    // The former handler returns before any message box opens, so later diagnostics no longer go
    // to the collecting string.
    diag_out = kept;
    if (!ok) {
        win_clear(main_window());
        show_box(diagnostics.empty() ? msg(16162) : diagnostics);
    }
    return ok;
}

// The FORM CONDITIONS screen: 1 finished, or the leaving key.
int form_screen(generation& g) {
    scr_window* w = main_window();
    win_clear(w);
    win_print(w, 0x20, 0, 31, msg(16157));
    std::vector<size_t> listed;
    // `listed` maps screen lines to positions in g.fields, because removed fields are skipped and
    // take no row. At most 21 fields are shown, on rows 2 to 22.
    for (size_t i = 0; i < g.fields.size() && listed.size() < 21; i++) {
        gen_field& f = g.fields[i];
        if (f.flags & GF_REMOVED) continue;
        // Each pass over the form starts without conditions, also after an error in
        // conditions_to_where.
        f.conditions.clear();
        int row = 2 + int(listed.size());
        win_print(w, 0, row, 0, (f.name + subscript_text(f.subscript)).c_str());
        win_print(w, 0, row, 29, ":");
        listed.push_back(i);
    }
    size_t cur = 0;
    int marked = -1;
    while (cur < listed.size()) {
        int row = 2 + int(cur);
        status_show(msg(16158));
        if (marked >= 0) win_print(w, 0, marked, 31, " ");
        win_print(w, 0x20, row, 31, " ");
        marked = row;
        int k = win_get_key(w, 0);
        gen_field& f = g.fields[listed[cur]];
        // Finishes the form early with the conditions entered so far; moving past the last field
        // ends it the same way.
        if (k == KEY_END || k == KEY_PAGEDOWN) break;
        if (is_leave(k)) return k;
        if (k == KEY_UP || k == KEY_LEFT) {
            if (cur > 0) cur--;
            continue;
        }
        // Enter and A join the field's conditions without the OR mark, O sets it. A key not
        // handled above or here just moves on to the next field.
        if (k == KEY_ENTER || k == 'a' || k == 'A' || k == 'o' || k == 'O') {
            if (k == 'o' || k == 'O') f.flags |= GF_OR_JOIN;
            else f.flags &= ~uint32_t(GF_OR_JOIN);
            // Leaving the conditions window discards the field's conditions but does not leave the
            // form.
            if (ask_conditions(f) != 1) f.conditions.clear();
            std::string first = f.conditions.empty() ? std::string() : f.conditions[0];
            // Padding to 46 characters overwrites whatever a longer earlier condition left on the
            // row.
            first.resize(46, ' ');
            win_print(w, 0, row, 32, first.c_str());
        }
        cur++;
    }
    return 1;
}

// Writes the browse program to names[0], compiles it and starts it: 0 when the source cannot
// be written, else 1.
int gen_browse_program(generation& g, const std::vector<std::string>& names) {
    g.out.clear();
    g.warnings.clear();
    if (!browse_program_text(g, security_level)) {
        for (const std::string& warning : g.warnings) show_box(warning);
        // Returns 1 although nothing was written: the warnings have been shown, and the caller may
        // go on with another choice. Only a source that cannot be written gives 0.
        return 1;
    }
    if (!write_whole(names[0], g.out)) {
        show_box(msg(16156));
        return 0;
    }
    // The program is started only when the compile step did not report -1.
    if (run_tool(2, {bin("tvxcompile"), names[0]}) == -1) {
        show_box(msg(16166));
        return 1;
    }
    run_tool(3, {bin("tvxrun"), names[0]});
    return 1;
}

// Writes the query to the ".enq" name and runs it. The result tells only whether the file was
// written; the outcome of the query tool is not passed on.
int gen_sql_enquiry(generation& g, const std::vector<std::string>& names) {
    if (!write_whole(names[2], sql_enquiry_text(g.objects, g.fields, g.s.where_lines))) {
        show_box(msg(16156));
        return 0;
    }
    run_tool(2, {bin("tvxquery"), "-d", names[2]});
    return 1;
}

// query_by_form uses one generation for several rounds of the form, so these marks are taken off
// the fields before the next text is made.
void clear_written(generation& g) {
    for (gen_field& f : g.fields) f.flags &= ~uint32_t(GF_WRITTEN | GF_SHORTENED);
}

}  // namespace

void file_browse() {
    std::vector<std::string> names;
    if (!make_work_names('B', names)) {
        show_box(msg(16156));
        return;
    }
    // Lives outside the loop and is handed to each browse_dictionary call, while settings and
    // generation start afresh for every object.
    browse_cursor at;
    for (;;) {
        browse_settings bs;
        bs.object_mode = true;
        bs.max_objects = 1;
        // The dictionaries must stay open after the browse, because read_object_keys gives 0 when
        // none is open. They are closed once the keys and fields are loaded.
        bs.keep_dicts = true;
        bs.browse_job = true;
        generation g;
        g.s.audit = true;
        int r = browse_dictionary(bs, &at, g);
        if (r == -1 || r == -2 || g.objects.size() != 1) break;
        int n_indexes = read_object_keys(g.objects[0].name);
        if (n_indexes > 1) {
            g.s.index_no = ask_index_no(g.objects[0].name, n_indexes);
            if (g.s.index_no < 0) {
                g.s.index_no = 0;
                win_clear(main_window());
                continue;
            }
        } else if (n_indexes == 1) {
            g.s.index_no = 1;
        }
        load_object_fields(g, g.objects[0].name);
        close_dictionaries();
        if (g.s.index_no) order_by_index(g.fields, g.s.index_no);
        g.s.browse_mode = 1;
        if (gen_browse_program(g, names) != 1) return;
    }
    remove_work_names(names);
    close_dictionaries();
}

void query_by_form(int browse_mode, const std::string& target, const std::string& object) {
    std::vector<std::string> names;
    bool temporary = target.empty();
    if (temporary) {
        if (!make_work_names('B', names)) {
            show_box(msg(16156));
            return;
        }
    } else {
        // The same order as make_work_names gives, so the writers can use names[0] and names[2]
        // either way. These files are kept at the end, unlike the temporary ones.
        names = {target + ".spl", target + ".op6", target + ".enq"};
    }
    browse_cursor at;
    std::string drill;
    bool done = false;
    while (!done) {
        generation g;
        browse_settings bs;
        bs.keep_dicts = true;
        bs.browse_job = true;
        int r;
        if (!object.empty()) {
            r = browse_object_fields(bs, object, g);
            if (r == -9) end_builder(-1);
            if (g.fields.empty()) break;
        } else {
            r = browse_dictionary(bs, &at, g);
            if (r == -1 || r == -2 || g.fields.empty()) break;
        }
        g.s.browse_mode = browse_mode == 2 ? 2 : 1;
        if (browse_mode == 2) {
            int n_indexes = read_object_keys(g.objects[0].name);
            if (n_indexes > 1) {
                g.s.index_no = ask_index_no(g.objects[0].name, n_indexes);
                if (g.s.index_no < 0) {
                    win_clear(main_window());
                    continue;
                }
                order_by_index(g.fields, g.s.index_no);
            } else if (n_indexes == 1) {
                g.s.index_no = 1;
            }
            if (ask_drill_program(drill) < 0) {
                win_clear(main_window());
                continue;
            }
            g.s.drill_program = drill;
        }
        close_dictionaries();
        for (;;) {
            int f = form_screen(g);
            if (is_leave(f)) {
                // With a fixed object there is no object choice to return to, so leaving the form
                // ends the whole query. Otherwise only the inner loop ends and the dictionary is
                // shown again.
                if (!object.empty()) done = true;
                break;
            }
            // After wrong conditions the form is shown again for the same fields.
            if (!conditions_to_where(g)) continue;
            int written = browse_mode == 2 ? gen_browse_program(g, names) : gen_sql_enquiry(g, names);
            if (written != 1) {
                done = true;
                break;
            }
            clear_written(g);
        }
    }
    if (temporary) remove_work_names(names);
    close_dictionaries();
}

}  // namespace builder
