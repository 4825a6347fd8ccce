// Language files: LANGPROG (one entry per system and program, with its id) and LANG<code>1 (one
// record per translatable text of a program, or common to all, with its translation), indexed
// files of the files layer.
#include "frontend/lang_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "files/desc.h"
#include "files/io.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "screen/msg.h"

namespace {

// Looks up display texts in one indexed file of translations and keeps the current program's entry
// in another. open_lang_files must succeed first; add_lang_program then puts the program's entry
// in prog_rec, whose id keys the lookups that follow. insert_lang_text looks under that id and
// then under id 0, which all programs share, and adds a text found under neither. update_lang_text
// stores a translation under one of those two ids, chosen by own_translation, which the preceding
// insert_lang_text or a caller has set. Both work in the single buffer text_rec, so each new key
// or read replaces the record before it.
constexpr uint16_t ID4 = 0x2500;  // 4-byte big-endian signed integer
constexpr int TEXT_SIZE = 80;

// Byte offsets into the two records. They must agree with the field tables below: 10 + 10 + 4 = 24
// for a program entry, 4 + 1 + 80 + 80 + 1 = 166 for a text. A change of a field's size moves each
// offset after it.
enum : int {
    SP_SYS = 0, SP_PROG = 10, SP_PROG_ID = 20, SP_SIZE = 24,
    LANG_PROG_ID = 0, LANG_TYPE = 4, LANG_LOCAL = 5, LANG_FOREIGN = 85, LANG_REF = 165, LANG_SIZE = 166,
};

dict_layout_obj prog_obj = {"lang_prog", 'I', '4', 0};
dict_layout_field prog_fields[] = {
    {"sp_sys", 10, 'S', 1, 0, 0}, {"sp_prog", 10, 'S', 1, 0, 0}, {"sp_prog_id", ID4, 'N', 1, 0, 0},
};
const dict_layout_key prog_keys[] = {
    {{{"sp_sys", 0}, {"sp_prog", 0}}, 0},
    {{{"sp_prog_id", 1}}, 0},
};

dict_layout_obj text_obj = {"lang_file", 'I', '4', 0};
dict_layout_field text_fields[] = {
    {"lang_prog_id", ID4, 'N', 1, 0, 0}, {"lang_type", 1, 'S', 1, 0, 0},
    {"lang_local", TEXT_SIZE, 'S', 1, 0, 0}, {"lang_foreign", TEXT_SIZE, 'S', 1, 0, 0},
    {"lang_ref", 1, 'S', 1, 0, 0},
};
// The key covers id, type and local text together, so the same text may exist once per program and
// kind, and again under id 0.
const dict_layout_key text_keys[] = {
    {{{"lang_prog_id", 0}, {"lang_type", 0}, {"lang_local", 0}}, 4},
};

struct lang_file {
    int handle = -1;
    unsigned char* image = nullptr;
    keydesc* keys = nullptr;
    int key_count = 0;
    // The key the file was last positioned on; 0 after open or close, so that the next read_equal
    // positions first.
    int cur_key = 0;
};

lang_file prog_file, text_file;
bool active = false;
// The current program's entry. It stays filled between calls because current_id reads the id from
// it.
unsigned char prog_rec[SP_SIZE];
unsigned char text_rec[LANG_SIZE];
bool own_translation = false;
// Holds a translation of up to 80 characters, the blanks put back after it and the final zero.
// insert_lang_text returns this buffer, so the next translated text overwrites what an earlier
// call returned.
char result[TEXT_SIZE * 2 + 2];

int call(lang_file& f, int op, int mode, unsigned char* rec, int length, int key) {
    return io_dispatch(op, mode, f.handle, rec, length, f.keys, key, f.image);
}

// Reads the record whose key equals the buffer's on key k.
int read_equal(lang_file& f, unsigned char* rec, int length, int key, int lock = 0) {
    // Positioning is needed only when the key changes; repeated reads on the same key skip it.
    if (f.cur_key != key) {
        call(f, IO_POSITION, IOF_FIRST, rec, length, key);
        f.cur_key = key;
    }
    return call(f, IO_READ, lock, rec, length, key);
}

// Does nothing to a file that is not open, so it may be called at any time. The descriptors stay
// allocated, since the close itself takes the image; the next open_file frees them.
void close_file(lang_file& f) {
    if (f.handle >= 0) io_dispatch(IO_CLOSE, 0, f.handle, nullptr, 0, nullptr, 0, f.image);
    f.handle = -1;
    f.cur_key = 0;
}

int open_file(lang_file& f, const std::string& path, dict_layout_obj* obj, dict_layout_field* fields,
              int field_count, const dict_layout_key* keys, int key_count) {
    free(f.image);
    free(f.keys);
    f.image = make_obj_desc(path.c_str(), obj, fields, field_count, keys, key_count);
    f.keys = f.image ? make_keydesc(f.image) : nullptr;
    if (!f.keys) {
        msg_printf("Internal error defining '%s'", path.c_str());
        return -1;
    }
    f.key_count = key_count;
    char* name = const_cast<char*>(path.c_str());
    f.handle = io_dispatch(IO_OPEN, IOF_LOCKS, 0, name, 0, f.keys, key_count, f.image);
    // Creation is tried only after iserrno 2; any other failure of the first open goes straight to
    // the message.
    if (f.handle < 0 && iserrno == 2)
        f.handle = io_dispatch(IO_OPEN, IOF_LOCKS | IOF_CREATE, 0, name, 0, f.keys, key_count, f.image);
    if (f.handle < 0) {
        msg_printf("Can't open/create '%s' (iserrno=%d)", path.c_str(), iserrno);
        return -1;
    }
    f.cur_key = 0;
    return 0;
}

// Fills a fixed-size field: a longer text is cut to the size, a shorter one gets blanks, and no
// terminating zero is written.
void pad(unsigned char* to, const char* text, int length, int size) {
    std::memset(to, ' ', size);
    std::memcpy(to, text, length < size ? length : size);
}

// The last separator-delimited component of a path up to its end, at most 10 characters.
void put_name(unsigned char* to, const char* begin, const char* end, bool stop_at_dot) {
    int n = 0;
    while (begin + n < end && n < 10 && begin[n] != '/' && begin[n] != '\\' && !(stop_at_dot && begin[n] == '.'))
        ++n;
    pad(to, begin, n, 10);
}

bool has_letter(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i]))) return true;
    return false;
}

// The text as looked up: trailing blanks dropped (their count returned), the colon form of a
// display text closed up; the result in buf (length in *out).
int lookup_form(const char* text, int length, char kind, char* buf, int* out, bool* colon) {
    int n = length;
    while (n > 0 && text[n - 1] == ' ') --n;
    int trailing = length - n;
    std::memcpy(buf, text, n);
    *colon = false;
    // The colon form lets one entry serve labels padded to different widths. With kind 'D', "Name
    // :" (8 characters) becomes "Name:" with n = 5, the same key as "Name :". Trailing blanks
    // after the colon rule this form out.
    if (kind == 'D' && trailing == 0 && n > 0 && buf[n - 1] == ':') {
        int m = n - 1;
        while (m > 0 && buf[m - 1] == ' ') --m;
        buf[m] = ':';
        n = m + 1;
        *colon = true;
    }
    *out = n;
    return trailing;
}

// Clears the whole record, translation included, before setting the key. Anything still needed
// from text_rec must be copied out first.
void set_text_key(int32_t id, char kind, const char* text, int length) {
    std::memset(text_rec, ' ', LANG_SIZE);
    put_be32(text_rec + LANG_PROG_ID, id);
    text_rec[LANG_TYPE] = static_cast<unsigned char>(kind);
    pad(text_rec + LANG_LOCAL, text, length, TEXT_SIZE);
}

// Zero bytes count as blanks, so a translation field filled with either means that the text has no
// translation yet.
bool blank(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

int32_t current_id() { return get_be32(prog_rec + SP_PROG_ID); }

// Reads (id, kind, text) into text_rec; marks it used when it was not.
bool read_text(int32_t id, char kind, const char* text, int length) {
    set_text_key(id, kind, text, length);
    if (read_equal(text_file, text_rec, LANG_SIZE, 1) != 0) return false;
    if (text_rec[LANG_REF] != 'Y') {
        // The first read took no lock, so the record is read again under one before it is
        // rewritten. If that read fails the mark is left out, but the text still counts as found.
        if (read_equal(text_file, text_rec, LANG_SIZE, 1, IOF_LOCK) == 0) {
            text_rec[LANG_REF] = 'Y';
            call(text_file, IO_REWRITE, 0, text_rec, LANG_SIZE, 1);
            call(text_file, IO_RELEASE, 0, nullptr, 0, 1);
        }
    }
    return true;
}

}  // namespace

int open_lang_files() {
    close_lang_files();
    const char* dir = std::getenv("TVXLANGDIR");
    const char* code = std::getenv("TVXLANGUAGE");
    if (!dir || !*dir || !code || !*code) return 0;
    int n = 0;
    while (code[n] && std::isalpha(static_cast<unsigned char>(code[n]))) ++n;
    // The code must be one to three letters, as it becomes part of the file name: "fra" opens
    // LANGfra1, while "f2" stops at the digit and is refused.
    if (code[n] || n > 3) {
        msg_printf("Invalid foreign language code in TVXLANGUAGE");
        return -1;
    }
    std::string base(dir);
    if (open_file(prog_file, base + "/LANGPROG", &prog_obj, prog_fields, 3, prog_keys, 2) != 0 ||
        open_file(text_file, base + "/LANG" + code + '1', &text_obj, text_fields, 5, text_keys, 1) != 0) {
        close_lang_files();
        return -1;
    }
    std::memset(text_rec, ' ', LANG_SIZE);
    call(text_file, IO_POSITION, IOF_FIRST, text_rec, LANG_SIZE, 1);
    text_file.cur_key = 1;
    // Until add_lang_program runs, the current id is 0, so texts are looked up and added under the
    // common number.
    std::memset(prog_rec, ' ', SP_SIZE);
    put_be32(prog_rec + SP_PROG_ID, 0);
    active = true;
    return 1;
}

void close_lang_files() {
    close_file(prog_file);
    close_file(text_file);
    active = false;
}

void add_lang_program(const char* system_name, const char* source_name) {
    if (prog_file.handle < 0 || text_file.handle < 0) return;
    // Set again for each program, because a failed insertion below switches conversion off while
    // both files stay open.
    active = true;
    const char* end = source_name + std::strlen(source_name);
    const char* last = end;
    while (last > source_name && last[-1] != '/' && last[-1] != '\\') --last;
    std::memset(prog_rec, ' ', SP_SIZE);
    put_name(prog_rec + SP_PROG, last, end, true);
    if (system_name && *system_name) {
        put_name(prog_rec + SP_SYS, system_name, system_name + std::strlen(system_name), false);
    } else if (last > source_name) {
        // The system name falls back to the folder that holds the source: "/src/sales/order.w"
        // gives system "sales" and program "order". Without a folder in the path, the last
        // component of the working directory is used.
        const char* folder_end = last - 1;
        const char* folder = folder_end;
        while (folder > source_name && folder[-1] != '/' && folder[-1] != '\\') --folder;
        put_name(prog_rec + SP_SYS, folder, folder_end, false);
    } else {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
        const char* e = cwd + std::strlen(cwd);
        const char* c = e;
        while (c > cwd && c[-1] != '/') --c;
        put_name(prog_rec + SP_SYS, c, e, false);
    }
    // The lookup reads into a copy, so prog_rec keeps the new names for the write below when no
    // entry exists.
    unsigned char probe[SP_SIZE];
    std::memcpy(probe, prog_rec, SP_SIZE);
    if (read_equal(prog_file, probe, SP_SIZE, 1) == 0) {
        std::memcpy(prog_rec, probe, SP_SIZE);
        return;
    }
    int32_t id = 0;
    std::memset(probe, ' ', SP_SIZE);
    call(prog_file, IO_POSITION, IOF_FIRST, probe, SP_SIZE, 2);
    prog_file.cur_key = 2;
    if (call(prog_file, IO_READ, IOF_NEXT, probe, SP_SIZE, 2) == 0)
        id = get_be32(probe + SP_PROG_ID);
    // Numbering continues from the first entry in key 2 order: if that holds 7, the ids 8 to 17
    // are tried in turn until a write succeeds. In an empty file the read fails, id stays 0 and
    // the first try is 1.
    for (int attempt = 0; attempt < 10; ++attempt) {
        put_be32(prog_rec + SP_PROG_ID, id + 1 + attempt);
        if (call(prog_file, IO_WRITE, 0, prog_rec, SP_SIZE, prog_file.cur_key) == 0) return;
    }
    msg_printf("Can't insert new system/program entry for language conversion");
    put_be32(prog_rec + SP_PROG_ID, 0);
    active = false;
}

const char* insert_lang_text(const char* text, int length, char kind) {
    if (!active || !text) return text;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    // Texts without a letter, such as "----" or "99/99", and texts over 80 characters are returned
    // unchanged and never reach the files.
    if (length > TEXT_SIZE || !has_letter(text, length)) return text;
    char key[TEXT_SIZE + 1];
    int n = 0;
    bool colon = false;
    int trailing = lookup_form(text, length, kind, key, &n, &colon);
    int32_t id = current_id();

    bool own_found = read_text(id, kind, key, n);
    // Must be worked out before the common lookup, which overwrites text_rec. An own entry without
    // a translation does not end the search.
    bool own_blank = own_found && blank(text_rec + LANG_FOREIGN, TEXT_SIZE);
    bool found = own_found && !own_blank;
    bool common = false;
    bool common_found = false;
    if (!found && id != 0 && read_text(0, kind, key, n)) {
        found = !blank(text_rec + LANG_FOREIGN, TEXT_SIZE);
        common = common_found = true;
    }
    own_translation = own_found && !own_blank;
    if (found) {
        const char* f = reinterpret_cast<const char*>(text_rec + LANG_FOREIGN);
        int m = TEXT_SIZE;
        while (m > 0 && (f[m - 1] == ' ' || f[m - 1] == 0)) --m;
        int out = 0;
        // Puts the colon back in its original column: for "Name   :" and the translation "Nom :",
        // "Nom" is padded to 7 characters and the colon follows as the eighth. A translation that
        // does not end in a colon is used as it stands.
        if (colon && m > 0 && f[m - 1] == ':') {
            int k = m - 1;
            while (k > 0 && f[k - 1] == ' ') --k;
            std::memcpy(result, f, k);
            out = k;
            while (out < length - 1) result[out++] = ' ';
            result[out++] = ':';
        } else {
            std::memcpy(result, f, m);
            out = m;
        }
        for (int i = 0; i < trailing; ++i) result[out++] = ' ';
        result[out] = '\0';
        // The program's own entry is blank here and the common one has a translation, so the blank
        // one is deleted. This has to follow the copy into result, as set_text_key wipes the
        // translation from text_rec.
        if (common && own_found) {
            set_text_key(id, kind, key, n);
            if (read_equal(text_file, text_rec, LANG_SIZE, 1, IOF_LOCK) == 0)
                call(text_file, IO_DELETE, 0, text_rec, LANG_SIZE, 1);
        }
        return result;
    }
    // A blank entry under either number already records the text as untranslated, so a new one is
    // added only when both lookups found nothing.
    if (!own_found && !common_found) {
        set_text_key(id, kind, key, n);
        text_rec[LANG_REF] = 'Y';
        if (call(text_file, IO_WRITE, 0, text_rec, LANG_SIZE, 1) != 0)
            msg_printf("Error inserting into language file (err=%d)", errno);
    }
    return text;
}

int update_lang_text(const char* text, int length, const char* translation, int tlength, char kind) {
    if (!active || !text || !translation) return -1;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    if (tlength < 0) tlength = static_cast<int>(std::strlen(translation));
    if (length > TEXT_SIZE || tlength > TEXT_SIZE || !has_letter(text, length)) return -1;
    char key[TEXT_SIZE + 1];
    int n = 0;
    bool colon = false;
    lookup_form(text, length, kind, key, &n, &colon);
    int32_t id = current_id();
    set_text_key(id, kind, key, n);
    bool found = read_equal(text_file, text_rec, LANG_SIZE, 1, IOF_LOCK) == 0;
    // With the local flag off the translation belongs under id 0. The program's own entry is
    // removed first, since insert_lang_text looks there before the common number and would keep
    // finding the old one.
    if (found && !own_translation) {
        call(text_file, IO_DELETE, 0, text_rec, LANG_SIZE, 1);
        found = false;
    }
    if (!found && !own_translation) {
        set_text_key(0, kind, key, n);
        found = read_equal(text_file, text_rec, LANG_SIZE, 1, IOF_LOCK) == 0;
    }
    // Filled in only after the lookups, because set_text_key and a successful read both replace
    // the translation field.
    pad(text_rec + LANG_FOREIGN, translation, tlength, TEXT_SIZE);
    text_rec[LANG_REF] = 'Y';
    if (!found) {
        put_be32(text_rec + LANG_PROG_ID, own_translation ? id : 0);
        if (call(text_file, IO_WRITE, 0, text_rec, LANG_SIZE, 1) != 0) {
            msg_printf("Error inserting into language file (err=%d)", errno);
            return -1;
        }
        return 0;
    }
    if (call(text_file, IO_REWRITE, 0, text_rec, LANG_SIZE, 1) != 0) {
        msg_printf("Error updating language file (err=%d)", errno);
        return -1;
    }
    return 0;
}

bool lang_local() { return own_translation; }
// The setting lasts until the next insert_lang_text that gets as far as the lookup, which works
// the flag out afresh; a text it turns away earlier leaves the flag alone.
void lang_set_local(bool local) { own_translation = local; }

// 0 is also returned while conversion is active but no program has been entered yet.
int lang_program_id() { return active ? current_id() : 0; }
