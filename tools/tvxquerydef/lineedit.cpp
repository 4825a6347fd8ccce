// The line editor over lists of text lines, and the windows built on it: comments, report title
// lines, and the conditions window (the selected fields above the condition lines).
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "screen/form.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

// Edits linked lists of text lines in the rows of a window and reads single answers from prompt
// fields. edit_text_lines copies a list into fixed buffers, runs the entry form over them and
// writes accepted lines back into the nodes; the windows below wrap it for titles, comments and
// conditions. For conditions, conditions_window first sets check_mode and checked_list, which make
// the editor pass the lines through qd_check_condition before it accepts them. The prompt
// functions leave their text in qd_answer and share skip_flag and reentry_flag, so one prompt can
// affect the next.
constexpr int LINE_LEN = 99;

// Which list of the query the check places the lines in.
text_line** checked_list = nullptr;

// Strips blanks and tabs at the end only, as a row's indentation belongs to its text. A row of
// nothing but blanks comes back empty, and the editor then drops it.
std::string trimmed(const char* s) {
    std::string t = s;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}

}  // namespace

// Answers false only when the reader has read the file and found fault with the text. If the
// scratch file cannot be written or loaded, a message is shown and the answer is true, so a file
// problem does not hold the user in the editor.
bool qd_check_condition(const std::vector<std::string>& lines, text_line** given) {
    // The query is written with the lines in place of its condition and read back from the
    // scratch file: the reader's verdict on the text in its context.
    std::vector<text_line> nodes(lines.size());
    // The nodes are linked by address, which holds because the vector has its full size from the
    // start and is not resized.
    for (size_t i = 0; i < lines.size(); ++i) {
        nodes[i].text = lines[i];
        nodes[i].next = i + 1 < lines.size() ? &nodes[i + 1] : nullptr;
    }
    // An explicit list comes first, then the one set by conditions_window, then the HAVING lines.
    text_line** slot = given ? given : checked_list ? checked_list : &qd.q.having_lines;
    // The nodes are local to this call, so the query's own list has to be back in its slot before
    // any return.
    text_line* old = *slot;
    *slot = nodes.empty() ? nullptr : &nodes[0];
    // The trial write must not count as a change to the query, so the mark is put back afterwards.
    bool was_modified = qd.q.modified;
    std::string text = enq_write_text(qd.q);
    *slot = old;
    qd.q.modified = was_modified;
    // There is no O_CREAT, so the scratch file must already exist, and O_NOFOLLOW makes the open
    // fail if its last path component is a symbolic link.
    int fd = ::open(qd.scratch_file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    // A short write counts as a failure too, since the reader would otherwise judge a truncated
    // query.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        // errno is saved first because close may overwrite it.
        int e = errno;
        if (fd >= 0) ::close(fd);
        msg_printf("%s %d", qd_msg(QD_CANT_WRITE_TEMP), e);
        return true;
    }
    ::close(fd);
    query_def check;
    enq_diag diag;
    diag.error_mode = 0;
    if (qd.open_dicts) qd.open_dicts();
    int r = enq_load(check, qd.scratch_file, qd.dict, diag);
    if (qd.close_dicts) qd.close_dicts();
    // Empties the scratch file once it has been read; if it cannot be opened, this step is passed
    // over.
    if (int t = ::open(qd.scratch_file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC); t >= 0) ::close(t);
    if (r < 0) {
        msg_printf("%s %d", qd_msg(15318), errno);
        return true;
    }
    return r == 1 && !check.error_flag;
}

// Returns the head of the edited list, which may differ from the one passed in, so the caller must
// store it. An abandoned edit returns the old list untouched, and accepting only blank rows
// returns null; accepted tells the two apart when the list was empty to begin with.
text_line* edit_text_lines(scr_window* w, text_line* list, int first_row, int last_row, int first_col, int last_col,
                           int alias_mode, int bottom, form_field* extra, int extra_count, bool* accepted) {
    if (accepted) *accepted = false;
    std::vector<std::string> loaded;
    for (text_line* t = list; t; t = t->next) loaded.push_back(t->text);
    // Both rows are included: 3 to 8 gives 6.
    int rows = last_row - first_row + 1;
    if (int(loaded.size()) > rows) status_printf("%s", qd_msg(QD_LINES_EXCEED));
    // The form fields below point into these buffers, so the vector must not be resized after
    // this.
    std::vector<std::array<char, LINE_LEN + 1>> work(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // strncpy writes no terminator when the text fills all 99 characters; the zero left in the
        // last byte by this fill provides it.
        work[size_t(i)].fill(0);
        if (size_t(i) < loaded.size())
            std::strncpy(work[size_t(i)].data(), loaded[size_t(i)].c_str(), LINE_LEN);
    }
    std::vector<form_field> fields(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        fields[size_t(i)] = form_field{first_row + i, first_col, work[size_t(i)].data(), LINE_LEN, 1,
                                       last_col - first_col + 2, nullptr, 0, nullptr, nullptr, nullptr};
    // Further entry fields of the caller (the label width and repeat count) follow the lines.
    for (int i = 0; i < extra_count; ++i) fields.push_back(extra[i]);
    int entered = rows + extra_count;
    // bottom is the number of rows kept free beneath the bar: the label form passes 5 to hold its
    // two extra fields, the plain windows pass 0.
    int bar_row = w->height_c - bottom - 1;
    std::vector<std::string> result;
    for (;;) {
        // The rows are entered (none is mandatory), then Accept or Correct; Page Down or End
        // in the rows accepts at once, Escape abandons the edit.
        int r = field_entry(w, fields.data(), entered, 0);
        while (r == 0) {
            menu_item buttons[] = {{int16_t(bar_row), 2, 21, 0, 0, 0, 0, nullptr, nullptr},
                                   {-1, -1, 9, 0, 0, 0, 0, nullptr, nullptr}};
            int b = btn_bar_select(w, buttons, 2, 0, 1, 0);
            while (b == KEY_MOUSE_POS) b = btn_bar_select(w, buttons, 2, current_button_index, 1, 0);
            win_clear_area_i(w, bar_row, 0, 1, w->width_c, 1);
            if (b == 1) r = field_entry(w, fields.data(), entered, 0);
            else if (b == 0 || b == -4) r = -4;
            else r = -1;
        }
        // Up to here only the copies in work have changed, so the caller's list can be returned as
        // it stands.
        if (r != -4) return list;
        if (alias_mode) {
            // A changed alias line only brings up a status message and does not stop the
            // acceptance, so the first difference found is enough.
            for (size_t i = 0; i < loaded.size() && int(i) < rows; ++i)
                if (trimmed(work[i].data()) != loaded[i]) {
                    status_printf("%s", qd_msg(QD_ALIAS_MODIFIED));
                    break;
                }
        }
        // The rows of the window close up; lines beyond the window stay after them.
        result.clear();
        for (int i = 0; i < rows; ++i) {
            std::string t = trimmed(work[size_t(i)].data());
            if (!t.empty()) result.push_back(t);
        }
        for (size_t i = size_t(rows); i < loaded.size(); ++i) result.push_back(loaded[i]);
        // The buffers are refilled so that a repeated entry shows the closed-up rows: "A", "", "B"
        // comes back as "A", "B", "".
        for (int i = 0; i < rows; ++i) {
            work[size_t(i)].fill(0);
            if (size_t(i) < result.size()) std::strncpy(work[size_t(i)].data(), result[size_t(i)].c_str(), LINE_LEN);
        }
        // An empty result skips the check, so a condition can be removed entirely. On failure the
        // form is entered again with the text still in its rows, and Escape remains the way out.
        if (qd.check_mode && !result.empty() && !alias_mode && !qd_check_condition(result)) {
            msg_printf("%s", qd_msg(QD_EXPR_ERRORS));
            continue;
        }
        break;
    }
    if (accepted) *accepted = true;
    // Back into the list: old nodes are overwritten, new ones registered.
    text_line* head = list;
    text_line* prev = nullptr;
    text_line* node = list;
    // With three old nodes and two lines, the first two nodes are overwritten and the third is cut
    // off by the null link after the loop. With more lines than nodes, the query's registry makes
    // the missing ones. Only the text is set, so callers that use line numbers must renumber.
    for (const std::string& t : result) {
        if (!node) {
            node = qd.q.reg.make<text_line>();
            if (prev) prev->next = node;
            else head = node;
        }
        node->text = t;
        prev = node;
        node = node->next;
    }
    if (!prev) return nullptr;
    prev->next = nullptr;
    return head;
}

namespace {

// On failure qd_cant_define has already been called, so callers only need to return.
scr_window* text_window(int height, int row) {
    scr_window* w = win_create(scr_root, 0, height, SCR_NOMINAL_COLS, row, 0);
    if (!w) qd_cant_define();
    else win_set_title(w, "");
    return w;
}

bool same_lines(const text_line* a, const std::vector<std::string>& b) {
    size_t i = 0;
    // Order and count both matter. For a list of "X" against "X", "Y" the loop finds no
    // difference, and the final size test gives false.
    for (; a; a = a->next, ++i)
        if (i >= b.size() || a->text != b[i]) return false;
    return i == b.size();
}
// The editor overwrites nodes in place, so a kept pointer to the old list would show the new text.
// Callers take this copy beforehand to find out whether anything changed.
std::vector<std::string> lines_of(const text_line* t) {
    std::vector<std::string> v;
    for (; t; t = t->next) v.push_back(t->text);
    return v;
}

}  // namespace

void title_lines_window() {
    query_def& q = qd.q;
    // The counterpart of the test in label_format_window: the list can hold only one kind of line
    // at a time.
    if (q.list_flags & LF_LABEL_LINES) {
        msg_printf("%s", qd_msg(QD_LABEL_AND_TITLE));
        return;
    }
    scr_window* w = text_window(11, 12);
    if (!w) return;
    win_print(w, 0x20, 1, 33, qd_msg(QD_TITLE_LINES));
    status_printf("%s", qd_msg(QD_QUOTES_HINT));
    for (int i = 1; i <= 6; ++i) win_printf(w, 0x10, 2 + i, 2, "Line %d", i);
    std::vector<std::string> before = lines_of(q.title_lines);
    q.title_lines = edit_text_lines(w, q.title_lines, 3, 8, 9, 77, 0, 0);
    int n = 0;
    for (text_line* t = q.title_lines; t; t = t->next) t->line = ++n;
    if (n) q.list_flags |= LF_TITLE_LINES;
    else q.list_flags &= ~uint32_t(LF_TITLE_LINES);
    if (!same_lines(q.title_lines, before)) q.modified = true;
    win_delete(w);
}

void comments_window() {
    query_def& q = qd.q;
    scr_window* w = text_window(13, 10);
    if (!w) return;
    win_print(w, 0x20, 1, 35, qd_msg(QD_COMMENTS));
    std::vector<std::string> before = lines_of(q.comments);
    q.comments = edit_text_lines(w, q.comments, 3, 10, 2, 77, 0, 0);
    if (!same_lines(q.comments, before)) q.modified = true;
    win_delete(w);
}

void conditions_window(bool wizard) {
    query_def& q = qd.q;
    // The WHERE clause has its own editor with the field choices and the wizard.
    if (wizard) {
        where_edit();
        return;
    }
    scr_window* w = qd_window(SCR_NOMINAL_ROWS - 1, SCR_NOMINAL_COLS, 0, 0, qd_msg(QD_SELECTED_FIELDS));
    if (!w) return;
    win_print(w, 0x20, 0, 31, qd_msg(QD_SELECTED_FIELDS));
    // An update or insert deals with single array elements, so each is listed with its own number.
    // For a field that occurs 3 times this gives F[1], F[2], F[3]; other queries list it once, as
    // F[3], with its size.
    bool per_element = (q.query_flags & (QF_UPDATE | QF_INSERT)) != 0;
    int shown = 0;
    sel_field* list = (q.query_flags & QF_INSERT) ? q.insert_values : q.fields;
    for (sel_field* f = list; f && shown < 16; f = f->next) {
        if (!(f->flags & SF_SELECTED) && !(q.query_flags & QF_INSERT)) continue;
        if (!f->name.empty() && std::isdigit(static_cast<unsigned char>(f->name[0]))) continue;
        std::string t = !f->object.empty() ? f->object + "." + f->name
                        : !f->alias.empty() ? f->alias + "." + f->name
                                             : f->name;
        if (f->occurs > 1) {
            if (per_element) {
                t += "[" + std::to_string(f->occurrence) + "]";
            } else {
                // Skipped before shown is counted, so the other elements leave no gap on the
                // screen.
                if (f->occurrence != 1) continue;
                t += "[" + std::to_string(f->occurs) + "]";
            }
        }
        // Sixteen names fit, in two columns of eight: the tenth, with shown at 9, goes to row 2,
        // column 40.
        win_put(w, 0, 1 + shown % 8, shown < 8 ? 0 : 40, t.c_str(), 40);
        ++shown;
    }
    win_box_i(w, 0, 9, 0, 1, SCR_NOMINAL_COLS);
    // Set only after the window exists, and cleared again with checked_list below, so that later
    // edits of titles or comments are not checked as conditions.
    qd.check_mode = true;
    std::vector<std::string> before;
    if (wizard) {
        // The WHERE lines, edited as lines and checked as a condition.
        win_print(w, 0x20, 10, 31, "WHERE CONDITIONS");
        win_print(w, 0x10, 12, 2, qd_msg(15004));
        checked_list = &q.where_lines;
        before = lines_of(q.where_lines);
        q.where_lines = edit_text_lines(w, q.where_lines, 12, 20, 9, 77, 0, 0);
        if (!same_lines(q.where_lines, before)) q.modified = true;
    } else {
        win_print(w, 0x20, 10, 31, qd_msg(QD_HAVING_CONDITIONS));
        win_print(w, 0x10, 12, 2, qd_msg(15008));
        checked_list = &q.having_lines;
        before = lines_of(q.having_lines);
        q.having_lines = edit_text_lines(w, q.having_lines, 12, 20, 9, 77, 0, 0);
        if (!same_lines(q.having_lines, before)) q.modified = true;
    }
    checked_list = nullptr;
    qd.check_mode = false;
    win_delete(w);
}

// Holds the last accepted text until the next prompt replaces it. Prompts left by Home, Page Up or
// Up do not set it, so callers test the return value first and copy the text if they need it
// longer.
std::string qd_answer;

namespace {

// A width of 0 or less means up to column 77: column 10 gives 67.
int field_width(int col, int width) { return width > 0 ? width : 77 - col; }

// Shows the accepted text in the field.
void show_answer(scr_window* w, int row, int col, int width) { win_put(w, 0, row, col, qd_answer.c_str(), width); }

}  // namespace

// Returns the length of the accepted text, or a key code when the user moves back.
int read_text_field(scr_window* w, int row, int col, int width, const char* current) {
    width = field_width(col, width);
    std::string cur = current ? current : "";
    // Skipping needs a current value to take, and a field being entered again must really be
    // asked, so either case ends the skipping.
    if (qd.skip_flag && (cur.empty() || qd.reentry_flag)) qd.skip_flag = false;
    // On re-entry the field opens blank, yet Enter alone still accepts the current value.
    bool show = !qd.reentry_flag && !cur.empty() && !qd.skip_flag;
    qd.reentry_flag = false;
    if (qd.skip_flag) {
        qd_answer = cur;
        show_answer(w, row, col, width);
        return int(qd_answer.size());
    }
    for (;;) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s", show ? cur.c_str() : "");
        int r = win_input_ex(w, 0, row, col, buf, std::min(width, int(sizeof buf) - 1), 0, 1, width);
        if (r == KEY_HOME || r == KEY_PAGEUP) return r;
        if (r == KEY_UP || r == KEY_LEFT) {
            win_put(w, 0, row, col, "", width);
            return KEY_UP;
        }
        if (r > 0) {
            qd_answer = buf;
        } else if (r == KEY_END || r == KEY_PAGEDOWN) {
            // End and Page Down take the current value, not what was typed, and let the following
            // prompts answer themselves.
            qd_answer = cur;
            qd.skip_flag = true;
        } else if (r == 0 && !cur.empty()) {
            qd_answer = cur;
        } else {
            continue;  // nothing typed into an empty field
        }
        show_answer(w, row, col, width);
        return int(qd_answer.size());
    }
}

// Unlike read_text_field, this opens on the current value even on re-entry, can accept more
// characters than it shows, and also reports a move forward.
int read_text_field_nav(scr_window* w, int row, int col, int width, const char* current, int mouse, int length) {
    width = field_width(col, width);
    if (length <= 0) length = width;
    std::string cur = current ? current : "";
    if (qd.skip_flag && cur.empty()) qd.skip_flag = false;
    qd.reentry_flag = false;
    auto accept = [&](const std::string& text) {
        qd_answer = text;
        // Typing only blanks is how the user clears a value; the call then returns 0.
        if (qd_answer.find_first_not_of(' ') == std::string::npos) qd_answer.clear();
        show_answer(w, row, col, width);
        return int(qd_answer.size());
    };
    if (qd.skip_flag) return accept(cur);
    for (;;) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s", cur.c_str());
        int r = win_input_ex(w, 0, row, col, buf, std::min(length, int(sizeof buf) - 1), 0, 1, width);
        if (r == KEY_HOME || r == KEY_PAGEUP) return r;
        if (r == KEY_UP || r == KEY_LEFT) {
            win_put(w, 0, row, col, "", width);
            return KEY_UP;
        }
        // Moving on keeps the current value and drops anything typed, but qd_answer is still set
        // for the caller.
        if (r == KEY_DOWN || r == KEY_RIGHT) {
            qd_answer = cur;
            show_answer(w, row, col, width);
            return KEY_DOWN;
        }
        if (r == KEY_MOUSE_POS) {
            // Only callers that pass 1 learn of a click outside the field; for others the field is
            // simply read again.
            if (mouse == 1) return r;
            continue;
        }
        if (r > 0) return accept(buf);
        if (r == KEY_END || r == KEY_PAGEDOWN) {
            qd.skip_flag = true;
            return accept(cur);
        }
        if (r == 0 && !cur.empty()) return accept(cur);
    }
}

// Returns 1 or 0 for an answer, or a key code for a move. Skipping and End hand current back as
// given, so it should be passed as 0 or 1, as distinct_window does.
int read_yes_no_field(scr_window* w, int row, int col, int current) {
    if (qd.skip_flag) {
        qd.reentry_flag = false;
        win_put(w, 0, row, col, current ? "Y" : "N", 1);
        return current;
    }
    for (;;) {
        // Refilled on every pass, so a wrong letter gives way to the current answer when the
        // question is repeated.
        char buf[2] = {current ? 'Y' : 'N', 0};
        int r = win_input(w, 0, row, col, buf, 1);
        qd.reentry_flag = false;
        if (r == KEY_HOME || r == KEY_PAGEUP) return r;
        if (r == KEY_UP || r == KEY_LEFT) return KEY_UP;
        if (r == KEY_DOWN) return KEY_DOWN;
        if (r == KEY_END || r == KEY_PAGEDOWN) {
            qd.skip_flag = true;
            return current;
        }
        int c = std::toupper(static_cast<unsigned char>(buf[0]));
        // Negative results are keys, and buf may still hold a valid letter then, so they must not
        // count as an answer.
        if (r >= 0 && (c == 'Y' || c == 'N')) {
            win_put(w, 0, row, col, c == 'Y' ? "Y" : "N", 1);
            return c == 'Y' ? 1 : 0;
        }
        msg_printf("%s", qd_msg(15252));
    }
}
