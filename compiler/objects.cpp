// The OBJECT statement and its clauses, and the objects that the dictionary declares on their
// first reference. Object, member, key and key-part records live in the operation area and link
// to each other by offsets; every member is also put at the head of its field's member list.
#include "compiler/objects.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler/dict_read.h"
#include "compiler/driver.h"
#include "compiler/fields.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "files/db_perm.h"
#include "files/dict.h"
#include "files/sql_build.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"
#include "foundation/hooks.h"
#include "screen/field_conv.h"
#include "screen/msg.h"

namespace {

// Builds the object records of a compilation, either from an OBJECT statement (compile_object) or
// from the dictionary when a name is first used (find_object, find_object_as). Both ways append to
// one list, where find_program_object later finds them. Dictionary objects get their attributes
// and keys at once, but their members only when load_object_fields runs. assign_field_storage must
// come after that, since it follows the member lists to place each field's value and to copy its
// blank image into the records. The tails and the LIKE object below are offsets shared between
// these steps, and reset_objects clears them.
uint32_t object_tail = 0;  // the object appended last
uint32_t key_tail = 0;     // the last key of the object being defined
uint32_t like_object = 0;  // the program object named by LIKE in the statement being compiled

// The cast keeps the result within 0 to 65535, so lengths and positions above 32767 do not turn
// negative.
int u16(const void* p) { return static_cast<uint16_t>(get_be16(p)); }
// Offset 0 stands for no text and gives an empty string, so callers can print or compare the
// result without a test for null.
const char* text_at(uint32_t off) { return off ? reinterpret_cast<const char*>(op_addr(off)) : ""; }
const char* field_name(uint32_t field) { return text_at(get_be24(op_addr(field) + FD_NAME)); }

void set_lookup_name(const char* name) { std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", name); }

// Callers pair this with the KWC_ bit tests or with keyword_token, so that a name, literal, number
// or end of file is not taken for a keyword.
bool is_word(int32_t t) { return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_EOF; }

// Reads an optional IS (ARE).
// A name into a NUL-padded key of n characters.
void put_key_name(unsigned char* dst, const char* name, size_t n) {
    // Writes no padding itself: the callers clear the key first. A name of n or more characters is
    // cut and gets no terminating NUL.
    size_t len = std::strlen(name);
    std::memcpy(dst, name, len < n ? len : n);
}

// Ignores case and compares at most OBJ_NAME_COMPARE characters, so two names that differ only
// after that point are the same object. Answers 0 when there is none.
uint32_t find_program_object(const char* name) {
    for (uint32_t off = get_be24(op_area() + OPH_OBJECTS); off; off = get_be24(op_addr(off) + OBJ_NEXT))
        if (strncasecmp(text_at(get_be24(op_addr(off) + OBJ_NAME)), name, OBJ_NAME_COMPARE) == 0) return off;
    return 0;
}

// A zero-filled object record appended to the list and numbered.
uint32_t new_object(const char* name) {
    // The stored name is cut to the length that find_program_object compares.
    char shown[OBJ_NAME_COMPARE + 1];
    std::snprintf(shown, sizeof shown, "%s", name);
    unsigned char* header = op_area();
    uint32_t obj = numbered_record(OBJ_SIZE, OBJ_NAME, shown, OBJ_NUMBER, OPH_OBJECT_COUNT);
    unsigned char* o = op_addr(obj);
    // Every object starts as the program's own; copy_dict_attributes puts the dictionary number
    // here for one that comes from a dictionary.
    put_be16(o + OBJ_DICT, DICT_PROGRAM);
    if (object_tail) put_be24(op_addr(object_tail) + OBJ_NEXT, obj);
    else put_be24(header + OPH_OBJECTS, obj);
    object_tail = obj;
    return obj;
}

// A record buffer of the length rounded up to even.
void give_buffer(uint32_t obj, int length) {
    // A length of 81 takes 82 bytes here, while OBJ_RECLEN keeps the 81 that the callers store.
    size_t bytes = static_cast<size_t>(length + (length & 1));
    put_be24(op_addr(obj) + OBJ_RECORD, data_offset(alloc_data(bytes)));
}

// A member record for the field at that offset, appended to the object's list and put at the
// head of the field's own list.
uint32_t add_member(uint32_t obj, uint32_t field, int pos) {
    unsigned char* m = alloc_op(RECF_SIZE);
    uint32_t member = op_offset(m);
    // The record joins two lists: through RECF_NEXT_OBJ the members of one object in record order,
    // through RECF_NEXT_FIELD the members of one field across objects, newest first.
    // assign_field_storage uses the second to reach every record that holds the field.
    put_be24(m + RECF_OBJECT, obj);
    put_be24(m + RECF_FIELD, field);
    put_be24(m + RECF_NEXT_FIELD, get_be24(op_addr(field) + FD_MEMBERS));
    put_be24(op_addr(field) + FD_MEMBERS, member);
    put_be16(m + RECF_POS, static_cast<uint16_t>(pos));
    chain_append(op_addr(obj) + OBJ_MEMBERS, RECF_NEXT_OBJ, member);
    return member;
}

// Compares the offsets of field records, not names, so the field must have been looked up or
// declared before.
bool member_of(uint32_t obj, uint32_t field) {
    for (uint32_t m = get_be24(op_addr(obj) + OBJ_MEMBERS); m; m = get_be24(op_addr(m) + RECF_NEXT_OBJ))
        if (get_be24(op_addr(m) + RECF_FIELD) == field) return true;
    return false;
}

// A key record appended to the object's key list.
uint32_t add_key(uint32_t obj, int number, uint16_t flags) {
    unsigned char* k = alloc_op(KEY_SIZE);
    uint32_t key = op_offset(k);
    k[KEY_NUMBER] = static_cast<unsigned char>(number);
    put_be16(k + KEY_FLAGS, flags);
    chain_append(op_addr(obj) + OBJ_KEYS, KEY_NEXT, key);
    // Remembered so that the next KEY clause can go on from this key's number.
    key_tail = key;
    return key;
}

// The part is not linked yet: key_clause appends it to the key's parts, load_keys puts it at their
// head.
uint32_t new_part(uint32_t field, bool descending) {
    unsigned char* p = alloc_op(KPART_SIZE);
    put_be24(p + KPART_FIELD, field);
    put_be16(p + KPART_FLAGS, descending ? KPARTF_DESCENDING : 0);
    return op_offset(p);
}

// The attributes of a dictionary object record.
void copy_dict_attributes(uint32_t obj, const unsigned char* d, int dict) {
    unsigned char* o = op_addr(obj);
    char file[41];
    // The dictionary's file name fills up to 40 bytes and need not end in a NUL, so one is added
    // before it is used as a string.
    std::memcpy(file, d + DO_FILE, 40);
    file[40] = 0;
    put_be24(o + OBJ_FILE, op_offset(put_text(file)));
    o[OBJ_FILE_TYPE] = d[DO_TYPE];
    o[OBJ_VERSION] = d[DO_VERSION];
    put_be16(o + OBJ_DICT_ID, u16(d + DO_ID));
    put_be16(o + OBJ_DICT, static_cast<uint16_t>(dict));
    if (d[DO_TYPE] == 'E') o[OBJ_SEPARATOR] = d[DO_SEP];
    if (d[DO_TYPE] == 'I') o[OBJ_ISAM_OPTION] = d[DO_FILLER1] == 'Y' ? 1 : 0;
    int length = static_cast<uint16_t>(u16(d + DO_RECSIZE));
    if (length >= 1 && length <= OBJ_RECORD_MAX) {
        put_be16(o + OBJ_RECLEN, static_cast<uint16_t>(length));
        if (!get_be24(o + OBJ_RECORD)) give_buffer(obj, length);
    } else {
        // A length out of range leaves the length 0 and allocates no buffer. In an OBJECT
        // statement the missing record then also brings error 82 at the end.
        syntax_error(18);
        put_be16(o + OBJ_RECLEN, 0);
    }
}

// The dictionary's object record of that name: its dictionary number, or -1.
int read_dict_object(const char* name, unsigned char* d) {
    return dict_read_forms(name, [d](const char* form) {
        // Cleared for each form of the name tried, so that nothing of a longer form or of an
        // earlier read stays in the key.
        std::memset(d, 0, DICT_OBJECT_LEN);
        put_key_name(d + DO_NAME, form, OBJ_NAME_COMPARE);
        return dict_object_read(-1, d, 1);
    });
}

// One character of a SEPARATOR or VERSION clause into the object record at `pos`.
void char_clause(uint32_t obj, int pos) {
    skip_word(KW_ARE);
    if (gettok() != TOK_ALPHA) {
        syntax_error(8);
        skip_clause();
        return;
    }
    // After error 68 the first character is still stored. An empty literal stores 0, which
    // compile_object replaces by '|' when it is the separator of a type 'E' object.
    if (std::strlen(lex_text) != 1) syntax_error(68);
    op_addr(obj)[pos] = static_cast<unsigned char>(lex_text[0]);
}

void type_clause(uint32_t obj) {
    skip_word(KW_ARE);
    static const keyword_letter file_types[] = {
        {KW_C_ISAM_DAT, 'C'}, {KW_DATA_BASE_SEQUENTIAL, 'D'}, {KW_FIXED_LENGTH_TEXT, 't'}, {KW_INDEX, 'I'},
        {KW_MEMORY, 'M'},     {KW_PIPE, 'N'},                 {KW_CSV, 'P'},               {KW_SEQUENTIAL, 'S'},
        {KW_TEXT, 'T'},       {KW_EXTERNAL, 'E'},
    };
    int32_t t = gettok();
    // Letter 0 means that the token is no keyword or names no file type; both end in error 43 and
    // leave the type as it was.
    int letter = is_word(t) ? letter_of(keyword_token(t), file_types) : 0;
    if (!letter) {
        syntax_error(43);
        skip_clause();
        return;
    }
    op_addr(obj)[OBJ_FILE_TYPE] = static_cast<unsigned char>(letter);
    // Only types 'I' and 'M' carry keys. Keys from an earlier KEY clause are dropped here, and
    // key_tail with them so that numbering starts again at 1; a KEY clause that follows such a
    // type is instead reported as error 85 at the end of the statement.
    if (letter != 'I' && letter != 'M') {
        put_be24(op_addr(obj) + OBJ_KEYS, 0);
        key_tail = 0;
    }
}

void key_clause(uint32_t obj) {
    skip_word(KW_ARE);
    // Keys are numbered from 1 in the order of their clauses: with key 2 at the tail the new one
    // is 3.
    int number = key_tail ? op_addr(key_tail)[KEY_NUMBER] + 1 : 1;
    if (number > OBJ_KEYS_MAX) {
        syntax_error(84);
        skip_clause();
        return;
    }
    // The key is linked in before its parts are read, so one with errors still takes up a number.
    uint32_t key = add_key(obj, number, 0);
    uint32_t part_tail = 0;
    int parts = 0;
    bool failed = false;
    int32_t t = gettok();
    while (t == TOK_NAME) {
        char name[LEX_TEXT_SIZE];
        // find_token_field also fills in name, which the message below needs. When it finds no
        // field the rest of the clause is skipped, and failed keeps error 80 from being added for
        // the short part list.
        uint32_t field = find_token_field(name);
        if (!field) {
            failed = true;
            skip_clause();
            t = gettok();
            break;
        }
        // For an object of the program this looks in the member list, so the RECORD or LIKE clause
        // has to come before KEY; otherwise each part gives error 81.
        if (!field_in_obj(obj, field)) syntax_error(81);
        if (u16(op_addr(field) + FD_OCCURS) > 1) compile_error("Key field cannot be an array", name);
        t = gettok();
        bool descending = is_keyword(t, KW_DESC);
        if (descending) t = gettok();
        uint32_t part = new_part(field, descending);
        if (part_tail) put_be24(op_addr(part_tail) + KPART_NEXT, part);
        else put_be24(op_addr(key) + KEY_PARTS, part);
        part_tail = part;
        ++parts;
    }
    uint16_t flags = 0;
    // The options may come in any order and may be repeated. The first token that is none of them
    // ends the clause and is pushed back for compile_object to read.
    for (;; t = gettok()) {
        if (is_keyword(t, KW_DISTINCT)) flags |= KEYF_UNIQUE;
        else if (is_keyword(t, KW_COMPRESS)) flags |= KEYF_COMPRESS;
        else if (is_keyword(t, KW_DATA_BASE_INDEX_ONLY)) flags |= KEYF_DB_ONLY;
        else break;
    }
    lex_flags |= LEX_PUSHBACK;
    put_be16(op_addr(key) + KEY_FLAGS, flags);
    if (!failed && (parts < 1 || parts > OBJ_KEY_PARTS_MAX)) syntax_error(80);
}

// RECORD [IS] members END-RECORD.
void record_clause(uint32_t obj) {
    put_be16(op_addr(obj) + OBJ_FLAGS, static_cast<uint16_t>(u16(op_addr(obj) + OBJ_FLAGS) | OBJF_DEFINED));
    // A record is already there from an earlier RECORD or LIKE clause. After the error the object
    // starts again with an empty member list, so positions count from 0.
    if (get_be24(op_addr(obj) + OBJ_RECORD)) {
        syntax_error(41);
        put_be24(op_addr(obj) + OBJ_MEMBERS, 0);
        put_be24(op_addr(obj) + OBJ_RECORD, 0);
    }
    skip_word(KW_ARE);
    long length = 0;
    int32_t t;
    while (!((t = gettok()) & KWC_STATEMENT)) {
        if (t != TOK_NAME) {
            syntax_error(13);
            continue;
        }
        char name[LEX_TEXT_SIZE];
        // Saved because the next gettok overwrites lex_text.
        std::memcpy(name, lex_text, sizeof name);
        uint32_t field = lookup_field(name);
        int32_t next = gettok();
        // The token after the name decides what the name means. Followed by a clause keyword it is
        // a definition, which is error 40 for a known field and goes to define_field for a new
        // one; otherwise it is a reference, and an unknown name is passed to find_field.
        bool clause = (next & KWC_CLAUSE) && !(next & KWC_STATEMENT) && is_word(next);
        if (field) {
            if (clause) {
                syntax_error(40);
                skip_statement();
                continue;
            }
            lex_flags |= LEX_PUSHBACK;
        } else if (clause) {
            lex_flags |= LEX_PUSHBACK;
            field = define_field(name, false);
        } else {
            lex_flags |= LEX_PUSHBACK;
            field = find_field(name, nullptr);
            // A name without a field adds no member, so the length and the positions that follow
            // do not count it.
            if (!field) continue;
        }
        if (member_of(obj, field)) compile_error("Field already defined in record", name);
        uint32_t column = get_be24(op_addr(field) + FD_COLUMN);
        // Column names are compared over 16 characters, the length loadfields also compares for
        // dictionary columns. Fields without a column name are left out.
        if (column) {
            for (uint32_t m = get_be24(op_addr(obj) + OBJ_MEMBERS); m; m = get_be24(op_addr(m) + RECF_NEXT_OBJ)) {
                uint32_t other = get_be24(op_addr(m) + RECF_FIELD);
                uint32_t oc = get_be24(op_addr(other) + FD_COLUMN);
                if (other != field && oc && std::strncmp(text_at(oc), text_at(column), 16) == 0) {
                    compile_warning("DB column name used by another field in object", name);
                    break;
                }
            }
        }
        // The position is the length so far: after 10 bytes, a field with elements of 4 bytes
        // occurring 3 times is placed at 10 and the next one at 22. Positions have 16 bits, hence
        // the mask; the long total does not wrap with them and is tested after the loop.
        add_member(obj, field, static_cast<int>(length & 0xFFFF));
        length += static_cast<long>(u16(op_addr(field) + FD_ELEMENT)) * u16(op_addr(field) + FD_OCCURS);
    }
    if (is_keyword(t, KW_END) || is_keyword(t, KW_END_RECORD)) consume_keyword();
    else compile_error("END-RECORD missing", nullptr);
    if (length < 1 || length > OBJ_RECORD_MAX) {
        syntax_error(18);
        // Without a buffer here, compile_object also reports error 82.
        return;
    }
    give_buffer(obj, static_cast<int>(length));
    put_be16(op_addr(obj) + OBJ_RECLEN, static_cast<uint16_t>(length));
    put_be16(op_addr(obj) + OBJ_DICT, DICT_PROGRAM);
}

// LIKE name: a copy of another object of the program, or of a dictionary object.
void like_clause(uint32_t obj) {
    if (get_be24(op_addr(obj) + OBJ_RECORD)) syntax_error(41);
    if (gettok() != TOK_NAME) {
        syntax_error(11);
        skip_clause();
        return;
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    if (uint32_t like = find_program_object(name)) {
        // compile_object puts the new object in the list before it reads the clauses, so its own
        // name is found here.
        if (like == obj) {
            compile_error("Defining object as itself", name);
            return;
        }
        unsigned char* o = op_addr(obj);
        const unsigned char* l = op_addr(like);
        // The three bytes are the offset of the file name, so both objects share one text.
        std::memcpy(o + OBJ_FILE, l + OBJ_FILE, 3);
        put_be24(o + OBJ_LIKE, like);
        o[OBJ_FILE_TYPE] = l[OBJ_FILE_TYPE];
        std::memcpy(o + OBJ_RECLEN, l + OBJ_RECLEN, 2);
        o[OBJ_VERSION] = l[OBJ_VERSION];
        o[OBJ_SEPARATOR] = l[OBJ_SEPARATOR];
        std::memcpy(o + OBJ_DICT_ID, l + OBJ_DICT_ID, 2);
        std::memcpy(o + OBJ_DICT, l + OBJ_DICT, 2);
        o[OBJ_ISAM_OPTION] = l[OBJ_ISAM_OPTION];
        put_be16(o + OBJ_FLAGS, static_cast<uint16_t>(u16(l + OBJ_FLAGS) & OBJF_STORED));
        int length = u16(l + OBJ_RECLEN);
        if (length > 0) give_buffer(obj, length);
        put_be24(op_addr(obj) + OBJ_MEMBERS, 0);
        // The copies refer to the same field records at the same positions. The list may be empty
        // when the other object comes from a dictionary; the dictionary number and object id
        // copied above then let loadfields fill it in later.
        for (uint32_t m = get_be24(op_addr(like) + OBJ_MEMBERS); m; m = get_be24(op_addr(m) + RECF_NEXT_OBJ))
            add_member(obj, get_be24(op_addr(m) + RECF_FIELD), u16(op_addr(m) + RECF_POS));
        // Keys are not copied yet, because a later KEY clause may give the object its own;
        // compile_object calls copy_keys only if there are none after the last clause.
        like_object = like;
        return;
    }
    unsigned char d[DICT_OBJECT_LEN];
    int dict = read_dict_object(name, d);
    if (dict < 0) {
        set_lookup_name(name);
        syntax_error(15);
        skip_clause();
        return;
    }
    // like_object stays 0 here, so compile_object takes missing keys from the dictionary with
    // load_keys.
    copy_dict_attributes(obj, d, dict);
}

// The key records of another object, copied in order; the copies share its key parts.
void copy_keys(uint32_t obj, uint32_t from) {
    for (uint32_t k = get_be24(op_addr(from) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT)) {
        unsigned char* c = alloc_op(KEY_SIZE);
        std::memcpy(c, op_addr(k), KEY_SIZE);
        // The copied link still points into the other object's list, so it is cleared before the
        // copy joins this one.
        put_be24(c + KEY_NEXT, 0);
        uint32_t copy = op_offset(c);
        if (key_tail) put_be24(op_addr(key_tail) + KEY_NEXT, copy);
        else put_be24(op_addr(obj) + OBJ_KEYS, copy);
        key_tail = copy;
    }
}

// The fatal end of a file for an inconsistent dictionary: the message, then the recovery exit.
[[noreturn]] void dict_fault(const char* fmt, const char* name) {
    // The format must take exactly one string, cut here to OBJ_NAME_COMPARE characters; a caller
    // with nothing to name passes an empty one.
    char shown[OBJ_NAME_COMPARE + 1];
    std::snprintf(shown, sizeof shown, "%s", name);
    char text[256];
    std::snprintf(text, sizeof text, fmt, shown);
    // An SQL statement's compile gives it as its diagnostic, whose text the caller answers with.
    if (sql_objects) compile_error(text, nullptr);
    msg_printf_flush("%s", text);
    tidy_up(-1);
}

// Whether a dictionary field definition is sound: the size word against the byte size, the
// occurrences and the type letter.
bool sound_definition(const unsigned char* f) {
    uint16_t size = static_cast<uint16_t>(u16(f + DF_DESC));
    int bytes = u16(f + DF_SIZE);
    int occurs = u16(f + DF_OCCURS);
    uint16_t kind = size & 0x7800;
    if (kind) {
        // With any of the 0x7800 bits set, the low ten bits hold two counts of five bits. 0x08A2,
        // for example, gives 5 digits and 2 decimals, 7 in total and so within 1 to 18. With none
        // of them set, the word without its top bit is itself a length.
        int digits = (size >> 5) & 0x1F;
        int decimals = size & 0x1F;
        if (digits + decimals < 1 || digits + decimals > 18) return false;
    } else if ((size & 0x7FFF) < 1 || (size & 0x7FFF) > OBJ_RECORD_MAX) {
        return false;
    }
    if (fld_size_bytes(static_cast<uint16_t>(size & 0x7FFF)) != bytes) return false;
    if (occurs < 1) return false;
    // Two 16-bit values can multiply to more than a 32-bit signed long holds, hence the long and
    // the test for a negative total.
    long total = static_cast<long>(bytes) * occurs;
    if (total < 0 || total > OBJ_RECORD_MAX) return false;
    return is_type(static_cast<uint16_t>(size & ~FD_ROUNDED), f[DF_TYPE]);
}

}  // namespace

// While set, a name the dictionary does not have gives an undefined object in find_object instead
// of error 15, and dictionary tables are subject to the permission check.
bool sql_objects = false;

namespace {
// The objects an SQL statement named before any FROM entry defined them (an alias used as a
// prefix in the select list); a FROM entry under that alias completes one.
std::vector<uint32_t> undefined_objects;
bool is_undefined(uint32_t obj) {
    for (uint32_t u : undefined_objects)
        if (u == obj) return true;
    return false;
}
}  // namespace

// An SQL statement may use a dictionary table only when the connection's user is permitted it
// in the database of the working directory; else syntax error 133. Programs are not checked.
bool sql_table_refused(const char* given, const unsigned char* d) {
    if (!sql_objects) return false;
    char name[OBJ_NAME_COMPARE + 1] = {};
    // The check uses the name in the dictionary record, while the error shows the name as it was
    // given. Any answer of check_db_perm other than 0 refuses the table.
    std::memcpy(name, d + DO_NAME, OBJ_NAME_COMPARE);
    if (check_db_perm(nullptr, nullptr, name) == 0) return false;
    set_lookup_name(given);
    syntax_error(133);
    return true;
}

// Objects leave the list when object_of_dict completes them, so an answer other than 0 is an
// object that still has no table behind it.
uint32_t first_undefined_object() { return undefined_objects.empty() ? 0 : undefined_objects.front(); }

// These are offsets into the operation area. One kept for a new area would make new_object link to
// a record that is not there and leave the head of the list empty.
void reset_objects() {
    undefined_objects.clear();
    object_tail = 0;
    key_tail = 0;
    like_object = 0;
}

const char* object_name(uint32_t object) { return text_at(get_be24(op_addr(object) + OBJ_NAME)); }
int object_file_type(uint32_t object) { return op_addr(object)[OBJ_FILE_TYPE]; }
uint16_t object_flags(uint32_t object) { return static_cast<uint16_t>(u16(op_addr(object) + OBJ_FLAGS)); }
void object_add_flags(uint32_t object, uint16_t flags) {
    put_be16(op_addr(object) + OBJ_FLAGS, static_cast<uint16_t>(object_flags(object) | flags));
}
// Also true for an object an SQL statement left undefined, until object_of_dict fills in its
// dictionary number.
bool object_is_program(uint32_t object) { return u16(op_addr(object) + OBJ_DICT) == DICT_PROGRAM; }
bool object_no_joins(uint32_t object) { return (object_flags(object) & OBJF_NO_JOINS) != 0; }
uint32_t object_record(uint32_t object) { return get_be24(op_addr(object) + OBJ_RECORD); }
int object_record_length(uint32_t object) { return u16(op_addr(object) + OBJ_RECLEN); }
uint32_t object_key(uint32_t object, int number) {
    for (uint32_t k = get_be24(op_addr(object) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT))
        if (op_addr(k)[KEY_NUMBER] == number) return k;
    return 0;
}

// Skips the rest of an OBJECT statement, its RECORD list included.
int skip_object() {
    skip_statement();
    // The first skip can stop at END-RECORD, which is a statement keyword to the lexer; the
    // clauses after it belong to the same OBJECT statement and are skipped too.
    if (is_keyword(lex_token, KW_END_RECORD)) {
        consume_keyword();
        skip_statement();
    }
    return -1;
}

// Answers -1 only when the name cannot be used. After that, errors in single clauses are reported
// and reading goes on, and the rules that involve several clauses are checked once the last clause
// has been read, since clauses have no fixed order.
int compile_object(int32_t) {
    like_object = 0;
    key_tail = 0;
    if (gettok() != TOK_NAME) {
        syntax_error(11);
        return skip_object();
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    set_lookup_name(name);
    // A mere reference counts as well, because find_object appends its record to the same list.
    if (find_program_object(name)) {
        compile_error("Object already defined or referenced", name);
        return skip_object();
    }
    unsigned char d[DICT_OBJECT_LEN];
    if (read_dict_object(name, d) >= 0) {
        syntax_error(17);
        return skip_object();
    }
    uint32_t obj = new_object(name);

    int joins = 0;  // 1 FIELD-JOINS, 2 NO-FIELD-JOINS
    bool no_rowid = false;
    for (;;) {
        int32_t t = gettok();
        // A statement keyword, a token that is no clause keyword, or no keyword at all ends the
        // clauses and is left for the next statement.
        if ((t & KWC_STATEMENT) || !(t & KWC_CLAUSE) || !is_word(t)) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        switch (keyword_token(t)) {
            case KW_TYPE: type_clause(obj); break;
            case KW_FILE:
                skip_word(KW_ARE);
                if (gettok() != TOK_ALPHA) {
                    syntax_error(8);
                    skip_clause();
                    break;
                }
                put_be24(op_addr(obj) + OBJ_FILE, op_offset(put_text(lex_text)));
                break;
            case KW_SEPARATOR: char_clause(obj, OBJ_SEPARATOR); break;
            case KW_VERSION: char_clause(obj, OBJ_VERSION); break;
            case KW_KEY: key_clause(obj); break;
            case KW_RECORD: record_clause(obj); break;
            case KW_LIKE: like_clause(obj); break;
            case KW_FIELD_JOINS:
            case KW_NO_FIELD_JOINS:
                if (joins) syntax_error(41);
                // After error 41 the clause given last wins.
                joins = keyword_token(t) == KW_FIELD_JOINS ? 1 : 2;
                break;
            case KW_NO_ROWID:
                if (no_rowid) syntax_error(41);
                no_rowid = true;
                object_add_flags(obj, OBJF_NO_ROWID | OBJF_PARTIAL);
                break;
            default:
                syntax_error(5);
                skip_clause();
                break;
        }
    }
    // Applied only now because a LIKE clause replaces the whole flag word.
    if (joins == 2) object_add_flags(obj, OBJF_NO_JOINS);
    if (joins == 1) put_be16(op_addr(obj) + OBJ_FLAGS, static_cast<uint16_t>(object_flags(obj) & ~OBJF_NO_JOINS));

    unsigned char* o = op_addr(obj);
    uint32_t members = get_be24(o + OBJ_MEMBERS);
    // An object taken from a dictionary may have no members at this point, as load_object_fields
    // brings them in later, but it must have a record buffer.
    if ((!members && object_is_program(obj)) || !get_be24(o + OBJ_RECORD)) {
        syntax_error(82);
    } else if (members && !object_no_joins(obj)) {
        // Joins the fields to this record: with the record at 1000, a member at position 12 has
        // its field's value at 1012. A field that already had a place moves here, so among joined
        // OBJECT statements the latest one holds the value.
        for (uint32_t m = members; m; m = get_be24(op_addr(m) + RECF_NEXT_OBJ))
            put_be24(op_addr(get_be24(op_addr(m) + RECF_FIELD)) + FD_STORAGE,
                     get_be24(op_addr(obj) + OBJ_RECORD) + u16(op_addr(m) + RECF_POS));
    }

    int type = op_addr(obj)[OBJ_FILE_TYPE];
    bool keyed = type == 'I' || type == 'M';
    if (!keyed && get_be24(op_addr(obj) + OBJ_KEYS)) {
        syntax_error(85);
    } else if (keyed && !get_be24(op_addr(obj) + OBJ_KEYS)) {
        // Without KEY clauses the keys come from the object named by LIKE, or from the dictionary
        // for a dictionary object; a record laid out by the program itself must state its own.
        if (like_object) copy_keys(obj, like_object);
        else if (object_is_program(obj)) syntax_error(83);
        else load_keys(obj);
    }
    if (type == 'E' && !op_addr(obj)[OBJ_SEPARATOR]) op_addr(obj)[OBJ_SEPARATOR] = '|';
    return 0;
}

namespace {

// The object `name` made (or `obj`, waiting as undefined, completed) from the dictionary's
// description d of `table` (dict: what read_dict_object answered); 0 after an error.
uint32_t object_of_dict(uint32_t obj, const char* name, const char* table, const unsigned char* d, int dict) {
    if (dict < 0) {
        set_lookup_name(table);
        syntax_error(15);
        return 0;
    }
    if (sql_table_refused(table, d)) return 0;
    // Completing the waiting record keeps its offset, so references already made to it stay valid.
    if (obj) std::erase(undefined_objects, obj);
    else obj = new_object(name);
    copy_dict_attributes(obj, d, dict);
    // The key fields are declared on the way; they take no part in the expression being compiled.
    expr_type_state saved = expr_type;
    load_keys(obj);
    expr_type = saved;
    return obj;
}

}  // namespace

// Looks among the objects already in the program first, so the dictionary is read only for a name
// not used before. Answers 0 after an error.
uint32_t find_object(const char* name) {
    if (uint32_t obj = find_program_object(name)) return obj;
    unsigned char d[DICT_OBJECT_LEN];
    int dict = read_dict_object(name, d);
    if (dict < 0 && sql_objects) {
        // The name may be an alias whose FROM entry is still to come. The empty record holds its
        // place until find_object_as completes it.
        uint32_t obj = new_object(name);
        undefined_objects.push_back(obj);
        return obj;
    }
    return object_of_dict(0, name, name, d, dict);
}

uint32_t find_object_as(const char* alias, const char* table) {
    if (strncasecmp(alias, table, OBJ_NAME_COMPARE) == 0) return find_object(table);
    uint32_t obj = find_program_object(alias);
    // An alias that already has a table behind it cannot take another. One known only as a prefix
    // from the select list passes and is completed below.
    if (obj && !is_undefined(obj)) {
        compile_error("Table name already defined", alias);
        return 0;
    }
    unsigned char d[DICT_OBJECT_LEN];
    int dict = read_dict_object(table, d);
    return object_of_dict(obj, alias, table, d, dict);
}

int field_in_obj(uint32_t object, uint32_t field) {
    if (object_is_program(object)) return member_of(object, field) ? 1 : 0;
    // A field that comes from no dictionary cannot be part of a dictionary object.
    if (u16(op_addr(field) + FD_DICT) >= DICT_LOCAL) return 0;
    int dict = u16(op_addr(object) + OBJ_DICT);
    unsigned char f[DICT_FIELD_BUF] = {};
    // The field is read again by name in the object's own dictionary, since it may have been
    // declared from another one. The field id found there, with the object id, is then looked up
    // among the record entries.
    if (dict_read_forms(field_name(field), [&](const char* form) {
            std::memset(f, 0, sizeof f);
            put_key_name(f + DF_NAME, form, 30);
            return dict_field_read(dict, f, 1);
        }) < 0)
        return 0;
    unsigned char r[DICT_RECORD_LEN] = {};
    std::memcpy(r + DR_OBJ_ID, op_addr(object) + OBJ_DICT_ID, 2);
    std::memcpy(r + DR_FLD_ID, f + DF_ID, 2);
    return dict_record_read(dict, r, 2) >= 0 ? 1 : 0;
}

void load_keys(uint32_t object) {
    int type = op_addr(object)[OBJ_FILE_TYPE];
    // Nothing to do for types without keys or when keys are already present, so a second call does
    // not double them.
    if ((type != 'I' && type != 'M') || get_be24(op_addr(object) + OBJ_KEYS)) return;
    char name[OBJ_NAME_COMPARE + 1];
    std::snprintf(name, sizeof name, "%s", object_name(object));
    int dict = u16(op_addr(object) + OBJ_DICT);
    uint32_t tail = 0;
    bool db_only_seen = false;
    // Dictionary keys are numbered from 1 without gaps, so the first failed read ends the list. A
    // failure at 1 means that a keyed object has no key, which is fatal.
    for (int index = 1;; ++index) {
        unsigned char k[DICT_KEY_LEN] = {};
        std::memcpy(k + DK_OBJ_ID, op_addr(object) + OBJ_DICT_ID, 2);
        put_be16(k + DK_INDEX_NO, static_cast<uint16_t>(index));
        if (dict_key_read(dict, k, 1) < 0) {
            if (index == 1) compile_fatal("Can't access key info. for object", name);
            break;
        }
        int dk = u16(k + DK_FLAGS);
        uint16_t flags = 0;
        // The lowest bit works in reverse: unset means unique. Flags of 0x0004 give a unique,
        // compressed key, while 0x0003 gives one that is only DB-only.
        if (!(dk & 0x0001)) flags |= KEYF_UNIQUE;
        if (dk & 0x0004) flags |= KEYF_COMPRESS;
        if (dk & 0x0002) flags |= KEYF_DB_ONLY;
        // Once a DB-only key has been seen, the ones after it must be DB-only too.
        if (db_only_seen && !(dk & 0x0002)) compile_fatal("dict_err: DB-only index preceeds normal index", name);
        if (dk & 0x0002) db_only_seen = true;
        unsigned char* kr = alloc_op(KEY_SIZE);
        uint32_t key = op_offset(kr);
        kr[KEY_NUMBER] = static_cast<unsigned char>(index);
        put_be16(kr + KEY_FLAGS, flags);
        if (tail) put_be24(op_addr(tail) + KEY_NEXT, key);
        else put_be24(op_addr(object) + OBJ_KEYS, key);
        tail = key;
        int count = u16(k + DK_NUM_FIELDS);
        if (count > OBJ_KEY_PARTS_MAX) count = OBJ_KEY_PARTS_MAX;
        // Each part goes to the head of the list, so the fields are taken from last to first: 2,
        // 1, 0 leaves the list as 0, 1, 2.
        for (int i = count - 1; i >= 0; --i) {
            unsigned char f[DICT_FIELD_BUF] = {};
            std::memcpy(f + DF_ID, k + DK_FLD_ID + 2 * i, 2);
            // The 2 reads by field id, where 1 in the other calls reads by name.
            if (dict_field_read(dict, f, 2) < 0) compile_fatal("dict_error: keys corrupt in object", name);
            char fname[31];
            std::memcpy(fname, f + DF_NAME, 30);
            fname[30] = 0;
            uint32_t field = find_field(fname, nullptr);
            if (!field) compile_fatal("dict_error: keys corrupt in object", name);
            unsigned char r[DICT_RECORD_LEN] = {};
            std::memcpy(r + DR_OBJ_ID, op_addr(object) + OBJ_DICT_ID, 2);
            std::memcpy(r + DR_FLD_ID, f + DF_ID, 2);
            if (dict_record_read(dict, r, 2) < 0) compile_fatal("dict_error: key field not in record for object", name);
            if (u16(op_addr(field) + FD_OCCURS) > 1) compile_fatal("dict_error: key field is subscripted in object", name);
            uint32_t part = new_part(field, k[DK_DESC_FLAG + i] == 'Y');
            put_be24(op_addr(part) + KPART_NEXT, get_be24(op_addr(key) + KEY_PARTS));
            put_be24(op_addr(key) + KEY_PARTS, part);
        }
    }
}

// With all set, every field of the record is declared if need be; otherwise only fields the
// program already knows become members. Returns at once if the object has members, so it can be
// called again.
void loadfields(uint32_t object, bool all) {
    if (object_is_program(object) || get_be24(op_addr(object) + OBJ_MEMBERS)) return;
    const char* oname = object_name(object);
    int dict = u16(op_addr(object) + OBJ_DICT);
    uint16_t obj_id = static_cast<uint16_t>(u16(op_addr(object) + OBJ_DICT_ID));
    bool check = !copts.relax_layout;
    bool every = true;
    long sum = 0;
    int place = 0;  // the entry's place in the object's whole record, from 1
    unsigned char r[DICT_RECORD_LEN] = {};
    put_be16(r + DR_OBJ_ID, obj_id);
    put_be16(r + DR_OFFSET, 0);
    // Reading starts at this object's offset 0 and goes on in order of offset; the first entry of
    // another object ends the loop.
    dict_record_start(dict, r, 1);
    while (dict_record_next(dict, r, 1) >= 0 && static_cast<uint16_t>(u16(r + DR_OBJ_ID)) == obj_id) {
        ++place;
        int offset = u16(r + DR_OFFSET);
        // Fields must follow each other without gaps: after a field of 10 bytes and one of 4 bytes
        // occurring 3 times, the next offset has to be 22. The relax_layout option turns this and
        // the final size check off.
        if (check && offset != sum) dict_fault("dict_err: rec offsets invalid for object %s", oname);
        unsigned char f[DICT_FIELD_BUF] = {};
        std::memcpy(f + DF_ID, r + DR_FLD_ID, 2);
        if (dict_field_read(dict, f, 2) < 0) dict_fault("Record info. corrupt for object %s", oname);
        char fname[31];
        std::memcpy(fname, f + DF_NAME, 30);
        fname[30] = 0;
        // A lower-numbered dictionary that has a field of the same name takes precedence if size,
        // type and occurrences agree. A different column name only gives a warning.
        for (int d = 0; d < dict; ++d) {
            unsigned char other[DICT_FIELD_BUF] = {};
            std::memcpy(other + DF_NAME, f + DF_NAME, 30);
            if (dict_field_read(d, other, 1) < 0) continue;
            if (u16(other + DF_DESC) != u16(f + DF_DESC) || other[DF_TYPE] != f[DF_TYPE] ||
                u16(other + DF_OCCURS) != u16(f + DF_OCCURS)) {
                // The record keeps the layout of the object's own dictionary.
                set_lookup_name(fname);
                syntax_error(32);
                break;
            }
            if (std::memcmp(other + DF_COL_NAME, f + DF_COL_NAME, 16) != 0 ||
                (other[DF_COL_NAME] == 0 && u16(other + DF_ID) != u16(f + DF_ID)))
                compile_warning("Different column name between dictionaries", fname);
            std::memcpy(f, other, sizeof f);
            break;
        }
        // Counted before unused fields are passed over, so that the offset check covers the whole
        // record.
        sum += static_cast<long>(u16(f + DF_SIZE)) * u16(f + DF_OCCURS);
        uint32_t field;
        if (all) {
            field = find_field(fname, nullptr);
            if (!field) dict_fault("Internal error in loadfields%s", "");
        } else {
            field = lookup_field(fname);
            if (!field) {
                every = false;
                continue;
            }
        }
        // The program has a field of its own under this name, which cannot stand for the
        // dictionary's; it is not made a member.
        if (u16(op_addr(field) + FD_DICT) >= DICT_LOCAL) {
            set_lookup_name(fname);
            syntax_error(33);
            continue;
        }
        if (!sound_definition(f)) dict_fault("dict_err: definition of field '%s' invalid", fname);
        add_member(object, field, offset);
        // A table column without a name of its own and without a field number is named by its
        // place in the whole record; in a record of only the fields used, the member's place
        // differs, so the column is named here.
        if (!all && !get_be24(op_addr(field) + FD_COLUMN) && u16(op_addr(field) + FD_DICT) < DICT_LOCAL &&
            u16(op_addr(field) + FD_DICT_ID) == 0) {
            sql_field_ref whole;
            whole.position = place;
            uint32_t name = op_offset(put_name(sql_column_name(whole, 1)));
            put_be24(op_addr(field) + FD_COLUMN, name);
        }
        // The first joined record loaded gives the field its place. Later ones leave it alone, and
        // their copies are reached through the field's member list.
        if (!get_be24(op_addr(field) + FD_STORAGE) && !object_no_joins(object))
            put_be24(op_addr(field) + FD_STORAGE, object_record(object) + static_cast<uint32_t>(offset));
    }
    if (check && object_record_length(object) != sum) dict_fault("dict_err: record size wrong for object '%s'", oname);
    if (every) object_add_flags(object, OBJF_DEFINED);
}

// Whole records are loaded first because that declares further fields. The second pass, which
// takes only known fields, then finds those as well; in the other order its records would lack
// them.
void load_object_fields() {
    unsigned char* base = op_area();
    for (uint32_t obj = get_be24(base + OPH_OBJECTS); obj; obj = get_be24(op_addr(obj) + OBJ_NEXT)) {
        int type = object_file_type(obj);
        if ((object_flags(obj) & (OBJF_WRITTEN | OBJF_DELETED | OBJF_UPDATED | OBJF_DEFINED)) || type == 'E' ||
            type == 'P')
            loadfields(obj, true);
    }
    for (uint32_t obj = get_be24(base + OPH_OBJECTS); obj; obj = get_be24(op_addr(obj) + OBJ_NEXT)) {
        if (get_be24(op_addr(obj) + OBJ_MEMBERS) || object_is_program(obj)) continue;
        loadfields(obj, false);
        // Set even if the second pass found every field of the record in use.
        object_add_flags(obj, OBJF_PARTIAL);
    }
}

void assign_field_storage() {
    for (uint32_t field = get_be24(op_area() + OPH_FIELDS); field; field = get_be24(op_addr(field) + FD_NEXT)) {
        unsigned char* f = op_addr(field);
        const char* name = field_name(field);
        uint16_t dict = static_cast<uint16_t>(u16(f + FD_DICT));
        uint32_t members = get_be24(f + FD_MEMBERS);
        uint32_t bytes = static_cast<uint32_t>(u16(f + FD_ELEMENT)) * u16(f + FD_OCCURS);
        // Only a warning: the field still gets space of its own below.
        if (dict < DICT_LOCAL && !members) {
            set_lookup_name(name);
            syntax_warning(87);
        }
        uint32_t place = get_be24(f + FD_STORAGE);  // data-area offset of the image set here
        if (!place && members) {
            // Only in NO-FIELD-JOINS records: the field still has a value of its own (what it
            // names without an object prefix), apart from each record's copy.
            for (uint32_t m = members; m; m = get_be24(op_addr(m) + RECF_NEXT_FIELD))
                if (!object_no_joins(get_be24(op_addr(m) + RECF_OBJECT)))
                    compile_fatal("Internal error, no data for joined field", name);
            place = data_offset(alloc_data(bytes));
            put_be24(op_addr(field) + FD_STORAGE, place);
        } else if (!place) {
            // A field of the program's own that is in no record and has no place yet gets message
            // 109 and no space in the data area.
            if (dict >= DICT_LOCAL) {
                set_lookup_name(name);
                syntax_info(109);
                continue;
            }
            place = data_offset(alloc_data(bytes));
            put_be24(op_addr(field) + FD_STORAGE, place);
        }
        f = op_addr(field);
        unsigned char* image = data_area() + place;
        fld_blank(image, static_cast<uint16_t>(u16(f + FD_SIZEWORD) & 0x7FFF), f[FD_TYPE], u16(f + FD_OCCURS));
        // An all-zero image is not copied, which relies on the record buffers being zero already.
        bool zero = true;
        for (uint32_t i = 0; i < bytes && zero; ++i) zero = image[i] == 0;
        if (zero) continue;
        for (uint32_t m = members; m; m = get_be24(op_addr(m) + RECF_NEXT_FIELD)) {
            // The field's copy in this record: a record at 2000 with the member at position 12
            // gives 2012. The place just blanked is passed over, so a joined field needs copying
            // only to its other records.
            uint32_t at = object_record(get_be24(op_addr(m) + RECF_OBJECT)) + u16(op_addr(m) + RECF_POS);
            if (at != place) std::memmove(data_area() + at, image, bytes);
        }
    }
}
