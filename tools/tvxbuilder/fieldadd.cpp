// The FIELD ADDITION window and its picture and attribute questions.
#include "tools/tvxbuilder/fieldadd.h"

#include <algorithm>

#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/names.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxbuilder/dialogs.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace {

// Asks the clause questions for one field in a small window and turns a dictionary size word into
// picture text and back into a check. Both public entry points go through run_window, which asks
// one question per window row, moves back on Up, and works on a copy of the field so that leaving
// loses only the new answers. The answers arrive in the shared dlg state, so each must be taken
// over before the next question is asked. Pictures are checked against the size word as they are
// typed, and a refused answer is asked again on the same row.
constexpr int ANSWER_COL = 19;


std::string paren(int n) { return "(" + std::to_string(n) + ")"; }

// 1, -7 (Up) or the leaving key; the picture in `out`.
int ask_picture(scr_window* w, int row, uint16_t size, std::string& out) {
    // The hint about the field's own picture is skipped while accept_rest is set; run_window
    // clears that flag before the first question.
    if (!dlg.accept_rest) status_printf("%s %s", msg(16073), picture_text(size).c_str());
    for (;;) {
        int n = input_optional(w, row, ANSWER_COL, 50, "");
        if (n < 0) return n;
        // An empty answer is accepted unchecked and leaves the field without a picture.
        if (!dlg.answer.empty()) {
            int refused = check_picture(dlg.answer, size);
            if (refused) {
                dlg.retry = true;
                show_box(msg(refused));
                continue;
            }
        }
        out = dlg.answer.substr(0, 49);
        return 1;
    }
}

// 1, -7 or the leaving key; the attribute bits in `out`.
int ask_attributes(scr_window* w, int row, uint32_t& out) {
    if (!dlg.accept_rest) status_show(msg(16074));
    for (;;) {
        int n = input_optional(w, row, ANSWER_COL, 5, "");
        if (n < 0) return n;
        // The bits start from zero on each try, so letters of a refused answer do not carry over.
        // Letters may come in any order or be repeated: "BU" and "ubb" both give 0x900, and an
        // empty answer gives 0.
        uint32_t a = 0;
        bool bad = false;
        for (char c : dlg.answer) {
            switch (c) {
                case 'B': case 'b': a |= 0x800; break;
                case 'D': case 'd': a |= 0x400; break;
                case 'F': case 'f': a |= 0x200; break;
                case 'U': case 'u': a |= 0x100; break;
                case 'I': case 'i': a |= 0x80; break;
                default: bad = true; break;
            }
        }
        // One unknown letter refuses the whole answer, including its good letters.
        if (bad) {
            dlg.retry = true;
            show_box(msg(16075));
            continue;
        }
        out = a;
        return 1;
    }
}

// The window's heading and labels: `rows` labels from 16052 on at window rows first_row on.
scr_window* open_window(const gen_field& f, int height, int at_row, int title_row, int rows) {
    // The labels start two rows below the title, so title_row + 2 must equal the first answer row
    // in run_window: 2 gives 4 for the display window, 1 gives 3 for the full one. The name is cut
    // to 31 characters because it starts at column 47.
    scr_window* w = dialog_window(scr_default_window(""), height, SCR_NOMINAL_COLS, at_row, 0);
    if (!w) return nullptr;
    win_print(w, 0x20, title_row, 32, msg(16051));
    std::string name = " - " + f.name + subscript_text(f.subscript);
    win_print(w, 0, title_row, 47, name.substr(0, 31).c_str());
    for (int i = 0; i < rows; i++) win_print(w, 0x20010, title_row + 2 + i, 2, msg(16052 + i));
    return w;
}

// Runs the questions of the window (display: picture, attributes, prompt only).
int run_window(gen_field& f, bool display) {
    // The width is set on the field itself before the copy is made, so it stays even when the
    // window is left.
    f.width = field_width(f.type, f.size_word, 0);
    int first = display ? 4 : 3;
    scr_window* w = display ? open_window(f, 8, 15, 2, 3) : open_window(f, 16, 7, 1, 11);
    if (!w) return KEY_HOME;
    gen_field t = f;  // the answers are kept only when the window is finished
    // These clauses start empty because their questions offer no earlier value; the prompt is
    // kept, since its question offers the present one.
    t.picture.clear(), t.help.clear(), t.allowed.clear(), t.default_text.clear(), t.when_text.clear();
    t.lookup.clear();
    t.attributes = 0;
    // Steps 0 to 2 are common to both windows, and the full window goes on to 10. The step is also
    // the row offset, so the order of the cases must match the order of the labels.
    const int last = display ? 2 : 10;
    dlg.accept_rest = false;
    int step = 0;
    while (step <= last) {
        int row = first + step, n = 1;
        std::string* text = nullptr;
        switch (step) {
            case 0: n = ask_picture(w, row, f.size_word, t.picture); break;
            case 1: n = ask_attributes(w, row, t.attributes); break;
            case 2:
                n = input_optional(w, row, ANSWER_COL, 58, f.prompt);
                if (n >= 0) t.prompt = dlg.answer.substr(0, 79);
                break;
            case 3: text = &t.help; break;
            case 4: text = &t.allowed; break;
            case 5: text = &t.default_text; break;
            case 6: text = &t.when_text; break;
            case 7: text = &t.lookup; break;
            default: {
                // Steps 8, 9 and 10 ask for optional, uppercase and lowercase. A no clears the
                // bit, because the copy may bring it from an earlier run.
                uint32_t bit = step == 8 ? GC_OPTIONAL : step == 9 ? GC_UPPER : GC_LOWER;
                n = ask_yes_no(w, row, ANSWER_COL, 0);
                if (n >= 0) {
                    if (n == 1) t.clause_flags |= bit;
                    else t.clause_flags &= ~bit;
                    if (step == 9 && n == 1) {
                        t.clause_flags &= ~uint32_t(GC_LOWER);
                        // The increment below then ends the loop, and the lowercase bit was
                        // cleared just above, so the two case clauses are not both set.
                        step = last;  // uppercase yes: no lowercase question
                    }
                }
                break;
            }
        }
        if (text) {
            n = input_optional(w, row, ANSWER_COL, 58, "");
            if (n >= 0) *text = dlg.answer.substr(0, 69);
        }
        if (is_leave(n)) {
            win_delete(w);
            return n;
        }
        // Up on the first question asks that question again. Answers already given to later steps
        // are overwritten when those steps are reached again.
        if (n == KEY_UP) {
            step = std::max(0, step - 1);
            continue;
        }
        step++;
    }
    win_delete(w);
    if (display) t.flags |= GF_DISPLAY;
    else t.flags &= ~uint32_t(GF_DISPLAY);
    f = t;
    return 1;
}

}  // namespace

// For numbers, a part with no digits is left out: signed with 7 integers and 2 decimals gives
// S9(7)V9(2), without integers SV9(2). For other fields the size word itself is the length, so 20
// gives X(20).
std::string picture_text(uint16_t size) {
    if (fld_is_number(size)) {
        std::string t = fld_is_signed(size) ? "S" : "";
        if (fld_integers(size)) t += "9" + paren(fld_integers(size));
        if (fld_decimals(size)) t += "V9" + paren(fld_decimals(size));
        if (size & FLD_BINARY) t += " COMP";
        return t;
    }
    return size ? "X" + paren(size) : "";
}

// picture_size is read as the result of picture_compile, so the compile has to come first. A
// numeric picture is refused for a non-numeric field unless the size word is 0, which stands for
// no size to check against.
int check_picture(const std::string& text, uint16_t size) {
    if (picture_compile(text.c_str()) < 0) return 16076;
    bool numeric_picture = fld_is_number(picture_size);
    if (numeric_picture && !fld_is_number(size) && size != 0) return 16078;
    if (!numeric_picture && fld_is_number(size)) return 16077;
    return 0;
}

int ask_field_clauses(gen_field& f) { return run_window(f, false); }
int ask_display_clauses(gen_field& f) { return run_window(f, true); }

}  // namespace builder
