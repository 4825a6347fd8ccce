// Layouts of generated screens and the writer of their statements.
#include "tools/tvxbuilder/generate.h"

#include <algorithm>
#include <cctype>

#include "tools/tvxbuilder/messages.h"

namespace builder {

// Places the chosen fields on the character screen and writes the screen or procedure statements
// for them into g.out. A layout sets the position and the placed mark of each field; the writer
// then outputs the placed fields and marks them written. On a normal screen, fields that found no
// row make an overflow, and gen_screen_fields lays those out again on numbered continuation
// screens until none is left. A review screen is written once, without continuation. Layout must
// come before writing, and restore_prompts must run between two generations over the same fields,
// or the written marks would hide them from the second.
std::string subscript_text(int32_t subscript) {
    if (subscript < 0) return "";
    if (subscript == 0) return "[]";
    return "[" + std::to_string(subscript) + "]";
}

std::string at_text(int row, int col) { return "@" + std::to_string(row) + "," + std::to_string(col); }

// A text such as say "ok" comes out in single quotes. When it fails, out is left as it was.
bool quote_literal(const std::string& text, std::string& out) {
    bool dbl = text.find('"') != std::string::npos, single = text.find('\'') != std::string::npos;
    if (dbl && single) return false;
    char q = dbl ? '\'' : '"';
    out = q + text + q;
    return true;
}

// Attributes, clause flags and the display flag are not touched here. The prompt ends in " :",
// which counts in the layout width but is trimmed when the prompt is written.
void default_clauses(gen_field& f, bool full_desc) {
    f.picture.clear();
    f.default_text.clear();
    f.allowed.clear();
    f.lookup.clear();
    f.help.clear();
    f.when_text.clear();
    f.prompt = (full_desc ? f.description : f.name) + subscript_text(f.subscript) + " :";
}

int live_fields(const generation& g) {
    int n = 0;
    for (const gen_field& f : g.fields)
        if (!(f.flags & GF_REMOVED)) n++;
    return n;
}

namespace {

void put_line(generation& g, const std::string& text) { g.out += text + "\n"; }

// A literal for the text, or false with the warning recorded.
bool literal(generation& g, const std::string& text, std::string& out) {
    // A false result is passed up through the writers and ends the generation; lines already put
    // into g.out stay there.
    if (quote_literal(text, out)) return true;
    g.warnings.push_back(std::string(msg(MSG_BOTH_QUOTES)) + " " + text);
    return false;
}

std::string first_object(const generation& g) { return g.objects.empty() ? std::string() : g.objects[0].name; }

// Both the allowed line and the detail block ask this, so go-drill is allowed exactly when there
// is code to handle it.
bool has_drill(const generation& g) { return g.s.browse_mode == 2 && !g.s.drill_program.empty(); }

// Needs overflow and cont_name to be settled already, since the allowed line names the mode that
// leads to the next screen.
bool gen_screen_head(generation& g) {
    const screen_settings& s = g.s;
    g.out += "\n";
    // Screen 1 has the bare name and later ones add their number: ORD, ORD2, ORD3. This must give
    // the same name as cont_name, which the preceding screen calls.
    put_line(g, (s.procedure ? "procedure " : "screen ") + s.name + (g.screen_no > 1 ? std::to_string(g.screen_no) : ""));
    if (!s.procedure) {
        std::string a = "\tallowed ";
        if (g.screen_no > 1) a += "do-nothing ";
        if (s.modes & SM_SEARCH) a += "search ";
        if (s.modes & SM_ENTRY) a += "entry ";
        if (s.modes & SM_REMOVE) a += "remove ";
        if (s.modes & SM_CORRECT) a += "correct ";
        if (s.modes & SM_GET_FIRST) a += "get-first ";
        if (s.browse_mode != 0 && s.review) a += "go-screen ";
        if (has_drill(g)) a += "go-drill ";
        if (g.overflow) a += "do-" + g.cont_name;
        put_line(g, a);
        if ((g.screen_no == 1 || s.review) && !g.objects.empty())
            put_line(g, "\tprimary " + first_object(g) + (s.index_no ? " on index " + std::to_string(s.index_no) : ""));
        // In a window the grid size follows from the rows left: a window ending at row 20 with
        // start row 5 gives 13 occurrences.
        if (s.review)
            put_line(g, "\tdata-grid occurs " + std::to_string(s.in_window ? s.win_to_row - s.start_row - 2 : 16));
    }
    // Continuation screens get no selection of their own; like the primary line, it belongs to the
    // first screen or a review screen.
    if ((g.screen_no == 1 || s.review) && !s.where_lines.empty()) {
        put_line(g, "\twhen\t" + s.where_lines[0]);
        for (size_t i = 1; i < s.where_lines.size(); i++) put_line(g, "\t\t" + s.where_lines[i]);
    }
    if (s.in_window)
        put_line(g, "\twindow " + at_text(s.win_from_row, s.win_from_col) + " to " + at_text(s.win_to_row, s.win_to_col));
    if (!s.procedure) {
        if (!s.in_window) put_line(g, "\twindow");
        // An empty literal is no literal to the compiler: without a heading there is no title.
        std::string q;
        if (!s.heading.empty()) {
            if (!literal(g, s.heading, q)) return false;
            put_line(g, "\ttitle " + q);
        }
        put_line(g, "before");
    }
    if (s.audit) put_line(g, "\taudit " + first_object(g));
    // The box top lies one row above the fields, hence the need for a start row above 0. Start row
    // 3 with five live fields gives a box from row 2 to row 8 around rows 3 to 7. The right edge
    // comes from layout_fields and is held to column 79.
    if (s.box_fields && !s.in_window && s.start_row > 0 && !s.review) {
        g.right_edge = std::min(g.right_edge + 1, 79);
        put_line(g, "\tbox " + at_text(s.start_row - 1, 2) + " to " +
                        at_text(std::min(s.start_row + live_fields(g), 22), g.right_edge));
    }
    return true;
}

// A field is written only if the latest layout placed it and no earlier screen took it. Written
// fields keep their placed mark, so both tests are needed.
bool waiting(const gen_field& f) { return f.placed && !(f.flags & (GF_REMOVED | GF_WRITTEN)); }

// Writes the statements of one screen; false when a text cannot be written.
bool gen_one_screen(generation& g) {
    screen_settings& s = g.s;
    // Overflow is worked out anew for each screen and before the heading, as a field neither
    // placed nor written needs a further screen. For a review screen it stays false, so fields
    // that do not fit the grid are left out.
    g.overflow = false;
    if (!s.review)
        for (const gen_field& f : g.fields)
            if (!(f.flags & (GF_REMOVED | GF_WRITTEN)) && !f.placed) g.overflow = true;
    if (g.overflow) {
        g.cont_name = s.name + std::to_string(g.screen_no + 1);
        if (!s.procedure) {
            // The mode must be declared ahead of the screen that allows it. The do-nothing mode is
            // declared once, on the first screen, and used in the allowed line of the
            // continuations.
            put_line(g, "mode do-" + g.cont_name + " currency");
            if (g.screen_no == 1) put_line(g, "mode do-nothing prompt \"Show\"\n");
        }
    }
    if (!gen_screen_head(g)) return false;
    // A review screen has no separate prompts; its captions are the title clauses written with the
    // fields below.
    if (!s.review)
        for (const gen_field& f : g.fields) {
            if (!waiting(f)) continue;
            // The trimming works on a copy, so "Name :" is written as "Name" while the stored
            // prompt keeps the length the layout used.
            std::string p = f.prompt;
            while (!p.empty() && !std::isalnum(static_cast<unsigned char>(p.back()))) p.pop_back();
            std::string q;
            if (!literal(g, p, q)) return false;
            put_line(g, "\tdisplay " + q + " " + at_text(f.prompt_row, f.prompt_col));
        }
    if (!s.procedure) put_line(g, "detail");
    if (s.modes & SM_GET_FIRST)
        put_line(g, "\tif screenmode = get-first\n\t\tget " + first_object(g) + " first\n\t\trefresh\n\t\tcontinue\n\tendif");
    if (s.browse_mode != 0 && s.review) {
        // The review screen of a pair is named base-r and its normal screen base-s, so changing
        // the last letter gives the partner's name.
        std::string other = s.name;
        if (!other.empty()) other.back() = 's';
        put_line(g, "\tif screenmode = go-screen\n\t\tdo " + other + "\n\t\tcontinue\n\tendif");
    }
    if (has_drill(g)) {
        put_line(g, "\tif screenmode = go-drill");
        const std::string& d = s.drill_program;
        // The first word is the program and the rest its parameters: "inv 1 2" gives spl 'inv'
        // parameters 1 2. Leading blanks are skipped, and trailing blanks alone produce no
        // parameters clause.
        size_t b = d.find_first_not_of(' ');
        if (b == std::string::npos) b = d.size();
        size_t e = d.find(' ', b);
        std::string line = "\t\tspl '" + d.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (e == std::string::npos) {
            line += "'";
        } else {
            line += "' ";
            size_t a = d.find_first_not_of(' ', e);
            if (a != std::string::npos) line += "parameters " + d.substr(a);
        }
        put_line(g, line);
        put_line(g, "\t\tcontinue\n\tendif");
    }
    if (g.overflow && !s.procedure)
        put_line(g, "\tif screen-mode = do-" + g.cont_name + "\n\t\tdo " + g.cont_name + "\n\t\tcontinue\n\tendif");
    for (gen_field& f : g.fields) {
        if (!waiting(f)) continue;
        // The mark is set as the field is written, so the next layout and the overflow test pass
        // over it.
        f.flags |= GF_WRITTEN;
        bool shown = f.flags & GF_DISPLAY;
        put_line(g, std::string(shown ? "\tdisplay " : "\taccept ") + f.name + subscript_text(f.subscript) + " " +
                        at_text(f.value_row, f.value_col));
        if (s.review) {
            std::string t = (s.full_desc && !f.description.empty() ? f.description : f.name) + subscript_text(f.subscript);
            std::string q;
            if (!literal(g, t, q)) return false;
            put_line(g, "\t\ttitle " + q);
        }
        if (!f.picture.empty()) put_line(g, "\t\tpic " + f.picture);
        // The mask 0xF80 covers the five attribute bits, so no blank line is written when none is
        // set.
        if (f.attributes & 0xF80) {
            std::string a = "\t\t";
            if (f.attributes & 0x800) a += "bold ";
            if (f.attributes & 0x400) a += "dim ";
            if (f.attributes & 0x200) a += "flashing ";
            if (f.attributes & 0x100) a += "underline ";
            if (f.attributes & 0x80) a += "inverse ";
            put_line(g, a);
        }
        // Display-only fields end here: the clauses below concern entry and are not written even
        // if the field still holds them.
        if (shown) continue;
        if (!f.help.empty()) {
            std::string h = f.help;
            // Help that already starts with a quote is written as it was typed; other help is made
            // a literal first.
            if (h[0] != '\'' && h[0] != '"' && !literal(g, f.help, h)) return false;
            put_line(g, "\t\thelp " + h);
        }
        if (!f.allowed.empty()) put_line(g, "\t\tallow " + f.allowed);
        if (!f.default_text.empty()) put_line(g, "\t\tdefault " + f.default_text);
        if (!f.when_text.empty()) put_line(g, "\t\twhen " + f.when_text);
        if (!f.lookup.empty()) put_line(g, "\t\tlookup " + f.lookup);
        if (f.clause_flags & GC_OPTIONAL) put_line(g, "\t\toptional");
        // Uppercase wins if both case bits are set.
        if (f.clause_flags & GC_UPPER)
            put_line(g, "\t\tuppercase");
        else if (f.clause_flags & GC_LOWER)
            put_line(g, "\t\tlowercase");
    }
    put_line(g, "\tconfirm");
    // The confirm block chains the screens. With three screens, the first calls the second, the
    // second calls the third and then exits, and the third only exits. A procedure has no screen
    // mode to test, so its lines stand without the if.
    if (g.overflow || g.screen_no > 1) {
        std::string b = "\tbefore\n";
        if (!s.procedure) b += "\t\tif (screen-mode = entry or screen-mode = correct)\n";
        if (g.overflow) b += "\t\t\tdo " + g.cont_name + " same once\n";
        if (g.screen_no > 1) b += "\t\t\texit\n";
        if (!s.procedure) b += "\t\tendif";
        put_line(g, b);
    }
    if (g.screen_no == 1 && g.overflow && !s.procedure)
        put_line(g, "\tafter\n\t\tif (screen-mode = entry or screen-mode = correct)\n\t\tendif");
    put_line(g, "\tend-confirm");
    return true;
}

}  // namespace

// One field per row from the start row down. Rows below last are usable: 22 on the full screen, so
// start row 3 holds 19 fields in rows 3 to 21. Fields that do not fit stay unplaced for a
// continuation screen, and the message is recorded at most once.
void layout_fields(generation& g, bool warn) {
    const screen_settings& s = g.s;
    int c = s.in_window ? s.win_from_col + 2 : 3;
    int last = s.in_window ? s.win_to_row - 1 : 22;
    std::vector<int> next_free(std::max(last, 0) + 1, c);
    int row = s.start_row, widest_col = 0, widest = 0;
    bool warned = false;
    std::vector<gen_field*> placed;
    for (gen_field& f : g.fields) {
        // Fields written on an earlier screen keep their old positions and take no row here, so
        // the remaining ones start again at the start row.
        if (f.flags & (GF_REMOVED | GF_WRITTEN)) continue;
        f.prompt_row = 0;
        f.placed = false;
        while (row >= 0 && row < last && next_free[row] > c) row++;
        if (row < 0 || row >= last) {
            if (warn && !warned) g.warnings.push_back(msg(16208));
            warned = true;
            continue;
        }
        f.prompt_row = f.value_row = row;
        f.prompt_col = c;
        // The value stands one blank after the prompt: column 3 with a prompt of 6 characters
        // gives column 10.
        f.value_col = c + static_cast<int>(f.prompt.size()) + 1;
        f.placed = true;
        next_free[row] = f.value_col + f.width;
        widest_col = std::max(widest_col, f.value_col);
        widest = std::max(widest, f.width);
        placed.push_back(&f);
        row++;
    }
    // A second pass lines the values up on the widest prompt, which is known only now. With values
    // at 10 and 14 both move to 14; a field that would then pass column 80 keeps its own column.
    for (gen_field* f : placed)
        if (widest_col + f->width <= 80) f->value_col = widest_col;
    g.right_edge = widest_col + widest;
}

// Each field takes two columns whatever its width, with the prompt on the start row and the value
// below it. The first ten list entries, removed ones included, are exempt from the right limit,
// because countdown has not yet reached 0.
void layout_grid(generation& g, int first, int last, bool warn) {
    bool shorten = false, warned = false;
again:
    int c = first, countdown = 10;
    for (gen_field& f : g.fields) {
        f.value_col = 0;
        f.prompt_row = 0;
        f.placed = false;
        bool skip = (f.flags & GF_REMOVED) || (c > last && countdown <= 0);
        if (!skip) {
            f.value_col = f.prompt_col = c;
            f.prompt_row = g.s.start_row;
            f.value_row = g.s.start_row + 1;
            f.placed = true;
            // Shortening applies only on the second pass and only while review is off. At least
            // four characters are kept, and the cut part goes to prompt_tail so that
            // restore_prompts can put it back.
            if (!g.s.review && shorten && static_cast<int>(f.prompt.size()) > f.width && !(f.flags & GF_SHORTENED)) {
                size_t keep = static_cast<size_t>(std::max(f.width, 4));
                if (keep < f.prompt.size()) {
                    f.prompt_tail = f.prompt.substr(keep);
                    f.prompt.resize(keep);
                    f.flags |= GF_SHORTENED;
                }
            }
            c += 2;
            // From column 2 to 80 the 40th field brings c to 82. The first time this restarts the
            // pass with shortening on; the second time the field is taken off again. As shorten is
            // never reset, there is one restart at most.
            if (c > last && countdown <= 0) {
                if (!shorten) {
                    shorten = true;
                    goto again;
                }
                if (f.prompt_col != first) {
                    f.placed = false;
                    f.prompt_row = 0;
                    f.value_col = 0;
                    if (warn && !warned) g.warnings.push_back(msg(16017));
                    warned = true;
                }
            }
        }
        countdown--;
    }
}

// Only prompts flagged as shortened get their tail back, so a second call does not add it twice.
void restore_prompts(generation& g) {
    for (gen_field& f : g.fields) {
        if (f.flags & GF_SHORTENED) {
            f.prompt += f.prompt_tail;
            f.prompt_tail.clear();
        }
        f.flags &= ~(GF_WRITTEN | GF_SHORTENED);
    }
}

bool gen_screen_fields(generation& g) {
    for (;;) {
        if (!gen_one_screen(g)) return false;
        if (!g.overflow) return true;
        g.screen_no++;
        // Continuation screens carry no modes of their own. The change stays in the settings after
        // the call.
        g.s.modes = 0;
        layout_fields(g, false);
        // A screen on which no field fits (a window too small for one row) would repeat for ever.
        bool any = false;
        // A further screen is worth writing only if the new layout placed something that is still
        // waiting.
        for (const gen_field& f : g.fields)
            if (waiting(f)) any = true;
        if (!any) {
            g.warnings.push_back(msg(MSG_NO_ROOM));
            return false;
        }
    }
}

// A window from row 5 to row 15 accepts start rows 6 to 13, the same rows layout_fields can use.
// Anything else becomes 6, or 7 when a heading is present.
void adjust_start_row(screen_settings& s) {
    if (s.in_window && (s.start_row <= s.win_from_row || s.start_row >= s.win_to_row - 1))
        s.start_row = s.win_from_row + 1 + (s.heading.empty() ? 0 : 1);
}

bool generate_screens(generation& g, bool both) {
    screen_settings& s = g.s;
    int first = s.in_window ? s.win_from_col + 2 : 2;
    int last = s.in_window ? s.win_to_col : 80;
    g.screen_no = 1;
    // The pair is written review screen first. The grid is laid out with review off, which permits
    // shortened prompts, and review is switched on just for the writing.
    if (both) {
        s.browse_mode = 1;
        put_line(g, "mode go-screen prompt is \"Screen\"");
        std::string base = s.name;
        s.name = base + "-r";
        s.review = false;
        layout_grid(g, first, last, false);
        s.review = true;
        if (!gen_screen_fields(g)) return false;
        s.review = false;
        // Clears the written marks and restores the prompts, so that the normal screen gets all
        // the fields again with full prompts. The modes are still intact, because a review screen
        // has no continuation to clear them.
        restore_prompts(g);
        g.screen_no = 1;
        s.name.back() = 's';
        layout_fields(g, true);
        return gen_screen_fields(g);
    }
    if (s.review) {
        layout_grid(g, first, last, true);
        return gen_screen_fields(g);
    }
    layout_fields(g, true);
    return gen_screen_fields(g);
}

}  // namespace builder
