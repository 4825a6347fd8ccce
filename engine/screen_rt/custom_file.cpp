// Reading a program's customisation file: finding it (".qsf" along TVXQSFPATH, or ".zrd"
// through TVXZRDDIR and its index), deciphering and checking the ".zrd" form, and the grammar
// of list blocks, entry blocks and key lines that builds the table's customisation lists.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/cipher.h"
#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "platform/fd/unique_fd.h"
#include "screen/msg.h"

namespace {

// --- Load state ---------------------------------------------------------------------------------

uint16_t line_number;    // the line being read, counted from 1 (comments and blank lines too)
bool first_message;      // only the first syntax message of a load is shown
int16_t display_tag;     // tags given to added display items that a trigger fills, per block

// Reports and returns: the load carries on after a bad line, and later syntax errors of the same
// load stay silent.
void syntax_error(const char* text) {
    if (!first_message) return;
    first_message = false;
    msg_printf("(line %d) %s: %s", line_number, msg_text(10076), text);
    status_flush();
}

// The result comes from malloc and belongs to the caller, which must release it with free, as
// replace does.
char* copy(const char* s) {
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) fatal_error("Can't allocate memory for screen customisation");
    std::memcpy(p, s, n + 1);
    return p;
}

// A key given twice keeps its last value. The old string is freed before the copy is made, so s
// must not point into the slot's own string.
void replace(char*& slot, const char* s) {
    std::free(slot);
    slot = copy(s);
}

bool blank(char c) { return c == ' ' || c == '\t'; }

bool same_ci(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    // Both strings must end together, so "red" does not match "reddish".
    return *a == *b;
}

// --- Lines --------------------------------------------------------------------------------------

// Reads the lines of a text one at a time: leading and trailing bytes up to blank are dropped,
// blank lines and '#' comments passed over; every line read is counted. A line longer than 511
// characters is cut there, and its tail is never read as a line of its own.
class line_source {
public:
    // Keeps a pointer into the caller's text, which must outlive this object.
    explicit line_source(const char* text) : p_(text) {}
    bool next(std::string& line) {
        while (*p_) {
            const char* end = std::strchr(p_, '\n');
            size_t n = end ? size_t(end - p_) : std::strlen(p_);
            std::string raw(p_, n > 511 ? 511 : n);
            // Advances by the full length n, not the cut one, which is what discards the tail of
            // an overlong line.
            p_ += n + (end ? 1 : 0);
            // Counted before the blank and comment test, so that messages give the line's true
            // place in the text.
            ++line_number;
            size_t a = 0, b = raw.size();
            while (a < b && (unsigned char)raw[a] <= ' ') ++a;
            while (b > a && (unsigned char)raw[b - 1] <= ' ') --b;
            if (a == b || raw[a] == '#') continue;
            line = raw.substr(a, b - a);
            return true;
        }
        return false;
    }

private:
    const char* p_;
};

// --- Entries ------------------------------------------------------------------------------------

struct kind_word {
    const char* word;
    int16_t kind;
};
const kind_word kinds[] = {{"accept", CK_ACCEPT}, {"display", CK_DISPLAY}, {"option", CK_OPTION},
                           {"mode", CK_MODE},     {"confirm", CK_CONFIRM}, {"trigger", CK_TRIGGER},
                           {"window", CK_WINDOW}, {"box", CK_BOX},         {"message", CK_MESSAGE}};

struct bit_word {
    const char* word;
    uint32_t bits;
};
// The words of trigger_point. Their bits are added to the entry's flags, so one trigger can gather
// several points from several lines.
const bit_word points[] = {{"screen_load", CF_SCREEN_LOAD},       {"screen_exit", CF_SCREEN_EXIT},
                           {"before_accept", CF_BEFORE_ACCEPT},   {"after_accept", CF_AFTER_ACCEPT},
                           {"before_confirm", CF_BEFORE_CONFIRM}, {"confirmed", CF_CONFIRMED},
                           {"not_confirmed", CF_NOT_CONFIRMED},   {"before_option", CF_BEFORE_OPTION},
                           {"option", CF_OPTION},                 {"validate_mode", CF_VALIDATE_MODE},
                           {"display", CF_DISPLAY},               {"on_help", CF_ON_HELP}};
// The plain words and their "_with_status" forms differ by the bit 0x10, which the latter leave
// out: 0x50 against 0x40, 0x90 against 0x80.
const bit_word types[] = {{"windows", 0x50},          {"windows_with_status", 0x40}, {"unix", 0x90},
                          {"command", 0x90},          {"unix_with_status", 0x80},    {"command_with_status", 0x80},
                          {"talvex", 0x20},           {"export_data_grid", 0x4}};
// Alignment is a two-bit code, not separate switches: left is 0xC, which is center 0x8 and right
// 0x4 together. Giving both "center" and "right" therefore means left.
const bit_word attr_words[] = {{"underline", 0x80}, {"underlined", 0x80}, {"prompt", 0x1000}, {"data", 0x2000},
                               {"inverse", 0x100},  {"bold", 0x20},       {"italic", 0x10},   {"flash", 0x40},
                               {"fixed", 0x800},    {"sunken", 0x400},    {"background", 0x200},
                               {"center", 0x8},     {"right", 0x4},       {"left", 0xC}};
// Values are in the form that screen_colour builds: the top bit set, then five bits each of red,
// green and blue. Black is thus 0x8000, which keeps 0 free for "no colour".
const bit_word colours[] = {{"aqua", 0x83FF},   {"black", 0x8000}, {"blue", 0x801F},  {"fushia", 0xFC1F},
                            {"green", 0x8200},  {"grey", 0xC210},  {"lime", 0x83E0},  {"maroon", 0xC000},
                            {"navy", 0x8010},   {"olive", 0xC200}, {"purple", 0xC010}, {"red", 0xFC00},
                            {"silver", 0xE318}, {"teal", 0x8210},  {"white", 0xFFFF}, {"yellow", 0xFFE0}};

// Strips spaces and tabs at both ends; a string of nothing else comes back empty.
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

int16_t number(const char* s) { return int16_t(std::atoi(s)); }

// "5,12" gives 5 and 12; "5" alone gives 5 and 0. Text that does not start with a number counts as
// 0.
void two_numbers(const std::string& v, int16_t& a, int16_t& b) {
    size_t comma = v.find(',');
    a = number(v.substr(0, comma).c_str());
    b = comma == std::string::npos ? 0 : number(v.substr(comma + 1).c_str());
}

// Anything but "false", in either case, is true, an empty value included.
bool is_true(const std::string& v) { return !same_ci(v.c_str(), "false"); }

// An unquoted default made only of name characters that is not a number names a field.
bool names_field(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!std::isalnum((unsigned char)c) && !std::strchr("_-$%[].", c)) return false;
    // The test is whether strtod uses up the whole word: "12.5" and "-5" are numbers, while "12ab"
    // stops at the "a" and so names a field.
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    return *end != 0;
}

custom_entry* new_entry(int16_t kind) {
    custom_entry* e = new (std::nothrow) custom_entry;
    if (!e) fatal_error("Can't allocate memory for screen customisation");
    e->kind = kind;
    return e;
}

// The block's post-processing at its closing brace: help and default triggers of a field get
// the field's ACCEPT entry, and display triggers take over the added item they fill.
void custom_block_finish(custom_list* list) {
    // First pass. A trigger and its field are paired by name and tag, so that the same name under
    // another tag gets an ACCEPT entry of its own.
    for (custom_entry* t = list->first; t; t = t->next) {
        if (t->kind != CK_TRIGGER || !(t->flags & (CF_BEFORE_ACCEPT | CF_ON_HELP)) || !t->name || !*t->name) continue;
        custom_entry* a = list->first;
        for (; a; a = a->next)
            if (a->kind == CK_ACCEPT && a->name && std::strcmp(a->name, t->name) == 0 && a->tag == t->tag) break;
        if (!a) {
            a = new_entry(CK_ACCEPT);
            a->name = copy(t->name);
            a->tag = t->tag;
            // Put at the front, behind the walk in progress, so the outer loop does not visit the
            // new entry.
            a->next = list->first;
            list->first = a;
        }
        // A single space stands in as the default when the entry has none; a default given in the
        // file is kept.
        if ((t->flags & CF_BEFORE_ACCEPT) && !a->default_text) a->default_text = copy(" ");
    }
    for (custom_entry* t = list->first; t; t = t->next) {
        if (t->kind != CK_TRIGGER || !(t->flags & CF_DISPLAY) || !t->run || !*t->run || !(t->flags & CF_TALVEX))
            continue;
        // A trigger without a place of its own takes the program's coordinates, which the match by
        // position below then uses.
        if (!t->row && !t->col) {
            t->row = t->program_row;
            t->col = t->program_col;
        }
        for (custom_entry* d = list->first; d; d = d->next) {
            // The item to fill must be an added display entry with neither name nor text, since
            // added_text would use those before it looked at a trigger.
            if (d->kind != CK_DISPLAY || !(d->flags & CF_ADDED) || (d->name && *d->name) || (d->text && *d->text))
                continue;
            // A trigger with a tag matches by tag alone; one without a tag matches by exact row
            // and column.
            if (t->tag ? d->tag != t->tag : (d->row != t->row || d->col != t->col)) continue;
            d->flags |= CF_DISPLAY;
            // Trigger and item must end up with the same tag, because added_text hands the item's
            // tag to run_custom_item to get its text. An item without one gets the next generated
            // tag, and the trigger copies it.
            if (!d->tag) d->tag = uint16_t(display_tag--);
            t->tag = d->tag;
            break;
        }
    }
}

}  // namespace

// Takes a colour name in either case or a decimal number. Empty or unknown words give 0, whereas
// the number 0 gives 0x8000, black.
uint16_t custom_colour(const char* word) {
    std::string w = trimmed(word);
    for (auto& c : colours)
        if (same_ci(w.c_str(), c.word)) return uint16_t(c.bits);
    if (w.empty()) return 0;
    for (char c : w)
        if (!std::isdigit((unsigned char)c)) return 0;
    return screen_colour(uint32_t(std::strtoul(w.c_str(), nullptr, 10)));
}

// The lowest byte is red, then green, then blue, and each loses its low three bits. For 255, red
// becomes 31 and the result is 0xFC00, the same as "red" in the colour table.
uint16_t screen_colour(uint32_t c) {
    unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Adds up the bits of a comma-separated list: "bold, underline" gives 0x20 | 0x80 = 0xA0. Words
// must be in lower case, and unknown ones are passed over without a message.
uint16_t custom_attrs(const char* value) {
    uint16_t bits = 0;
    std::string v = value;
    size_t pos = 0;
    // The last word has no comma, so its end is taken as the size and pos then steps past it,
    // which ends the loop. An empty word matches nothing.
    while (pos <= v.size()) {
        size_t comma = v.find(',', pos);
        if (comma == std::string::npos) comma = v.size();
        std::string w = trimmed(v.substr(pos, comma - pos));
        for (auto& a : attr_words)
            if (w == a.word) bits |= uint16_t(a.bits);
        pos = comma + 1;
    }
    return bits;
}

// Handles one "key = value" line and stores it in the entry. Keys are matched in lower case
// exactly, and strings are copied, so the line need not outlive the call.
void parse_custom_entry(custom_entry* e, const char* line) {
    const char* p = line;
    while (*p && !blank(*p) && *p != '=') ++p;
    std::string key(line, p - line);
    while (blank(*p)) ++p;
    if (*p != '=') return syntax_error(p);
    ++p;
    while (blank(*p)) ++p;
    std::string v;
    bool quoted = false;
    // A list of allowed or disallowed values quotes its own items: the rest of the line.
    bool list_key = key == "allowed" || key == "allow" || key == "disallowed" || key == "disallow";
    if (!list_key && (*p == '"' || *p == '\'')) {
        char q = *p++;
        quoted = true;
        for (; *p; ++p) {
            if (*p == q) {
                // A doubled quote stands for one quote character: 'it''s' gives it's. A single one
                // ends the value, and the rest of the line is ignored.
                if (p[1] != q) break;
                ++p;
            }
            v += *p;
        }
    } else {
        // An unquoted value runs to the end of the line, including any '#' in it.
        v = p;
    }
    const char* s = v.c_str();
    if (key == "name") replace(e->name, s);
    else if (key == "tag") e->tag = uint16_t(std::atoi(s));
    else if (key == "orig_text") replace(e->program_text, s);
    else if (key == "orig_coordinate" || key == "orig_coordinates" || key == "window_size")
        two_numbers(v, e->program_row, e->program_col);
    else if (key == "text") replace(e->text, s);
    else if (key == "title") replace(e->title, s);
    else if (key == "helpline") replace(e->help, s);
    else if (key == "picture") {
        // Pictures are stored in lower case, however the file writes them.
        for (auto& c : v) c = char(std::tolower((unsigned char)c));
        replace(e->picture, v.c_str());
    } else if (key == "default") {
        replace(e->default_text, s);
        // Quotes decide the meaning: a bare name refers to a field, the same word in quotes is
        // literal text. The flag is cleared otherwise, so a second default line does not inherit
        // it from the first.
        if (!quoted && names_field(v)) e->flags |= CF_DEFAULT_REF;
        else e->flags &= ~uint32_t(CF_DEFAULT_REF);
    } else if (key == "coordinate" || key == "coordinates") two_numbers(v, e->row, e->col);
    else if (key == "title_coordinate" || key == "title_coordinates") two_numbers(v, e->title_row, e->title_col);
    else if (key == "suppress") { if (is_true(v)) e->flags |= CF_SUPPRESS; }
    else if (key == "readonly" || key == "read_only") { if (is_true(v)) e->flags |= CF_READ_ONLY; }
    else if (key == "add") { if (is_true(v)) e->flags |= CF_ADDED; }
    else if (key == "currency") { if (is_true(v)) e->flags |= CF_CURRENCY; }
    else if (key == "column_number") e->column_number = number(s);
    else if (key == "scale") {
        int n = std::atoi(s);
        // Accepts 50 to 1000 inclusive. A value such as 40 is stored as 0 and reported, and this
        // message is not held back by first_message.
        e->scale = int16_t(n >= 50 && n <= 1000 ? n : 0);
        if (!e->scale) msg_printf("(line %d) %s: %s", line_number, msg_text(10087), custom_file_path() ? custom_file_path() : "");
    } else if (key == "allowed" || key == "allow" || key == "disallowed" || key == "disallow") {
        // Both lists are stored in the run string, with the flag telling which one it is. An entry
        // therefore takes one such line, and even a second "allowed" is refused here.
        if (e->flags & (CF_ALLOWED | CF_DISALLOWED)) {
            msg_printf("Screen cust: Can't have both allowed and disallowed for same field");
            return;
        }
        e->flags |= key[0] == 'a' ? CF_ALLOWED : CF_DISALLOWED;
        replace(e->run, s);
    } else if (key == "run") replace(e->run, s);
    else if (key == "filter") replace(e->filter, s);
    else if (key == "color" || key == "colour") {
        size_t pos = 0;
        // Foreground comes before the slash, background after it: "white/blue" sets both, "white"
        // leaves the background alone. An empty part sets its colour to 0, so "/blue" clears the
        // foreground.
        for (int part = 0; pos <= v.size(); ++part) {
            size_t slash = v.find('/', pos);
            if (slash == std::string::npos) slash = v.size();
            uint16_t c = custom_colour(v.substr(pos, slash - pos).c_str());
            (part == 0 ? e->fg : e->bg) = c;
            pos = slash + 1;
        }
    } else if (key == "attr" || key == "attributes") e->attrs = custom_attrs(s);
    else if (key == "trigger_point" || key == "type" || key == "trigger_type") {
        // All three keys add to the same flags and differ only in the word table searched. The
        // value is one word, not a list; an unknown word is reported and sets nothing.
        const bit_word* table = key == "trigger_point" ? points : types;
        size_t n = key == "trigger_point" ? std::size(points) : std::size(types);
        std::string w = trimmed(v);
        for (size_t i = 0; i < n; ++i)
            if (w == table[i].word) {
                e->flags |= table[i].bits;
                return;
            }
        syntax_error(w.c_str());
    } else
        syntax_error(key.c_str());
}

// Replaces the current level's lists with those in the text. The state says what the next line may
// be: a block header, its opening brace, an entry header, that entry's brace, or a key line. Each
// brace is expected on a line after its header.
void load_custom_text(const char* text, const char* path) {
    if (!current_level) return;
    free_screen_custom();
    custom_lists_path_set(path);
    // Line count and message flag are shared by the whole load, so they are reset here before the
    // first line is read.
    line_number = 0;
    first_message = true;
    line_source lines(text);
    std::string line;
    enum { OUTSIDE, LIST_BRACE, LIST, ENTRY_BRACE, ENTRY } state = OUTSIDE;
    custom_list* list = nullptr;
    custom_entry* entry = nullptr;
    while (lines.next(line)) {
        switch (state) {
            case OUTSIDE: {
                size_t w = 0;
                while (w < line.size() && !blank(line[w])) ++w;
                std::string word = line.substr(0, w), name = trimmed(line.substr(w));
                // A screen block must have a name; menu and procedure blocks may go without one.
                if (!(word == "screen" && !name.empty()) && word != "menu" && word != "procedure") {
                    syntax_error(line.c_str());
                    break;
                }
                list = new (std::nothrow) custom_list;
                if (!list) fatal_error("Can't allocate memory for screen customisation");
                list->name = copy(name.c_str());
                // New lists go in at the head, so the blocks stand in the reverse of their order
                // in the text.
                list->next = custom_lists();
                current_level->custom_lists = list;
                // Generated tags count down from here for each block. Stored as unsigned 16-bit
                // values, the first is 55536 and the next 55535.
                display_tag = -10000;
                state = LIST_BRACE;
                break;
            }
            case LIST_BRACE:
            case ENTRY_BRACE:
                // Only the first character is looked at; anything after the brace on that line is
                // ignored.
                if (line[0] == '{') {
                    state = state == LIST_BRACE ? LIST : ENTRY;
                } else {
                    syntax_error(line.c_str());
                    // With the brace missing, the reader falls back to the level outside the
                    // header. The offending line is used up and not tried again as a header.
                    state = state == LIST_BRACE ? OUTSIDE : LIST;
                }
                break;
            case LIST: {
                if (line[0] == '}') {
                    // The triggers are matched here and not as they are read, since a trigger may
                    // stand before the entry it belongs to.
                    custom_block_finish(list);
                    state = OUTSIDE;
                    break;
                }
                size_t w = 0;
                while (w < line.size() && !blank(line[w])) ++w;
                std::string word = line.substr(0, w);
                // An unknown word still makes an entry, of kind CK_NONE, so that its braces and
                // key lines are read in step.
                int16_t kind = CK_NONE;
                for (auto& k : kinds)
                    if (word == k.word) kind = k.kind;
                // A window header continues the window entry already in the list, if one is found,
                // so later keys add to or replace the earlier ones.
                entry = kind == CK_WINDOW ? find_custom_window(list) : nullptr;
                if (!entry) {
                    entry = new_entry(kind);
                    // Appended at the end to keep the order of the text, which is also the order
                    // in which show_added_items prints.
                    custom_entry** end = &list->first;
                    while (*end) end = &(*end)->next;
                    *end = entry;
                }
                state = ENTRY_BRACE;
                break;
            }
            case ENTRY:
                if (line[0] == '}') state = LIST;
                else parse_custom_entry(entry, line.c_str());
                break;
        }
    }
}

// --- The ".zrd" form ----------------------------------------------------------------------------

namespace {


// The index text, read once per process for its directory.
std::string index_dir, index_text;
// Tells whether index_text holds a read index; zrd_index_lookup also compares index_dir, so
// another directory causes a new read.
bool index_read;

}  // namespace

// Returns the whole deciphered text. Every failure, from opening to the final check, goes to
// fatal_error, so callers test no result.
std::string zrd_read(const char* path, const char* index_value) {
    unique_fd file(open(path, O_RDONLY));
    if (!file) fatal_error("ZRD: can't open %s (errno=%d) - aborting", path, errno);
    int fd = file.get();
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved before the file is closed, since closing may change errno and the message would
        // then give the wrong cause.
        int e = errno;
        file.reset();
        fatal_error("ZRD: can't fstat %s (errno=%d)\n", path, e);
    }
    std::string data(size_t(st.st_size), '\0'), plain(size_t(st.st_size), '\0');
    size_t got = 0;
    // One read may return less than was asked for, so reading goes on until the size given by
    // fstat is reached.
    while (got < data.size()) {
        ssize_t n = read(fd, &data[got], data.size() - got);
        if (n <= 0) {
            // A read of 0 bytes means the file ended before that size. It sets no errno, so EIO is
            // reported instead.
            int e = n < 0 ? errno : EIO;
            file.reset();
            fatal_error("ZRD: can't read %s (errno=%d)\n", path, e);
        }
        got += size_t(n);
    }
    file.reset();
    ops_decipher_n(ops_file_key(path), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                   reinterpret_cast<unsigned char*>(&plain[0]));
    // A NUL inside the text would end it early for the line reader: the file is refused.
    const char* base = path_last_part(path);
    // The text must end in its own file name, followed by a comma and the index value if there is
    // one. For "invoice.zrd" with the value "42" that is "invoice.zrd,42".
    std::string expected = index_value && *index_value ? std::string(base) + "," + index_value : base;
    size_t end = plain.size();
    while (end > 0 && (unsigned char)plain[end - 1] <= ' ') --end;
    // Walks back over the last word, stopping at a blank, a control character or a colon, so a
    // label ending in a colon may stand directly before the name.
    size_t start = end;
    while (start > 0 && (unsigned char)plain[start - 1] > ' ' && plain[start - 1] != ':') --start;
    if (plain.find('\0') != std::string::npos || !same_ci(plain.substr(start, end - start).c_str(), expected.c_str()))
        fatal_error("ZRD: invalid ZRD file (%s) - aborting", base);
    return plain;
}

// Finds the file's line in the directory's index and returns what follows the comma. False means
// the file is not listed; a missing index is fatal.
bool zrd_index_lookup(const char* directory, const char* file_name, std::string& value) {
    if (!index_read || index_dir != directory) {
        std::string path = directory;
        if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
        path += "zrd.index";
        if (access(path.c_str(), F_OK) != 0) fatal_error("ZRD: Required ZRD index file missing (%s)", path.c_str());
        // The index goes through the same check as other files, with "0" as its value, so its text
        // must end in "zrd.index,0".
        index_text = zrd_read(path.c_str(), "0");
        index_dir = directory;
        index_read = true;
    }
    std::string wanted = file_name;
    // Both sides are put in lower case, so names match in either case, and the value comes back in
    // lower case too.
    for (auto& c : wanted) c = char(std::tolower((unsigned char)c));
    size_t pos = 0;
    while (pos < index_text.size()) {
        size_t nl = index_text.find('\n', pos);
        if (nl == std::string::npos) nl = index_text.size();
        std::string line = index_text.substr(pos, std::min<size_t>(nl - pos, 259));
        pos = nl + 1;
        for (auto& c : line) c = char(std::tolower((unsigned char)c));
        while (!line.empty() && (unsigned char)line.back() <= ' ') line.pop_back();
        size_t comma = line.find(',');
        if (comma == std::string::npos || line.substr(0, comma) != wanted) continue;
        // At most 29 characters of the value are kept. The first matching line wins:
        // "invoice.zrd,42" yields "42".
        value = line.substr(comma + 1, 29);
        return true;
    }
    return false;
}

// Makes the next lookup read the index file again, even for the same directory.
void zrd_index_forget() {
    index_read = false;
    index_dir.clear();
    index_text.clear();
}

// --- Finding the file ---------------------------------------------------------------------------

namespace {

// The file along a directory list (';' or ':' between directories): its path, or "".
std::string find_along(const char* list, const std::string& name) {
    // Directories are tried in order and the first regular file wins; an empty entry means the
    // current directory.
    for (std::string dir : dir_list_entries(list)) {
        if (dir.empty()) dir = ".";
        if (dir.back() != '/' && dir.back() != '\\') dir += '/';
        struct stat st;
        std::string candidate = dir + name;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return "";
}

std::string read_text(const std::string& path, bool& ok) {
    ok = false;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return "";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // An error part way leaves ok false, so the caller does not load a text that was cut short.
    ok = !std::ferror(f);
    std::fclose(f);
    // A NUL ends the text as it would end a line read.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

// Loads the customisation for the current level's table. The old lists go first, so a table
// without a file ends up with none.
void load_screen_custom() {
    free_screen_custom();
    if (!current_level || !current_level->ops) return;
    const char* zrd_dir = std::getenv("TVXZRDDIR");
    const char* qsf_path = std::getenv("TVXQSFPATH");
    // When both variables are set, TVXZRDDIR wins and TVXQSFPATH is not searched.
    bool zrd = zrd_dir && *zrd_dir;
    if (!zrd && !(qsf_path && *qsf_path)) return;
    std::string name = path_last_part(current_level->table_path);
    if (zrd) {
        uint32_t ident = get_be24(current_level->ops + OPH_IDENT);
        // The offset must be non-zero and inside the table, and strnlen stops at the table's end
        // in case the string has no terminator.
        if (ident && ident < current_level->ops_length) {
            std::string id(reinterpret_cast<const char*>(current_level->ops + ident),
                           strnlen(reinterpret_cast<const char*>(current_level->ops + ident),
                                   current_level->ops_length - ident));
            size_t spl = id.find(".spl ");
            if (spl != std::string::npos) {
                // Cuts the source name out of the identification: "src/gl/invoice.spl 3" has ".spl
                // " at 14 and its last slash at 6, so eleven characters from 7 give "invoice.spl".
                // Without ".spl " the table's own file name stays.
                size_t from = id.find_last_of("/\\ ", spl);
                from = from == std::string::npos ? 0 : from + 1;
                name = id.substr(from, spl + 4 - from);
            }
        }
    }
    size_t dot = name.find_last_of('.');
    // The extension after the last dot is exchanged, "invoice.spl" becoming "invoice.zrd"; a name
    // without a dot just gets the new one added.
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + (zrd ? ".zrd" : ".qsf");
    std::string index_value;
    if (zrd) {
        // Tested before the lookup, so this one program runs without needing an index file.
        if (same_ci(name.c_str(), "tvxinst.zrd")) return;
        // A program missing from the index simply has no customisation. Once it is listed its file
        // must exist, hence the fatal error below.
        if (!zrd_index_lookup(zrd_dir, name.c_str(), index_value)) return;
    }
    std::string path = find_along(zrd ? zrd_dir : qsf_path, name);
    if (path.empty()) {
        if (zrd) fatal_error("ZRD: Required file not present (%s) - aborting", name.c_str());
        return;
    }
    if (zrd) {
        // The index value goes along because the file's last word must repeat it.
        std::string text = zrd_read(path.c_str(), index_value.c_str());
        load_custom_text(text.c_str(), path.c_str());
    } else {
        bool ok;
        std::string text = read_text(path, ok);
        if (ok) load_custom_text(text.c_str(), path.c_str());
    }
}
