// The item dialogs' shared routines.
#include "tools/tvxscrdesign/dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "screen/form.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/textedit.h"

namespace painter {

namespace {

// Pairs an attribute letter with its bit. attr_bits and attr_letters both go through the table of
// these, so a letter added there can be read and written at once; attr_keywords keeps a word list
// of its own, and the entry buffer in enter_attr_letters has room for just seven letters.
struct attr_letter {
    char letter;
    int bit;
};
// In the order the letters are written back.
constexpr attr_letter attr_table[] = {{'B', ATTR_BOLD},     {'D', ATTR_DIM},        {'L', ATTR_FLASH},
                                      {'U', ATTR_UNDERLINE}, {'I', ATTR_INVERSE},  {'K', ATTR_BACKGROUND},
                                      {'F', ATTR_FOREGROUND}};

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 become where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The integer part or the decimal part of a picture with its repeat counts written out.
std::string expand_part(const std::string& p) {
    // With no "(" or with nothing before it there is no character to repeat, so the part comes
    // back as it is.
    size_t open = p.find('(');
    if (open == std::string::npos || open == 0) return p;
    size_t close = p.find(')', open);
    if (close == std::string::npos) return p;
    int n = std::atoi(p.substr(open + 1, close - open - 1).c_str());
    std::string out = p.substr(0, open);
    // The character before "(" is already in out, so only n - 1 more are added. For "9(3),9(3)"
    // this gives "999", and the recursive call turns the rest, ",9(3)", into ",999". A count of 0
    // or 1 leaves the single character.
    if (n > 1) out.append(size_t(n - 1), p[open - 1]);
    return out + expand_part(p.substr(close + 1));
}

// One explanation line in a small window below the canvas; Enter closes it.
void explanation(const char* text) {
    scr_window* parent = ed.window;
    scr_window* w = win_create(parent, 0, 3, 80, pm.max_row + 2, 0);
    if (!w) return;
    win_clear(w);
    win_print(w, 0, 0, 0, text);
    scr_object* b = sobj_create_i(SK_BUTTON, w, 0, 0, 1, 8, 1, 70);
    sobj_set_text(b, "ENTER", 0);
    // Each pass beeps before it reads a key, so a key that does not close the window is answered
    // with another beep. Besides Enter, the interrupt and exit-all keys and codes below -1000 also
    // end the wait.
    for (;;) {
        gui_beep();
        int key = win_get_key(w, 0);
        if (key == KEY_ENTER || key == 13 || key < -1000 || key == KEY_INTERRUPTED || key == KEY_EXITALL) break;
    }
    win_delete(w);
}

}  // namespace

std::string default_picture(uint16_t size, int type, bool expanded) {
    std::string& pic = cl.picture;
    // The reference makes this a change to the clause buffer itself: callers find its picture in
    // lower case afterwards, even when "?" is returned.
    pic = lower(pic);
    if (!pic.empty() && picture_compile(pic.c_str()) < 0) return "?";
    // These types return here, so their pictures are not expanded even when the caller asked for
    // it.
    switch (type) {
        case 'D': return pic.empty() ? "DD-MMM-YYYY" : pic;
        case 'T': case 'J': return pic.empty() ? "HH:MM:SS" : pic;
        case 'B': return pic.empty() ? "9" : pic;
        case 'X': return pic.empty() ? "x" : pic;
    }
    // An entered picture is used from here on only for the expanded form; the short form is built
    // from the size word.
    if (expanded && !pic.empty()) return expand_picture(pic);
    std::string out;
    // With one of these bits set the word is read as a number: digits in bits 5 to 9, decimals in
    // bits 0 to 4. Five digits and two decimals give "9(5)V9(2)", or "99999.99" expanded.
    // Otherwise the word is a character count, so 20 gives "x(20)" and 0 an empty picture.
    if (size & 0x7800) {
        int digits = (size >> 5) & 0x1F, decimals = size & 0x1F;
        if (size & 0x400) out += 'S';
        if (digits) out += expanded ? std::string(size_t(digits), '9') : "9(" + std::to_string(digits) + ")";
        if (decimals) out += expanded ? "." + std::string(size_t(decimals), '9') : "V9(" + std::to_string(decimals) + ")";
    } else if (size) {
        out = expanded ? std::string(size, 'x') : "x(" + std::to_string(size) + ")";
    }
    return out;
}

std::string expand_picture(const std::string& picture) {
    size_t open = picture.find('(');
    if (open == std::string::npos || open == 0) return picture;
    // A "." is looked for first, then "v", then "V". The two sides are expanded apart and joined
    // with ".", so "9(5)v9(2)" becomes "99999.99". A picture without repeat counts has already
    // been returned and keeps its "v".
    size_t sep = picture.find('.');
    if (sep == std::string::npos) sep = picture.find('v');
    if (sep == std::string::npos) sep = picture.find('V');
    if (sep == std::string::npos || sep == 0) return expand_part(picture);
    return expand_part(picture.substr(0, sep)) + "." + expand_part(picture.substr(sep + 1));
}

std::string put_position(int row, int col) {
    char text[40];
    std::snprintf(text, sizeof text, "@%d,%d", row - row_off() + 1, col - col_off() + 1);
    return text;
}

// Works on a copy without the leading blanks and tries the cases in order: already quoted, closing
// quote only, known function or constant, plain text. An empty or blank text is accepted
// unchanged.
bool quote_text(std::string& text) {
    if (text.empty()) return true;
    size_t s = text.find_first_not_of(' ');
    if (s == std::string::npos) return true;
    std::string t = text.substr(s);
    char first = t[0], last = t.back();
    if (first == '\'' || first == '"') {
        // The quoted part; what follows its closing quote is dropped.
        size_t close = t.find(first, 1);
        // A missing closing quote is added, so 'abc becomes 'abc'.
        text = close == std::string::npos ? t + first : t.substr(0, close + 1);
        return true;
    }
    bool single = t.find('\'') != std::string::npos, dbl = t.find('"') != std::string::npos;
    // The last character must be the only quote of its kind: abc' qualifies, but say "hi" does not
    // and goes on to be quoted as a whole.
    if ((last == '\'' || last == '"') && t.find(last) + 1 == t.size() && !(single && dbl)) {
        // Only a closing quote: the opening one is added.
        text = last + t;
        return true;
    }
    // Only the first word, up to a blank or "(", is looked up, so a function call is recognised by
    // its name without its arguments.
    size_t w = t.find_first_of(" (");
    int32_t code = keyword_lookup(lower(t.substr(0, w)).c_str());
    if (code && (code & KWC_VALUE)) return true;  // a function or constant: an expression already
    // A text holding one quote character is quoted with the other; one holding both cannot be
    // written as a literal.
    if (single && dbl) return false;
    // Single quotes are the normal choice; don't holds one and becomes "don't".
    char q = single ? '"' : '\'';
    text = q + t + q;
    return true;
}

std::string strip_quotes(const std::string& text) {
    if (text.empty() || (text[0] != '\'' && text[0] != '"')) return text;
    size_t last = text.rfind(text[0]);
    // The only quote of this kind is the leading one, so there is no closing quote to cut at.
    if (last == 0) return text.substr(1);
    return text.substr(1, last - 1);
}

// Repeated letters do no harm, as the bits are or-ed, and an empty string gives 0. A blank counts
// as an unknown letter and gives -1.
int attr_bits(const std::string& letters) {
    int bits = 0;
    for (char c : letters) {
        int found = 0;
        for (const attr_letter& a : attr_table)
            if (std::toupper(static_cast<unsigned char>(c)) == a.letter) found = a.bit;
        if (!found) return -1;
        bits |= found;
    }
    return bits;
}

std::string attr_letters(int bits) {
    std::string out;
    // Going through the table rather than the input fixes the order: letters entered as "ub" come
    // back as "BU".
    for (const attr_letter& a : attr_table)
        if (bits & a.bit) out += a.letter;
    return out;
}

// Each word except "inverse" brings its own trailing blank, so a result without that word ends in
// a blank.
std::string attr_keywords(int bits) {
    static const struct {
        int bit;
        const char* word;
    } words[] = {{ATTR_BOLD, "bold "},           {ATTR_DIM, "dim "},
                 {ATTR_FLASH, "flash "},         {ATTR_UNDERLINE, "underlined "},
                 {ATTR_BACKGROUND, "background "}, {ATTR_FOREGROUND, "foreground "},
                 {ATTR_INVERSE, "inverse"}};
    std::string out;
    for (const auto& w : words)
        if (bits & w.bit) out += w.word;
    if (out.size() > 49) out.resize(49);
    return out;
}

// The text is lower-cased in place even when it is then refused. Trailing blanks are not trimmed
// here, unlike in enter_attr_letters.
int check_attr_letters(char* text) {
    for (char* p = text; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    if (attr_bits(text) < 0) {
        show_message(msg_text(19106));
        return -1;
    }
    return 0;
}

int enter_attr_letters(scr_window* window, int row, int col, int* bits) {
    if (row != 24) {
        win_clear_area_i(window, pm.max_row + 2, 0, 1, ed.screen_cols, 0);
        win_print(window, 0, pm.max_row + 2, 2, msg_text(19030));
    }
    // Each round fills the buffer from *bits again, so a refused entry is replaced by the letters
    // last in force.
    for (;;) {
        char buf[8] = {};
        std::snprintf(buf, sizeof buf, "%s", attr_letters(*bits).c_str());
        int n = win_input(window, 0, row, col, buf, 7);
        // The keys that end the entry, here and below, leave *bits as it was; other negative keys
        // start the entry again.
        if (n == KEY_HOME || n == KEY_EXITALL || n == KEY_INTERRUPTED) return n;
        if (n < 0 && n != KEY_END && n != KEY_PAGEDOWN) continue;
        std::string letters = buf;
        while (!letters.empty() && letters.back() == ' ') letters.pop_back();
        if (n == KEY_END || n == KEY_PAGEDOWN) return n;
        if (letters.empty()) {
            *bits = 0;
            return 0;
        }
        int b = attr_bits(letters);
        if (b < 0) {
            painter_status(msg_text(19106));
            continue;
        }
        *bits = b;
        // Counts the letters as typed, so "BB" returns 2 although it sets one bit.
        return int(letters.size());
    }
}

void show_message(const char* text) { msg_box(msg_text(19087), text); }

void show_attr_help() { explanation(msg_text(19030)); }
void show_section_help() { explanation(msg_text(19086)); }

void show_picture_help(uint16_t size, int type, bool empty) {
    if (empty) return;
    // default_picture lower-cases the clause buffer's picture on the way, and the line shows "?"
    // when that picture does not compile.
    std::string line = std::string(msg_text(19105)) + ": " + default_picture(size, type, false);
    explanation(line.c_str());
}

int shift_obj_lines(int n, int mode) {
    if (pm.cur_obj < 0 || pm.cur_obj + 1 >= int(pm.objects.size())) return 0;
    // Modes other than 1 and -1 take n as the new line of the next object: if that starts at 40
    // and n is 43, the shift is 3.
    int delta = mode == 1 ? n : mode == -1 ? -n : n - pm.objects[size_t(pm.cur_obj) + 1].line;
    shift_following(delta);
    return 1;
}

int span_start(int row, int col) {
    // Empty positions are a run too, with code 0. The position must lie within the canvas, as it
    // is not checked here.
    uint16_t v = pm.canvas[row][col];
    while (col > 0 && pm.canvas[row][col - 1] == v) --col;
    return col;
}

int span_end(int row, int col) {
    uint16_t v = pm.canvas[row][col];
    while (col + 1 < CANVAS_COLS && pm.canvas[row][col + 1] == v) ++col;
    return col;
}

int free_span(int row, int col, uint16_t cell) {
    // Counting starts at the beginning of the item under the position. With `cell` in columns 10
    // to 14, blanks up to 19 and another item at 20, a call at column 12 gives 10. If the item
    // there is not `cell`, the result is 0.
    int c = pm.canvas[row][col] ? span_start(row, col) : col, n = 0;
    for (; c < CANVAS_COLS && (pm.canvas[row][c] == 0 || pm.canvas[row][c] == cell); ++c) ++n;
    return n;
}

int check_yes_no(char* text) {
    if (!*text || ((text[0] == 'Y' || text[0] == 'y' || text[0] == 'N' || text[0] == 'n') && !text[1])) return 0;
    char msg[200];
    std::snprintf(msg, sizeof msg, "%s Y %s N %s", msg_text(19008), msg_text(19009), msg_text(19010));
    show_message(msg);
    return -1;
}

bool options_form(int* show_attrs, int* show_pictures, int* verbose, int* show_length) {
    // The settings, the message numbers and the form rows are matched by index, so the arrays must
    // keep the same order.
    int* settings[] = {show_attrs, show_pictures, verbose, show_length};
    char data[4][8];
    form_label labels[4];
    form_field fields[4];
    const uint32_t msgs[] = {19051, 19052, 19053, 19234};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(data[i], sizeof data[i], "%s", *settings[i] ? "Y" : "N");
        labels[i] = {i + 1, 1, 0, 18, 0, msgs[i], nullptr};
        fields[i] = {i + 1, 20, data[i], 1, 1, 6, check_yes_no, 0, nullptr, nullptr, nullptr};
    }
    menu_item buttons[] = {{-1, -1, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(8, 27, -1, -1, msg_text(19050), labels, 4, fields, 4, buttons, 2, 0, form_button_cb, -1);
    // Cancelling returns before the copy back, so the caller's settings stay as they were.
    if (r == -1) return false;
    // The field check lets an empty field through; it is stored as 0, the same as "N".
    for (int i = 0; i < 4; ++i) *settings[i] = std::toupper(static_cast<unsigned char>(data[i][0])) == 'Y';
    return true;
}

}  // namespace painter
