// The section list and the changes to command groups and header statements. Every change is
// made on the file's text, which then replaces the file and is read again.
#include "tools/tvxrptdesign/sections.h"
#include "tools/tvxrptdesign/command_bar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/paint.h"
#include "tools/tvxrptdesign/pool.h"
#include "tools/tvxrptdesign/reader.h"

namespace rptpaint {

// Shows a file's sections as a list and carries the command picked on its bar through to painting,
// editing, running or a change of the text. The selection travels in the shared model rm: the list
// sets cur_group, group_index and whole_report before a command runs, and painting and removal
// work from them. A text change reads the file's lines, joins the parts to keep around the new or
// dropped ones, and hands the result to replace_file_text. Section nodes gathered earlier must
// then be fetched again. The order of the names below is also the rank that places a new group.
const char* const group_kinds[7] = {"report header", "header", "before", "detail", "after", "footer", "report footer"};

namespace {

void say(int number) { rpt_out.message(msg_text(number)); }

// Takes lines from `from` up to but not including `to`, and stops at the end of L, so a range past
// the end gives a shorter or empty text. Each line gets its newline back.
std::string join_lines(const std::vector<std::string>& L, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < L.size(); ++i) out += L[i] + "\n";
    return out;
}

// The position in this vector is what rm.group_index and the list's current entry count. The
// pointers belong to the model and are good until the file is read again.
std::vector<section_node*> section_table() {
    std::vector<section_node*> t;
    for (section_node* s = rm.sections; s; s = s->next) t.push_back(s);
    return t;
}

// The first word of a line, folded to lower case, and the word after it.
std::string first_word(const std::string& line, std::string* second = nullptr) {
    std::vector<std::string> words;
    std::string w;
    // The added blank ends a word that runs up to the end of the line. A mark such as a quote or
    // slash where a word should start stops the scan, so a line opening with one yields an empty
    // first word; "Width 80" yields "width" and "80".
    for (char c : line + " ") {
        if (std::isalnum((unsigned char)c) || c == '_') {
            w += char(std::tolower((unsigned char)c));
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
            if (words.size() == 2) break;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            break;
        }
    }
    if (second) *second = words.size() > 1 ? words[1] : "";
    return words.empty() ? "" : words[0];
}

}  // namespace

// Matches on the start of the heading, ignoring case: "before region" gives 2, while "beforehand"
// gives -1 because neither a blank nor the end follows the name.
int group_rank(const char* heading) {
    // "report header" before "header", so that the longer name wins.
    static const int order[7] = {0, 6, 1, 2, 3, 4, 5};
    for (int k : order) {
        size_t n = std::strlen(group_kinds[k]);
        if (compare_nocase(heading, group_kinds[k], int(n)) == 0 &&
            (heading[n] == 0 || heading[n] == ' '))
            return k;
    }
    return -1;
}

// Builds the new heading, refuses one that is already there, then copies the file section by
// section and slips the heading in at its rank. The result of replace_file_text decides between 1
// and 0.
int add_command_group(int kind, const std::vector<std::string>& fields) {
    std::string heading = group_kinds[kind];
    for (const std::string& f : fields) {
        // A field that would take the heading past 502 characters ends the loop, so the heading
        // holds an unbroken run from the front of the list.
        if (heading.size() + 1 + f.size() > 502) break;
        heading += " " + f;
    }
    std::vector<section_node*> table = section_table();
    // The whole heading is compared, fields included, so "before region" and "before city" can
    // stand side by side, but not the same one twice, whatever its case.
    for (section_node* s : table)
        if (compare_nocase(s->name, heading.c_str(), 503) == 0) {
            say(20155);
            return 0;
        }
    std::vector<std::string> L;
    if (!read_file_lines(L)) return 0;
    bool grouped = kind == 2 || kind == 4;
    // The kinds with fields, before and after, have one-word names, so the words less one are the
    // fields: "before region city" has 2.
    int new_fields = word_count(heading.c_str()) - 1;
    std::string text;
    // Section lines count from 1 and L from 0, hence the -1. Without sections the whole file is
    // the leading part and the heading goes to its end.
    size_t first = table.empty() ? L.size() : size_t(table.front()->line - 1);
    text = join_lines(L, 0, first);
    bool placed = false;
    for (size_t i = 0; i < table.size(); ++i) {
        section_node* s = table[i];
        int rank = group_rank(s->name);
        // The heading goes ahead of the first section of a higher rank. Among before groups, or
        // among after groups, it also goes ahead of one with more fields: "before region" (1)
        // lands ahead of "before region city" (2), but behind another with 1. An unknown heading
        // ranks -1 and does not stop the search.
        if (!placed && (rank > kind || (grouped && rank == kind && word_count(s->name) - 1 > new_fields))) {
            text += heading + "\n";
            placed = true;
        }
        size_t from = size_t(s->line - 1);
        // A section reaches to the line before the next heading, the last one to the end of the
        // file.
        size_t to = i + 1 < table.size() ? size_t(table[i + 1]->line - 1) : L.size();
        text += join_lines(L, from, to);
    }
    // No section ranked behind it, so the new group becomes the last.
    if (!placed) text += heading + "\n";
    return replace_file_text(text) ? 1 : 0;
}

// Cuts the lines of the current group out of the file, or, for the whole report, those from the
// first section to the end, which leaves just the header part.
int remove_command_group() {
    if (rm.whole_report) say(20157);
    std::vector<std::string> L;
    if (!read_file_lines(L) || !rm.cur_group) return 0;
    size_t from = rm.whole_report ? size_t(rm.sections->line - 1) : size_t(rm.cur_group->line - 1);
    size_t to = L.size();
    if (!rm.whole_report && rm.cur_group->next) to = size_t(rm.cur_group->next->line - 1);
    if (from > L.size()) {
        say(20153);
        return 0;
    }
    // A group that is a lone heading line goes without a question; from two lines on the user has
    // to confirm.
    if (to - from >= 2 && ask_confirm(msg_text(20158), 0) != 1) return 0;
    return replace_file_text(join_lines(L, 0, from) + join_lines(L, to, L.size())) ? 1 : 0;
}

// Works on the lines between the query's format clause and the first section. Known statements are
// rewritten where they stand, those without a value are dropped, and new ones are added at the end
// of that stretch.
int write_report_header() {
    std::vector<std::string> L;
    if (!read_file_lines(L)) return 0;
    size_t end = rm.sections ? size_t(rm.sections->line - 1) : L.size();
    // The line after the query's format clause.
    size_t start = 0;
    // There is no break, so the last line starting with "format" ahead of the sections counts.
    // Without one, start stays 0 and the stretch begins at the top of the file.
    for (size_t i = 0; i < end && i < L.size(); ++i)
        if (first_word(L[i]) == "format") start = i + 1;
    // `set` says whether the model holds a value: 0 means none for the sizes, but -1 does for the
    // font, since 0 is a font number. `done` notes that the statement has been written.
    struct stmt {
        const char* word;
        int value;
        bool set;
        const char* form;
        bool done = false;
    } stmts[] = {
        {"width", rm.rpt_width, rm.rpt_width != 0, "width %d"},
        {"depth", rm.rpt_depth, rm.rpt_depth != 0, "depth %d"},
        {"length", rm.rpt_length, rm.rpt_length != 0, "length %d"},
        {"margin", rm.rpt_margin, rm.rpt_margin != 0, "margin %d"},
        {"default", rm.rpt_font, rm.rpt_font != -1, "default font is %d"},
    };
    auto format = [](const stmt& s) {
        char line[64];
        std::snprintf(line, sizeof line, s.form, s.value);
        return std::string(line) + "\n";
    };
    std::string text = join_lines(L, 0, start);
    for (size_t i = start; i < end && i < L.size(); ++i) {
        // Only a statement that starts with one of the keywords is a header statement.
        std::string second;
        std::string word = first_word(L[i], &second);
        stmt* hit = nullptr;
        // "default" alone is not enough; the second word must be "font", so that other lines
        // starting with "default" are kept as they are.
        for (stmt& s : stmts)
            if (word == s.word && (std::strcmp(s.word, "default") != 0 || second == "font")) hit = &s;
        if (!hit) {
            text += L[i] + "\n";
            continue;
        }
        // The first line of a keyword takes the new value; a repeat of it, or a statement whose
        // value is unset, is left out. With width 80, two "width" lines become one "width 80".
        if (hit->set && !hit->done) {
            text += format(*hit);
            hit->done = true;
        }
    }
    // Values that had no line to replace follow in the table's order, just ahead of the first
    // section.
    for (stmt& s : stmts)
        if (s.set && !s.done) text += format(s);
    text += join_lines(L, end, L.size());
    return replace_file_text(text) ? 1 : 0;
}

namespace {

// A field check: the value, or -1 when refused.
int header_value(const std::string& t, bool font) {
    std::string v = t;
    while (!v.empty() && v.back() == ' ') v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    if (font) {
        if (v.empty()) return -2;  // no font
        // At most two digits and nothing else, then at most 15: "15" passes, "16" and "007" are
        // refused.
        if (v.find_first_not_of("0123456789") != std::string::npos || v.size() > 2) return -1;
        int n = std::atoi(v.c_str());
        return n <= 15 ? n : -1;
    }
    if (v.empty() || v == "0") return 0;
    int n = std::atoi(v.c_str());
    return n > 0 ? n : -1;
}

}  // namespace

// Asks for the five values one after another and touches the model only once all are accepted, so
// leaving early changes nothing.
int report_header_dialog() {
    scr_window* w = win_create(nullptr, 0, 10, 80, 13, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    win_set_title(w, msg_text(20026));
    win_print(w, 0, 1, 26, msg_text(20127));
    struct field {
        int label, help, error, width;
        int16_t* value;
        std::string text;
    } fields[] = {
        {20128, 20133, 20134, 6, &rm.rpt_width, ""},
        {20129, 20135, 20136, 6, &rm.rpt_depth, ""},
        {20130, 20137, 20138, 6, &rm.rpt_length, ""},
        {20131, 20139, 20140, 4, &rm.rpt_margin, ""},
        {20132, 20141, 20142, 3, &rm.rpt_font, ""},
    };
    for (int i = 0; i < 5; ++i) {
        field& f = fields[i];
        win_print(w, 0, 3 + i, 2, msg_text(f.label));
        // The model's -1 for no font is shown as an empty field, which header_value turns back
        // into no font.
        f.text = i == 4 ? (rm.rpt_font < 0 ? "" : std::to_string(rm.rpt_font)) : std::to_string(*f.value);
        win_print(w, 0, 3 + i, 17, f.text.c_str());
    }
    int values[5];
    int i = 0;
    bool accepted = false;
    // i reaches 5 only by passing each field in turn, so every entry of values is filled by the
    // time accepted is set.
    while (i >= 0 && i < 5) {
        field& f = fields[i];
        status_show(msg_text(f.help));
        char buf[16] = {};
        std::snprintf(buf, sizeof buf, "%s", f.text.c_str());
        int r = win_input(w, 0, 3 + i, 17, buf, f.width);
        // Negative results are keys. Down, End and Page Down accept the field as a plain entry
        // does, Up is handled next, and any other key gives up the dialog.
        if (r < 0 && r != KEY_UP && r != KEY_DOWN && r != KEY_END && r != KEY_PAGEDOWN) break;
        if (r == KEY_UP) {
            if (i > 0) --i;
            continue;
        }
        int v = header_value(buf, i == 4);
        // A refused field is emptied and asked again; i does not move.
        if (v == -1) {
            rpt_out.message(msg_text(f.error));
            f.text.clear();
            continue;
        }
        f.text = buf;
        values[i] = v;
        ++i;
        if (i == 5) accepted = true;
    }
    win_delete(w);
    if (!accepted) return 0;
    rm.rpt_width = int16_t(values[0]);
    rm.rpt_depth = int16_t(values[1]);
    rm.rpt_length = int16_t(values[2]);
    rm.rpt_margin = int16_t(values[3]);
    // -2 exists only between header_value and here; the model marks no font with -1.
    rm.rpt_font = int16_t(values[4] == -2 ? -1 : values[4]);
    write_report_header();
    return 1;
}

namespace {

// The fields offered for a before or after group.
std::vector<std::string> group_candidates() {
    std::vector<std::string> out;
    // The first list that exists wins: sort on, then group by, then order by. Only when the query
    // has none of them is the user told and every field offered.
    group_field* list = rm.sort_on_fields ? rm.sort_on_fields : rm.group_by_fields ? rm.group_by_fields : rm.order_by_fields;
    for (group_field* g = list; g; g = g->next) out.push_back(g->field->name);
    if (!list) {
        say(20125);
        for (field_node* f = rm.field_list; f; f = f->next) out.push_back(f->name);
    }
    return out;
}

// Select Field: the fields chosen, from the first one on.
std::vector<std::string> select_group_fields() {
    std::vector<std::string> names = group_candidates();
    std::vector<bool> chosen(names.size(), false);
    scr_window* w = win_create(nullptr, 0, 21, 40, 2, 20);
    std::vector<std::string> out;
    if (!w) {
        status_show(msg_text(20100));
        return out;
    }
    win_print(w, 0, 1, 2, msg_text(20126));
    // The position in this array is what btn_bar_select returns for a button: 0 chooses, 1 pages
    // down, 2 pages up.
    menu_item items[] = {
        {19, 2, 20028, 20029, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 14, 20030, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15, 20031, 0, 0, 0, nullptr, nullptr},
    };
    int current = 0, top = 0;
    bool first = true;
    for (;;) {
        for (int r = 0; r < 16; ++r) {
            win_clear_area_i(w, 3 + r, 2, 1, 36, 0);
            size_t i = size_t(top + r);
            if (i >= names.size()) continue;
            std::string t = std::string(chosen[i] ? "*" : " ") + names[i];
            win_print(w, int(i) == current || chosen[i] ? 0x20 : 0, 3 + r, 2, t.c_str());
        }
        int r = btn_bar_select(w, items, 3, 0, first ? 1 : 0, 0);
        first = false;
        // Leaving is also how the choice is finished: the fields chosen so far are returned, and
        // an empty result means that none was.
        if (r == KEY_HOME || r == KEY_EXITALL || r == KEY_INTERRUPTED) break;
        if (r == KEY_UP && current > 0) --current;
        if (r == KEY_DOWN && current + 1 < int(names.size())) ++current;
        if (r == 0 && !names.empty()) {
            if (chosen[size_t(current)]) {
                chosen[size_t(current)] = false;
            } else {
                // Choosing a field takes all those above it too, as a group on the third field is
                // nested in the first two: with the cursor on index 2, fields 0, 1 and 2 get
                // chosen.
                for (int i = 0; i <= current; ++i) chosen[size_t(i)] = true;
            }
            if (current + 1 < int(names.size())) ++current;
        }
        if ((r == 1 || r == KEY_PAGEDOWN) && top + 16 < int(names.size())) current = top += 16;
        if ((r == 2 || r == KEY_PAGEUP) && top > 0) current = top = std::max(0, top - 16);
        // Keeps the cursor within the 16 shown rows: with top 0, moving to 16 makes top 1.
        if (current < top) top = current;
        if (current >= top + 16) top = current - 15;
    }
    win_delete(w);
    for (size_t i = 0; i < names.size(); ++i)
        if (chosen[i]) out.push_back(names[i]);
    return out;
}

// Stays open after an addition, so several groups can be added in one visit; the result is 1 as
// soon as one of them went in.
int add_group_dialog() {
    scr_window* w = win_create(nullptr, 0, 11, 21, 2, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    int result = 0;
    int current = 0;
    for (;;) {
        // Kinds already in the file are not offered again, except before and after.
        std::vector<int> offer;
        for (int k = 0; k < 7; ++k) {
            bool present = false;
            if (k != 2 && k != 4)
                for (section_node* s = rm.sections; s; s = s->next)
                    if (group_rank(s->name) == k) present = true;
            if (!present) offer.push_back(k);
        }
        // The offer is rebuilt on each pass and shrinks when a kind is added, so the cursor may
        // lie past its end. It cannot become empty, since before and after stay on offer.
        if (current >= int(offer.size())) current = int(offer.size()) - 1;
        win_clear(w);
        win_print(w, 0, 1, 1, msg_text(20124));
        for (size_t i = 0; i < offer.size(); ++i)
            win_print(w, int(i) == current ? 0x20 : 0, 3 + int(i), 2, group_kinds[offer[i]]);
        int key = win_get_key(w, 0);
        if (key == KEY_HOME || key == KEY_EXITALL || key == KEY_INTERRUPTED) break;
        if (key == KEY_UP && current > 0) --current;
        if (key == KEY_DOWN && current + 1 < int(offer.size())) ++current;
        if (key == KEY_TEXT_DBLCLICK) {
            // A double click chooses the kind it lands on.
            int at = mouse_row - w->row_c - 3, col = mouse_col - w->col_c;
            if (at < 0 || at >= int(offer.size()) || col < 2 || col >= 21) continue;
            current = at;
        }
        if ((key == KEY_ENTER || key == KEY_TEXT_DBLCLICK) && current >= 0) {
            int kind = offer[size_t(current)];
            std::vector<std::string> fields;
            if (kind == 2 || kind == 4) {
                fields = select_group_fields();
                // No field chosen means no group: back to the kinds with nothing written.
                if (fields.empty()) continue;
            }
            if (add_command_group(kind, fields)) result = 1;
        }
    }
    win_delete(w);
    return result;
}

// `top` is the first entry shown and `current` the selected one, both counted over the sections
// plus a closing "whole report" entry, so current may equal the number of sections.
struct list_view {
    int top = 0, current = 0, rows = 15;
};

void draw_list(scr_window* w, const std::vector<section_node*>& table, const list_view& v) {
    int entries = int(table.size()) + 1;
    for (int r = 0; r < v.rows; ++r) {
        int i = v.top + r;
        win_clear_area_i(w, 2 + r, 3, 1, 76, 0);
        if (i >= entries) continue;
        std::string mark = " ";
        const char* name = "whole report";
        if (i < int(table.size())) {
            section_node* s = table[size_t(i)];
            name = s->name;
            // The mark for display hides the kind letter. Without it, and only in spl_mode, a
            // section shows S for screen, P for procedure or M for the rest.
            if (s->flags & SEC_MARKED) mark = "*";
            else if (rm.spl_mode) mark = s->flags & SEC_SCREEN ? "S" : s->flags & SEC_PROCEDURE ? "P" : "M";
        }
        std::string line = mark + " " + name;
        win_print(w, i == v.current ? 0x20 : 0, 2 + r, 3, line.c_str());
    }
    // A percentage counted from 1: of 4 entries the first gives 25 and the last 100. The "whole
    // report" entry keeps the divisor above 0.
    win_scrollbar_set(w, (v.current + 1) * 100 / entries);
}

// The entry under the last mouse position, or -1 when the click is not on a shown entry.
int list_mouse(scr_window* w, const list_view& v, int entries, int first_row, int first_col, int width) {
    // Turns the screen position into a row of the list: with first_row 2 and top 10, a click on
    // window row 4 is entry 12.
    int row = mouse_row - w->row_c - first_row, col = mouse_col - w->col_c;
    if (row < 0 || row >= v.rows || v.top + row >= entries || col < first_col || col >= first_col + width) return -1;
    return v.top + row;
}

// The marked entries other than the current one, drawn into the backdrop.
bool paint_marked(int current) {
    // paint_section takes its section from rm, so the selection is put aside here and restored
    // after the loop; otherwise the caller would go on to paint the last marked section.
    section_node* keep = rm.cur_group;
    int keep_index = rm.group_index, keep_whole = rm.whole_report, keep_repeat = rm.repeat_count;
    clear_backdrop();
    bool drawn = false;
    std::vector<section_node*> table = section_table();
    for (int i = 0; i < int(table.size()); ++i) {
        if (i == current || !(table[size_t(i)]->flags & SEC_MARKED)) continue;
        // The painting reads the file again only when it saves, which the backdrop never does.
        rm.cur_group = table[size_t(i)];
        rm.group_index = i;
        rm.whole_report = 0;
        rm.repeat_count = 1;
        if (paint_section(PAINT_BACKDROP) == 1) drawn = true;
    }
    rm.cur_group = keep;
    rm.group_index = keep_index;
    rm.whole_report = keep_whole;
    rm.repeat_count = keep_repeat;
    return drawn;
}

// Asks how many sections to paint together: 0 when the user backs out, otherwise at least 1.
int multi_paint_factor(int current) {
    scr_window* w = win_create(nullptr, 0, 3, 80, 20, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    win_set_title(w, "Multi-Paint");
    win_print(w, 0, 1, 2, msg_text(20118));
    char buf[4] = "1";
    int r = win_input(w, 0, 1, 20, buf, 2);
    win_delete(w);
    if (r == KEY_HOME || r == KEY_PAGEUP) return 0;
    int n = std::atoi(buf);
    // Counts the current section and those after it: with 5 sections and current 3, at most 2 can
    // be painted. An entry that is not a positive number counts as 1.
    int most = rm.group_total - current;
    return n > 0 ? std::min(n, most) : 1;
}

}  // namespace

void rp_run_compile() {
    install_root_once();
    // args holds pointers into prog and rs.file, so both must stay unchanged until the command has
    // ended.
    std::string prog = std::string(tvx_bin_dir()) + (rm.enq_mode ? "tvxquery" : "tvxcompile");
    const char* args[] = {prog.c_str(), rm.enq_mode ? "-c" : "-s", rs.file.c_str(), nullptr};
    if (run_command_wait(args) < 0) status_flush();
    scr_resume(1);
}

void rp_run_program() {
    install_root_once();
    std::string prog = std::string(tvx_bin_dir()) + (rm.enq_mode ? "tvxquery" : "tvxrun");
    std::vector<const char*> args{prog.c_str()};
    if (rm.enq_mode) args.push_back("-dn");
    args.push_back(rs.file.c_str());
    args.push_back(nullptr);
    if (run_command_wait(args.data()) < 0) status_flush();
    // The screen is taken back whether or not the program could be run.
    scr_resume(1);
}

int section_list() {
    if (!rm.sections) {
        say(20113);
        return 0;
    }
    scr_window* w = win_create(nullptr, 0, 23, 80, 0, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    // Codes start at 1 because 0 stands for no command. They are needed since a button's position
    // on the bar depends on enq_mode, which adds or leaves out some of them.
    enum { PAINT = 1, ADD = 2, EDIT = 3, REMOVE = 4, COMPILE = 5, EXECUTE = 6, OTHERS = 7, DISPLAY = 8, MULTI = 9 };
    command_bar bar;
    bar.add(20012, 20013, PAINT);
    bar.add(20014, 20015, MULTI);
    if (rm.enq_mode) bar.add(20022, 20023, ADD);
    bar.add(20016, 20017, EDIT);
    if (rm.enq_mode) bar.add(10, 20024, REMOVE);
    bar.add(20176, 20177, DISPLAY);
    bar.add(rm.enq_mode ? 20025 : 20018, 20019, COMPILE);
    bar.add(20020, 20021, EXECUTE);
    if (rm.enq_mode) bar.add(20026, 20027, OTHERS);
    list_view v;
    // refresh 0 keeps the table, 1 gathers it again and keeps the position, 2 also returns to the
    // top. Any command that may have had the file read again must set it, or table would hold old
    // nodes.
    int refresh = 2, button = 0;
    bool first = true;
    std::vector<section_node*> table;
    for (;;) {
        if (refresh) {
            win_set_title(w, msg_text(20185));
            win_clear(w);
            win_print(w, 0, 0, 1, msg_text(rm.enq_mode ? 20122 : 20123));
            win_print(w, 0, 0, rm.enq_mode ? 18 : 17, "-");
            win_print(w, 0, 0, rm.enq_mode ? 20 : 19, rs.base.c_str());
            table = section_table();
            // Marks for display last until the next refresh.
            for (section_node* s : table) s->flags = int16_t(s->flags & ~SEC_MARKED);
            int last = int(table.size());
            if (refresh == 2) v.current = v.top = 0;
            if (v.current > last) v.current = last;
            // After a removal the position may lie above the shown part; the list is then moved so
            // that it stands about mid-window: current 12 with 15 rows gives top 5.
            if (v.current < v.top) v.top = std::max(0, v.current - v.rows / 2);
            win_box_i(w, 0, 1, 2, 17, 78);
            win_print(w, 0, 20, 1, msg_text(20115));
            win_print(w, 0, 21, 1, msg_text(rm.enq_mode ? 20116 : 20117));
            rm.repeat_count = 1;
            rm.flat_branches = 0;
            clear_backdrop();
            refresh = 0;
            first = true;
        }
        int entries = int(table.size()) + 1;
        if (v.current >= v.top + v.rows) v.top = v.current - v.rows + 1;
        if (v.current < v.top) v.top = v.current;
        draw_list(w, table, v);
        rm.group_total = int(table.size());
        bool whole = v.current == int(table.size());
        // For the whole report the first section stands in as the current group; whole_report
        // tells the commands the difference.
        rm.cur_group = whole ? rm.sections : table[size_t(v.current)];
        rm.group_index = whole ? 0 : v.current;
        rm.whole_report = whole;
        int r = btn_bar_select(w, bar.items.data(), int(bar.items.size()), button, first ? 1 : 0, 0);
        first = false;
        if (r == KEY_HOME || r == KEY_EXITALL || r == KEY_INTERRUPTED) break;
        if (r == KEY_UP) {
            if (v.current == 0) status_show(msg_text(1));
            else --v.current;
            continue;
        }
        if (r == KEY_DOWN) {
            if (v.current + 1 >= entries) status_show(msg_text(2));
            else ++v.current;
            continue;
        }
        if (r == KEY_PAGEUP) {
            v.top = std::max(0, v.top - v.rows);
            v.current = v.top;
            continue;
        }
        if (r == KEY_PAGEDOWN) {
            // With 20 entries and 15 rows the first Page Down goes to entry 15, the next to the
            // last one, 19.
            if (v.top + v.rows < entries) v.current = v.top += v.rows;
            else v.current = entries - 1;
            continue;
        }
        if (r == KEY_MOUSE_POS || r == KEY_TEXT_DBLCLICK) {
            // A click makes the entry under it current; a double click also paints it.
            int at = list_mouse(w, v, entries, 2, 3, 76);
            if (at < 0) continue;
            v.current = at;
            if (r == KEY_MOUSE_POS) continue;
            // rm still describes the entry selected before the double click, so it is set again
            // before the command runs.
            whole = v.current == int(table.size());
            rm.cur_group = whole ? rm.sections : table[size_t(v.current)];
            rm.group_index = whole ? 0 : v.current;
            rm.whole_report = whole;
        }
        int code = bar.code_of(r, PAINT, 0);
        // The button used last is the one offered on the next pass.
        if (r >= 0) button = r;
        if (!code) {
            if (r >= 0) say(20094);
            continue;
        }
        // Null for the whole report, which has no marks and cannot start a multi-paint.
        section_node* cur = whole ? nullptr : table[size_t(v.current)];
        switch (code) {
            case PAINT:
            case MULTI: {
                if (code == MULTI) {
                    // Several sections need one after the current; these breaks leave the switch
                    // with no refresh.
                    if (whole || !cur->next) break;
                    int n = multi_paint_factor(v.current);
                    if (!n) break;
                    // Holds for this painting; the refresh that follows sets it back to 1.
                    rm.repeat_count = n;
                }
                // A marked section is painted for display. For an unmarked one the other marked
                // sections are drawn first, and it is painted over them if any was drawn.
                if (cur && (cur->flags & SEC_MARKED)) {
                    paint_section(PAINT_DISPLAY);
                } else {
                    bool drawn = paint_marked(v.current);
                    paint_section(drawn ? PAINT_OVER_BACKDROP : PAINT_NORMAL);
                }
                refresh = 1;
                break;
            }
            case ADD:
                if (add_group_dialog()) refresh = 1;
                break;
            case EDIT:
                edit_section();
                scr_resume(1);
                refresh = 2;
                break;
            case REMOVE:
                if (remove_command_group()) refresh = 1;
                break;
            case DISPLAY:
                if (cur) cur->flags = int16_t(cur->flags ^ SEC_MARKED);
                break;
            case COMPILE: rp_run_compile(); break;
            case EXECUTE: rp_run_program(); break;
            case OTHERS:
                if (report_header_dialog()) refresh = 1;
                break;
        }
        // With the last section gone there is nothing to list, and the next pass would need a
        // current group.
        if (!rm.sections) break;
    }
    win_delete(w);
    return 1;
}

}  // namespace rptpaint
