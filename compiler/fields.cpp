// Field records: declaration by FIELD and by block headings, clauses, storage on first use, and
// the look-up of a name through the block's local list, a small cache and the global list.
#include "compiler/fields.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "format/op_layout.h"
#include "compiler/dict_read.h"
#include "compiler/lookups.h"
#include "compiler/objects.h"
#include "compiler/modes.h"
#include "compiler/stmt_helpers.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"
#include "files/dict.h"
#include "foundation/hooks.h"
#include "screen/msg.h"

// Builds field records from FIELD statements, block field lists, calculated fields and dictionary
// entries, and finds them again by name. A look-up tries the current block's locals, then a small
// sorted cache, then the map of global names; find_field goes on to the dictionaries and creates a
// record on the first reference. Clauses are read into a new record one by one, after which
// finish_field_type settles type and size and the byte size is worked out. Declared program and
// local fields get storage when find_field first meets them, not at their declaration. The cache,
// the list tail and the name map describe the same global list, so reset_fields has to clear them
// together between compilations.
uint16_t picture_sizeword = 0;
char picture_text[LEX_TEXT_SIZE];

namespace {

// UPPER-CASE or LOWER-CASE: the other one given before goes, with warning 118.
void set_case(uint16_t& flags, uint16_t mine, uint16_t other) {
    if (flags & other) {
        syntax_warning(118);
        flags = static_cast<uint16_t>(flags & ~other);
    }
    flags |= mine;
}

constexpr int NAME_COMPARE = 30;  // names are compared on their first 30 characters
// Until the cache has filled up once it holds every global name, and lookup_field_named relies on
// that.
constexpr int CACHE_SIZE = 10;

// uses counts the look-ups that hit the entry and decides which one is dropped when room is
// needed. field is the offset of the record.
struct cache_entry {
    uint16_t uses;
    uint32_t field;
};
// Kept in name order as compare_names defines it, not in order of use, because cache_find searches
// by halving.
cache_entry field_cache[CACHE_SIZE];
int cache_count = 0;
int cache_insert = 0;    // where the last unsuccessful search would have found the name
uint32_t field_tail = 0; // the field appended last to the global list
// The first field of each name (its first 30 characters) on the global list, beside the list:
// a program of many global fields is not walked for every name the cache does not hold.
std::unordered_map<std::string, uint32_t> global_names;

const char* name_of(uint32_t field) { return reinterpret_cast<const char*>(op_addr(get_be24(op_addr(field) + FD_NAME))); }
// strncmp on the first 30 characters, the first compared in line (most names differ there).
int compare_names(const char* a, const char* b) {
    // Compared as unsigned characters, as strncmp does, so that both paths give the same order and
    // the binary search stays valid.
    if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    return std::strncmp(a, b, NAME_COMPARE);
}
bool same_name(uint32_t field, const char* name) { return compare_names(name_of(field), name) == 0; }
// True when any bit from 0x0800 to 0x4000 is set: 0x2080 is numeric, 0x0028 is not. The rounding
// bit 0x8000 does not count.
bool is_numeric_size(uint16_t size) { return (size & 0x7800) != 0; }

void set_lookup_name(const char* name) {
    std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", name);
}

// Binary search of the cache: the entry index, or -1 with cache_insert set.
int cache_find(const char* name) {
    int lo = 0, hi = cache_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare_names(name, name_of(field_cache[mid].field));
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    // lo ends where the name belongs. With A and C cached, a search for B moves lo to 1, between
    // the two.
    cache_insert = lo;
    return -1;
}

// Adds a field unless its name is already cached. A full cache first drops its least used entry,
// and the new one starts with one use.
void cache_field(uint32_t field) {
    // This search also sets cache_insert for the insertion below, so it can't be left out even for
    // a name known to be absent.
    if (cache_find(name_of(field)) >= 0) return;
    if (cache_count == CACHE_SIZE) {
        // The comparison is strict, so among equally used entries the first in name order goes.
        int least = 0;
        for (int i = 1; i < cache_count; ++i)
            if (field_cache[i].uses < field_cache[least].uses) least = i;
        for (int i = least; i < cache_count - 1; ++i) field_cache[i] = field_cache[i + 1];
        --cache_count;
        // Closing the gap moved the later entries down by one. If entry 2 went and the new name
        // belonged at 5, it now belongs at 4.
        if (least < cache_insert) --cache_insert;
    }
    if (cache_insert > cache_count) cache_insert = cache_count;
    for (int i = cache_count; i > cache_insert; --i) field_cache[i] = field_cache[i - 1];
    field_cache[cache_insert] = cache_entry{1, field};
    ++cache_count;
}

// Returns 0 outside a block entry. Locals are walked one by one and are never put in the cache, so
// they can't be found after their block ends.
uint32_t local_lookup(const char* name) {
    if (!cur_entry) return 0;
    for (uint32_t f = get_be24(cur_entry + PROC_LOCALS); f; f = get_be24(op_addr(f) + FD_NEXT))
        if (same_name(f, name)) return f;
    return 0;
}

// Compares record offsets, not names.
bool node_holds(uint32_t head, uint32_t field) {
    for (uint32_t n = head; n; n = get_be24(op_addr(n) + PARAM_NEXT))
        if (get_be24(op_addr(n) + PARAM_FIELD) == field) return true;
    return false;
}

void append_node(unsigned char* list_head, uint32_t field) {
    unsigned char* node = alloc_op(PARAM_SIZE);
    put_be24(node + PARAM_FIELD, field);
    chain_append(list_head, PARAM_NEXT, op_offset(node));
}

// Copies the type of the field named after LIKE.
void like_clause(uint32_t field, bool occurs_given) {
    unsigned char* f = op_addr(field);
    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(13);
        skip_clause();
        return;
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    // A field of the program is preferred to a dictionary field of the same name.
    uint32_t like = lookup_field(name);
    if (!like) {
        unsigned char d[DICT_FIELD_BUF];
        int dict = dict_field_named(name, d);
        if (dict < 0) {
            set_lookup_name(name);
            syntax_error(16);
            // Skips ahead to the next name or statement keyword and hands it back, so the
            // declarations that follow are still read.
            while (!((t = gettok()) & KWC_STATEMENT) && t != TOK_NAME) {
            }
            lex_flags |= LEX_PUSHBACK;
            return;
        }
        f = op_addr(field);
        // Only the documentation dictionary is noted. FD_DICT keeps its local or program value, so
        // the new field still gets storage of its own instead of becoming part of the dictionary
        // record.
        put_be16(f + FD_DOC_DICT, static_cast<uint16_t>(dict));
        std::memcpy(f + FD_DICT_ID, d + DF_ID, 2);
        std::memcpy(f + FD_SIZEWORD, d + DF_DESC, 2);
        f[FD_TYPE] = d[DF_TYPE];
        // An OCCURS given before LIKE is kept here, and one given after it overwrites the copied
        // count, so the field's own count wins either way.
        if (!occurs_given) std::memcpy(f + FD_OCCURS, d + DF_OCCURS, 2);
        put_be16(f + FD_FLAGS, static_cast<uint16_t>(get_be16(f + FD_FLAGS) | (get_be16(d + DF_FLAGS) & 0x0007)));
        if (get_be16(f + FD_OCCURS) == 0) put_be16(f + FD_OCCURS, 1);
        return;
    }
    // A global field is listed before its clauses are read, so LIKE with the field's own name
    // finds the very record being built.
    if (like == field) compile_error("Field defined as itself", name);
    const unsigned char* l = op_addr(like);
    std::memcpy(f + FD_DICT_ID, l + FD_DICT_ID, 2);
    std::memcpy(f + FD_DOC_DICT, l + FD_DOC_DICT, 2);
    std::memcpy(f + FD_SIZEWORD, l + FD_SIZEWORD, 2);
    f[FD_TYPE] = l[FD_TYPE];
    put_be16(f + FD_FLAGS, get_be16(l + FD_FLAGS) & 0x0007);
    if (!occurs_given) std::memcpy(f + FD_OCCURS, l + FD_OCCURS, 2);
    if (get_be16(f + FD_OCCURS) == 0) put_be16(f + FD_OCCURS, 1);
}

// Reads an optional IS (ARE).
void skip_is() {
    if (keyword_token(gettok()) != KW_ARE) lex_flags |= LEX_PUSHBACK;
}

// A literal text clause (DB-COLUMN-NAME, DRILL-BACK) into the record's offset at `pos`.
void text_clause(uint32_t field, int pos, bool name_text) {
    unsigned char* f = op_addr(field);
    // A nonzero offset means that the clause, or another one filling the same slot, was already
    // given.
    if (get_be24(f + pos)) {
        syntax_error(41);
        skip_clause();
        return;
    }
    skip_is();
    if (gettok() != TOK_ALPHA) {
        syntax_error(0);
        skip_clause();
        return;
    }
    put_be24(f + pos, op_offset(name_text ? put_name(lex_text) : put_text(lex_text)));
}

// For a local field a token outside this set ends the declaration and is left for the block
// heading to read. For a global field define_field reports such a clause as error 5.
bool is_field_clause(int token) {
    switch (token) {
        case KW_UPPER_CASE: case KW_LOWER_CASE: case KW_JUSTIFY: case KW_OCCURS: case KW_PIC:
        case KW_TYPE: case KW_LIKE: case KW_DATA_BASE_COLUMN_NAME: case KW_USE_NAME_IN_DATA_BASE:
        case KW_DRILL_BACK:
            return true;
    }
    return false;
}


// Gives a program field its storage on first use.
void give_storage(uint32_t field) {
    unsigned char* f = op_addr(field);
    // Makes repeated calls harmless: storage once given is never moved.
    if (get_be24(f + FD_MEMBERS) || get_be24(f + FD_STORAGE)) return;
    uint16_t dict = get_be16(f + FD_DICT);
    // Values below DICT_LOCAL are dictionary numbers, and fields with those are not placed here.
    if (dict < DICT_LOCAL) return;
    uint32_t bytes = static_cast<uint32_t>(get_be16(f + FD_ELEMENT)) * get_be16(f + FD_OCCURS);
    if (dict == DICT_LOCAL) {
        if (!cur_entry) return;
        uint32_t size = static_cast<uint16_t>(get_be16(cur_entry + PROC_LOCAL_SIZE));
        // Local offsets start at 2, so a placed field never has offset 0, which means no storage
        // yet. A first field of 10 bytes gets offset 2 and the next one 12.
        if (size == 0) size = 2;
        put_be24(f + FD_STORAGE, size);
        size += bytes;
        if (size > 65500) compile_error("Local field data storage size overflow", name_of(field));
        put_be16(cur_entry + PROC_LOCAL_SIZE, static_cast<uint16_t>(size & 0xFFFF));
        return;
    }
    put_be24(f + FD_STORAGE, data_offset(alloc_data(bytes)));
}

// A zero-filled field record named `name`, numbered after the last one; on no list yet.
uint32_t new_field(const char* name) { return numbered_record(FD_SIZE, FD_NAME, name, FD_NUMBER, OPH_FIELD_COUNT); }

// Puts a field at the end of the global list.
void append_field(uint32_t field) {
    // The first field goes into the header slot and later ones are linked behind the tail, so the
    // list keeps the order of declaration.
    if (field_tail) put_be24(op_addr(field_tail) + FD_NEXT, field);
    else put_be24(op_area() + OPH_FIELDS, field);
    field_tail = field;
    const char* name = name_of(field);
    // emplace leaves an existing entry alone, so the map keeps pointing to the first field of a
    // name, as a walk of the list would.
    global_names.emplace(std::string(name, strnlen(name, NAME_COMPARE)), field);
}

// The first field of the name on the global list, 0 when none.
uint32_t global_lookup(const char* name) {
    auto it = global_names.find(std::string(name, strnlen(name, NAME_COMPARE)));
    if (it == global_names.end()) return 0;  // every field of the list went through append_field
    // The list is walked only when the mapped record's present name no longer matches the key it
    // was entered under.
    if (same_name(it->second, name)) return it->second;
    for (uint32_t f = get_be24(op_area() + OPH_FIELDS); f; f = get_be24(op_addr(f) + FD_NEXT))
        if (same_name(f, name)) return f;
    return 0;
}

// A dictionary field on its first reference: a field record from the first dictionary that
// has the name, put on the global list; 0 when no dictionary has it (error reported). Its
// storage is given at the end of compilation.
uint32_t declare_dict_field(const char* name) {
    unsigned char d[DICT_FIELD_BUF];
    int dict = dict_field_named(name, d);
    if (dict < 0) {
        set_lookup_name(name);
        syntax_error(16);
        return 0;
    }
    char shown[NAME_COMPARE + 1];
    // A field an SQL statement names in another form takes the dictionary's own name, under
    // which the table's record layout finds it too.
    if (dict_name_form) std::snprintf(shown, sizeof shown, "%.*s", NAME_COMPARE, reinterpret_cast<const char*>(d + DF_NAME));
    else std::snprintf(shown, sizeof shown, "%s", name);
    uint32_t field = new_field(shown);
    unsigned char* f = op_addr(field);
    std::memcpy(f + FD_OCCURS, d + DF_OCCURS, 2);
    f[FD_TYPE] = d[DF_TYPE];
    std::memcpy(f + FD_SIZEWORD, d + DF_DESC, 2);
    std::memcpy(f + FD_DICT_ID, d + DF_ID, 2);
    // The top bit is the rounding mark and has no part in the byte size.
    uint16_t size = static_cast<uint16_t>(get_be16(f + FD_SIZEWORD) & 0x7FFF);
    uint32_t element = static_cast<uint32_t>(fld_size_bytes(size));
    put_be16(f + FD_ELEMENT, static_cast<uint16_t>(element));
    put_be16(f + FD_DICT, static_cast<uint16_t>(dict));
    put_be16(f + FD_DOC_DICT, static_cast<uint16_t>(dict));
    put_be16(f + FD_FLAGS, static_cast<uint16_t>(get_be16(d + DF_FLAGS) & 0x0007));
    const char* column = reinterpret_cast<const char*>(d + DF_COL_NAME);
    // A column name that starts with a blank or a NUL counts as not given.
    if (static_cast<unsigned char>(column[0]) > ' ') {
        // A column equal to the field name shares the name's offset. Otherwise the 16 characters
        // are copied out first, as they need not end in a NUL.
        if (std::strncmp(column, shown, 16) != 0) {
            char col[17];
            std::memcpy(col, column, 16);
            col[16] = 0;
            put_be24(f + FD_COLUMN, op_offset(put_name(col)));
        } else {
            put_be24(f + FD_COLUMN, get_be24(f + FD_NAME));
        }
    }
    merge_type(field);
    uint16_t occurs = get_be16(f + FD_OCCURS);
    // The limit covers the whole array: 100 bytes times 40 is 4000 and passes, times 41 is 4100
    // and fails.
    if (occurs == 0 || element * occurs > 4096) {
        // Through the program's failure report: the compiler shows it, a server answers with it.
        fatal_msg("Storage size too great for field '%s'", shown);
    }
    cache_field(field);
    append_field(field);
    return field;
}

}  // namespace

// Refuses a name that is already known and returns 0. Unlike a declared field, a calculated one
// gets its storage at once.
uint32_t define_calc_field(const char* name, uint16_t size, int letter) {
    if (lookup_field(name)) {
        syntax_error_ctx(4, name);
        return 0;
    }
    uint32_t field = new_field(name);
    unsigned char* f = op_addr(field);
    put_be16(f + FD_OCCURS, 1);
    put_be16(f + FD_SIZEWORD, size);
    put_be16(f + FD_ELEMENT, static_cast<uint16_t>(fld_size_bytes(static_cast<uint16_t>(size & 0x7FFF))));
    f[FD_TYPE] = static_cast<unsigned char>(letter);
    put_be16(f + FD_DICT_ID, 0xFFFF);
    put_be16(f + FD_DICT, DICT_PROGRAM);
    // 0xFFFF stands for no dictionary; load_drill_back tests for it.
    put_be16(f + FD_DOC_DICT, 0xFFFF);
    append_field(field);
    cache_field(field);
    give_storage(field);
    return field;
}

// A field_tail left over from the previous run would link the first new field to an old record and
// leave the header's list empty.
void reset_fields() {
    cache_count = 0;
    cache_insert = 0;
    field_tail = 0;
    global_names.clear();
    picture_sizeword = 0;
    reset_dict_reads();
}

int compile_field_decl(int32_t) { return compile_field(); }

// One statement may declare several fields. define_field hands back the first token that isn't a
// clause, and the gettok at the end of the loop picks it up as the next name.
int compile_field() {
    int32_t t = gettok();
    while (!(t & KWC_STATEMENT) && t != TOK_EOF) {
        if (t != TOK_NAME) {
            syntax_error(39);
            return skip_statement();
        }
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        if (lookup_field(name)) {
            syntax_error(40);
            // With local set the record goes on no list and into no cache, so the second
            // declaration is consumed and the first one stays in force.
            define_field(name, true);  // the declaration is still read
        } else {
            define_field(name, false);
        }
        t = gettok();
    }
    return 0;
}

// Creates the record and reads its clauses up to the first token that isn't one, which is pushed
// back. A local record is returned unlinked; compile_field_list puts it on the block's list.
// Errors are reported but a record is returned all the same, so callers need not test for 0.
uint32_t define_field(const char* given, bool local) {
    char name[LEX_TEXT_SIZE];
    std::snprintf(name, sizeof name, "%s", given);
    if (check_name(name) != 0) syntax_error(39);
    uint32_t field = new_field(name);
    unsigned char* f = op_addr(field);
    put_be16(f + FD_DICT_ID, 0xFFFF);
    put_be16(f + FD_DICT, local ? DICT_LOCAL : DICT_PROGRAM);
    put_be16(f + FD_DOC_DICT, 0xFFFF);
    if (!local) {
        append_field(field);
        cache_field(field);
        unsigned char d[DICT_FIELD_BUF];
        // The program's field hides the dictionary's, since look-ups reach the dictionaries only
        // after the global names.
        if (dict_field_named(name, d) >= 0) {
            set_lookup_name(name);
            syntax_warning(33);
        }
    }
    if (find_mode(name) > 0) compile_warning("Potential conflict between field and mode of same name", name);

    uint16_t flags = 0;
    bool occurs_given = false;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || !(t & (KWC_CLAUSE | KWC_VALUE)) || t == TOK_EOF) break;
        int token = keyword_token(t);
        if (local && !is_field_clause(token)) break;
        f = op_addr(field);
        switch (token) {
            case KW_UPPER_CASE: set_case(flags, FDF_UPPER, FDF_LOWER); break;
            case KW_LOWER_CASE: set_case(flags, FDF_LOWER, FDF_UPPER); break;
            case KW_JUSTIFY: flags |= FDF_JUSTIFY; break;
            case KW_OCCURS: {
                t = gettok();
                // Takes whole numbers from 1 to 32767. The half added below makes the conversion
                // round instead of cutting off a value just under the whole number.
                if (t != TOK_NUMBER || fld_decimals(lex_size) || lex_value < 1 || lex_value > 32767) {
                    syntax_error(78);
                    skip_clause();
                    break;
                }
                put_be16(f + FD_OCCURS, static_cast<uint16_t>(lex_value + 0.5));
                occurs_given = true;
                if (keyword_token(gettok()) != KW_TIMES) lex_flags |= LEX_PUSHBACK;
                break;
            }
            case KW_PIC: {
                // The size may also come from LIKE or TYPE COLOR, so PIC after either of those is
                // refused too.
                if (get_be16(f + FD_SIZEWORD)) {
                    syntax_error(41);
                    skip_clause();
                    break;
                }
                // With no operand to fill, a picture expression ends in error 139, so a declared
                // field can only have a literal picture.
                int r = read_picture(nullptr);
                if (r == 0) {
                    put_be16(op_addr(field) + FD_SIZEWORD, picture_sizeword);
                } else if (r == 1) {
                    syntax_error(42);
                    skip_clause();
                }
                break;
            }
            case KW_TYPE:
                if (f[FD_TYPE]) {
                    syntax_error(41);
                    skip_clause();
                    break;
                }
                read_type(field);
                break;
            case KW_LIKE:
                // LIKE has to come before type, picture and case clauses, since it would overwrite
                // what they set. OCCURS may stand before it.
                if (f[FD_TYPE] || get_be16(f + FD_SIZEWORD) || flags) {
                    syntax_error(41);
                    skip_clause();
                    break;
                }
                like_clause(field, occurs_given);
                // Fetches the flags LIKE copied into the record. The local variable is written
                // back after the loop, so without this step they would be lost.
                flags = get_be16(op_addr(field) + FD_FLAGS);
                break;
            case KW_DATA_BASE_COLUMN_NAME: text_clause(field, FD_COLUMN, true); break;
            case KW_USE_NAME_IN_DATA_BASE:
                if (get_be24(f + FD_COLUMN)) syntax_error(41);
                else put_be24(f + FD_COLUMN, get_be24(f + FD_NAME));
                break;
            case KW_DRILL_BACK: text_clause(field, FD_DRILL_BACK, false); break;
            default:
                syntax_error(5);
                skip_clause();
                break;
        }
    }
    lex_flags |= LEX_PUSHBACK;

    f = op_addr(field);
    put_be16(f + FD_FLAGS, flags);
    // Has to come before the size is read, because a field with only a TYPE gets its default size
    // here.
    finish_field_type(field);
    uint16_t size = get_be16(f + FD_SIZEWORD);
    if ((flags & 0x0007) && is_numeric_size(size)) syntax_error(41);
    if (get_be16(f + FD_OCCURS) == 0) put_be16(f + FD_OCCURS, 1);
    uint32_t element = static_cast<uint32_t>(fld_size_bytes(static_cast<uint16_t>(size & 0x7FFF)));
    // Declared fields may take up to 32767 bytes in all: 1000 bytes times 32 passes, times 33 is
    // error 79. The element size then becomes 0, so no storage is taken for it.
    if (element * get_be16(f + FD_OCCURS) > 32767) {
        syntax_error(79);
        element = 0;
    }
    put_be16(f + FD_ELEMENT, static_cast<uint16_t>(element));
    return field;
}

// Stores the type letter for the keyword after TYPE. Several keywords share a letter: DECIMAL,
// MONEY and COLOR all become N, and DATE-TIME and GMT both become J.
int read_type(uint32_t field) {
    skip_is();
    static const keyword_letter types[] = {
        {KW_ALPHA, 'A'}, {KW_BINARY_LARGE_OBJECT, 'X'}, {KW_BOOLEAN, 'B'},   {KW_DATE, 'D'},
        {KW_FLOAT, 'F'}, {KW_LOCAL_DATE_TIME, 'L'},     {KW_DECIMAL, 'N'},   {KW_MONEY, 'N'},
        {KW_PACKED, 'P'}, {KW_TIME, 'T'},               {KW_ZONED, 'Z'},     {KW_DATE_TIME, 'J'},
        {KW_GMT, 'J'},   {KW_STRING, 'S'},              {KW_COLOR, 'N'},
    };
    int32_t t = gettok();
    int letter = letter_of(keyword_token(t), types);
    // COLOR is the one type that fixes its size here, so finish_field_type treats the field as if
    // it had a picture.
    if (keyword_token(t) == KW_COLOR) put_be16(op_addr(field) + FD_SIZEWORD, 0x20A0);
    if (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || !letter) {
        syntax_error(43);
        return skip_clause();
    }
    if (t & KWC_STATEMENT) consume_keyword();  // STRING is also a statement word
    op_addr(field)[FD_TYPE] = static_cast<unsigned char>(letter);
    return 0;
}

// Settles type and size from whichever was given. With only a picture the letter is N or A; with
// only a type the size comes from the table below; with both, the size is adjusted to the type and
// checked against it.
void finish_field_type(uint32_t field) {
    unsigned char* f = op_addr(field);
    uint16_t size = get_be16(f + FD_SIZEWORD);
    int letter = f[FD_TYPE];
    if (!letter) {
        if (size == 0) compile_error("PICTURE/TYPE missing", lex_text);
        f[FD_TYPE] = is_numeric_size(size) ? 'N' : 'A';
        return;
    }
    if (size) {
        // ZONED, FLOAT and PACKED replace the numeric kind bits of the picture, while the mask
        // 0x87FF keeps the rounding bit and the low eleven bits. With FLOAT, 0x25C4 becomes 0x05C4
        // and then 0x45C4.
        uint16_t kind = letter == 'Z' ? 0x1000 : letter == 'F' ? 0x4000 : letter == 'P' ? 0x0800 : 0;
        if (kind) size = static_cast<uint16_t>((size & 0x87FF) | kind);
        put_be16(f + FD_SIZEWORD, size);
        if (!is_type(static_cast<uint16_t>(size & 0x7FFF), letter)) syntax_error(44);
        return;
    }
    switch (letter) {
        case 'A': case 'S': size = 0x0028; break;
        case 'B': size = 0x1020; break;
        case 'D': size = 0x2080; break;
        case 'J': case 'L': case 'T': size = 0x2100; break;
        case 'X': size = 0x0001; break;
        case 'Z': size = 0x15C4; break;
        case 'F': size = 0x45C4; break;
        case 'P': size = 0x0DC4; break;
        // Covers letter N, whose keywords are DECIMAL and MONEY; COLOR arrives with a size and
        // never gets this far.
        default: size = 0x25C4; break;
    }
    put_be16(f + FD_SIZEWORD, size);
}

// Reads a literal picture into picture_sizeword and picture_text and returns picture_compile's
// result, or compiles an alpha expression into operand and returns 2. Errors return what
// skip_clause returns. operand may be null where only a literal is allowed.
int read_picture(unsigned char* operand) {
    lex_flags = LEX_RAW_REQUEST;
    int32_t t = gettok();
    if (keyword_token(t) == KW_ARE && !(t & 0x7FFF0000)) {
        // The raw request has to be made again, as the word after IS is the one that may be a
        // picture.
        lex_flags = LEX_RAW_REQUEST;
        t = gettok();
    }
    if (t == TOK_RAW) lex_flags = 0;  // the raw token's code equals the raw request: clear it
    bool picture = t == TOK_ALPHA;
    if (t == TOK_RAW) {
        const char* w = lex_text;
        size_t n = std::strspn(w, "x");
        size_t z = std::strspn(w, "z");
        picture = true;
        // A word made only of x or only of z is a picture even if a field has that name. Any other
        // word is tested up to its first bracket: total is an expression when a field total
        // exists, and a word with a parenthesis is one when the part before it is a value keyword.
        if (w[n] != 0 && w[z] != 0) {
            char head[LEX_TEXT_SIZE];
            size_t len = std::strcspn(w, "[(");
            if (len > 511) len = 511;
            std::memcpy(head, w, len);
            head[len] = 0;
            bool paren = w[len] == '(';
            int32_t code = lex_keyword(head);
            if ((paren && (code & KWC_VALUE)) || (!paren && is_field_name(head))) {
                lex_pos -= std::strlen(lex_text);  // read the word again as an expression
                lex_flags = 0;
                picture = false;
                // -1 marks a word already given back by moving lex_pos, so that it isn't pushed
                // back a second time below.
                t = -1;
            }
        }
    }
    if (picture) {
        // Saved before the look-ahead for ROUND replaces lex_text.
        std::strcpy(picture_text, lex_text);
        int r = picture_compile(lex_text);
        if (r < 0) {
            syntax_error(42);
            return skip_clause();
        }
        picture_sizeword = picture_size;
        int32_t next = gettok();
        if (keyword_token(next) == KW_ROUND && !(next & KWC_STATEMENT)) {
            // ROUND is refused on an alpha picture. On a numeric one it sets the top bit of the
            // size word.
            if (!is_numeric_size(picture_sizeword)) {
                syntax_error(42);
                return skip_clause();
            }
            picture_sizeword |= 0x8000;
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
        // A numeric literal picture starts out with kind bit 0x2000, whatever kind picture_compile
        // chose: 0x45C4 becomes 0x25C4. finish_field_type changes the kind later if the TYPE calls
        // for it.
        if (is_numeric_size(picture_sizeword))
            picture_sizeword = static_cast<uint16_t>((picture_sizeword & ~0x5000) | 0x2000);
        return r;
    }
    if (t != -1) lex_flags |= LEX_PUSHBACK;
    // The picture's expression may stand inside another one, whose type state must not pick up the
    // types merged here. The level gives it a chain of its own, and pop_level runs even after a
    // failed parse.
    expr_type_state saved = expr_type;
    push_level();
    int failed = parse_expr() != 0 || end_expr() != 0;
    uint32_t chain = pop_level();
    bool alpha = expr_type.alpha != 0;
    expr_type = saved;
    if (failed || !alpha) {
        syntax_error(51);
        return skip_clause();
    }
    if (!operand) {
        syntax_error(139);
        return skip_clause();
    }
    // The operand gets the chain's offset with NUM_CHAIN_BIT set on it.
    put_be24(operand, chain | NUM_CHAIN_BIT);
    return 2;
}

// Reads a block's field list: kind 1 fills the parameters, kind 2 the returned fields, and kind 0
// only declares locals. Names not yet known are declared as locals on the way. cur_entry must be
// set before the call.
int compile_field_list(int kind) {
    int32_t t = gettok();
    if (keyword_token(t) == KW_DEFINE) {
        consume_keyword();
        t = gettok();
    }
    if (keyword_token(t) == KW_ARE && !(t & 0x7FFF0000)) t = gettok();
    if (t != TOK_NAME) {
        syntax_error(39);
        return skip_statement();
    }
    unsigned char* head = nullptr;
    if (kind == 1) head = cur_entry + PROC_PARAMS;
    if (kind == 2) head = cur_entry + PROC_RETURNS;
    // Nodes built by an earlier DO carry a mark where the field offset will go: 1 for a numeric
    // value, 0 for an alpha one. This pointer moves along them as the fields are read.
    uint32_t built_node = head ? get_be24(head) : 0;  // a list an earlier DO built
    bool prebuilt = built_node != 0;
    uint32_t new_list = 0;  // fields of this clause, for the duplicate check
    unsigned char* list_start = alloc_op(3);  // head of this clause's own nodes when prebuilt
    while (t == TOK_NAME) {
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        uint32_t field = local_lookup(name);
        if (!field) {
            field = define_field(name, true);
            // Put in front, so the local list runs from the newest field to the oldest.
            put_be24(op_addr(field) + FD_NEXT, get_be24(cur_entry + PROC_LOCALS));
            put_be24(cur_entry + PROC_LOCALS, field);
        } else if (kind == 0) {
            syntax_error(40);
            define_field(name, true);  // its clauses are still read
        } else {
            // A known local may be listed, but only once in the same list. For a prebuilt list the
            // check uses this clause's own nodes, as the built ones may still hold marks in place
            // of fields.
            if (node_holds(get_be24(list_start), field) || (!prebuilt && head && node_holds(get_be24(head), field)))
                compile_error("Field name duplicated in list", name);
            // A field already declared can't be described again here; any other token belongs to
            // the list or to what follows it and is pushed back.
            int32_t next = gettok();
            int nt = keyword_token(next);
            if (nt == KW_PIC || nt == KW_TYPE || nt == KW_LIKE) {
                syntax_error(40);
                skip_clause();
            } else {
                lex_flags |= LEX_PUSHBACK;
            }
        }
        if (kind != 0) {
            if (prebuilt && built_node) {
                unsigned char* node = op_addr(built_node);
                bool numeric = is_numeric_size(get_be16(op_addr(field) + FD_SIZEWORD));
                uint32_t marked = get_be24(node + PARAM_FIELD);
                // Checks the declared field against what the DO passed: first numeric against
                // alpha, then the number of occurrences. Only the first mismatch is reported.
                if ((marked == 1 && !numeric) || (marked == 0 && numeric)) syntax_error(57);
                else if (get_be24(node + PARAM_OCCURS) != static_cast<uint32_t>(get_be16(op_addr(field) + FD_OCCURS))) syntax_error(140);
                // From here on the node is an ordinary one: the real field replaces the mark and
                // the expected count is cleared.
                put_be24(node + PARAM_FIELD, field);
                put_be24(node + PARAM_OCCURS, 0);
                append_node(list_start, field);
                built_node = get_be24(node + PARAM_NEXT);
            } else if (prebuilt && kind == 1) {
                // More parameters than the DO passed.
                syntax_error(110);
            } else {
                append_node(prebuilt ? list_start : head, field);
                if (prebuilt) {  // RETURNING: further fields are appended to the built list
                    uint32_t n = get_be24(head);
                    while (get_be24(op_addr(n) + PARAM_NEXT)) n = get_be24(op_addr(n) + PARAM_NEXT);
                    unsigned char* node = alloc_op(PARAM_SIZE);
                    put_be24(node + PARAM_FIELD, field);
                    put_be24(op_addr(n) + PARAM_NEXT, op_offset(node));
                }
            }
        }
        (void)new_list;
        t = gettok();
    }
    lex_flags |= LEX_PUSHBACK;
    // Built nodes left over mean that the block lists fewer fields than the DO used.
    if (prebuilt && built_node) syntax_error(110);
    return 0;
}

// Reports locals without storage, which means that nothing referred to them, so it makes sense
// only after the block's body has been compiled. Parameters and returned fields get storage even
// so, because the calls pass values through them.
void check_local_fields() {
    if (!cur_entry) return;
    for (uint32_t f = get_be24(cur_entry + PROC_LOCALS); f; f = get_be24(op_addr(f) + FD_NEXT)) {
        if (get_be24(op_addr(f) + FD_STORAGE)) continue;
        set_lookup_name(name_of(f));
        syntax_info(109);
        if (node_holds(get_be24(cur_entry + PROC_PARAMS), f) || node_holds(get_be24(cur_entry + PROC_RETURNS), f))
            give_storage(f);
    }
}

namespace {
// Locals come first and hide global fields of the same name while a block is being compiled. A
// field found through the global map enters the cache, so the next look-up is short.
uint32_t lookup_field_named(const char* name) {
    if (block_kind) {
        if (uint32_t f = local_lookup(name)) return f;
    }
    int i = cache_find(name);
    if (i >= 0) {
        ++field_cache[i].uses;
        return field_cache[i].field;
    }
    // A cache that isn't full has never dropped an entry, and each global field is cached when it
    // is created. A miss therefore means that no such global field exists.
    if (cache_count < CACHE_SIZE) return 0;
    int insert = cache_insert;
    if (uint32_t f = global_lookup(name)) {
        cache_insert = insert;
        cache_field(f);
        return f;
    }
    return 0;
}
}  // namespace

// The second try is made only while dict_name_form is set, and only when the dictionary's form
// differs from the name given.
uint32_t lookup_field(const char* name) {
    if (uint32_t f = lookup_field_named(name)) return f;
    if (!dict_name_form) return 0;
    // An SQL statement's name of a dictionary field, in the form the dictionary gives it.
    std::string own = dict_field_form(name);
    return own.empty() || own == name ? 0 : lookup_field_named(own.c_str());
}

// Only tests the name and creates no record, unlike find_field. A prefix of 1 to 29 characters is
// dropped first, so ord.total asks about total.
bool is_field_name(const char* name) {
    const char* dot = std::strchr(name, '.');
    if (dot && dot - name >= 1 && dot - name <= 29) name = dot + 1;
    if (lookup_field(name)) return true;
    unsigned char d[DICT_FIELD_BUF];
    return dict_field_named(name, d) >= 0;
}

// Resolves a name, with an optional object prefix, to a field that is ready for use, declaring it
// from a dictionary when needed. Returns 0 only when no source has the name, and the error has
// been reported by then. *object becomes nonzero only when the prefix names an object that
// contains the field.
uint32_t find_field(const char* full, uint32_t* object) {
    if (object) *object = 0;
    const char* name = full;
    uint32_t prefix = 0;  // the object a prefix names
    const char* dot = std::strchr(full, '.');
    if (dot && dot - full >= 1 && dot - full <= 29) {
        name = dot + 1;
        // Callers that pass no object can't take a prefix. The error is reported, but the field
        // after the dot is still looked up, which avoids a second error.
        if (!object) {
            syntax_error(120);
        } else {
            std::string object_name(full, static_cast<size_t>(dot - full));
            prefix = find_object(object_name.c_str());
            if (prefix && !(get_be16(op_addr(prefix) + OBJ_FLAGS) & OBJF_NO_JOINS)) {
                syntax_error(123);
                prefix = 0;
            }
        }
    }
    uint32_t field = lookup_field(name);
    if (!field) {
        field = declare_dict_field(name);
        if (!field) return 0;
    }
    // Each reference comes through here, and the first one allocates. Locals that never do are
    // what check_local_fields reports.
    give_storage(field);
    if (prefix) {
        if (field_in_obj(prefix, field)) *object = prefix;
        else syntax_error(81);
    }
    merge_type(field);
    return field;
}

// Copies the token's text into the caller's buffer first, so the name is still there for messages
// after more tokens are read.
uint32_t find_token_field(char (&name)[LEX_TEXT_SIZE]) {
    std::memcpy(name, lex_text, sizeof name);
    return find_field(name, nullptr);
}

void merge_type(uint32_t field) {
    const unsigned char* f = op_addr(field);
    // The rounding bit is taken off so that it plays no part in the merged type.
    merge_type(static_cast<uint16_t>(get_be16(f + FD_SIZEWORD) & ~FD_ROUNDED), f[FD_TYPE]);
}

// Fetches the dictionary's drill-back text for a field that has a documentation dictionary and no
// text of its own, and changes it to refer to the field's own name.
void load_drill_back(uint32_t field) {
    unsigned char* f = op_addr(field);
    uint16_t dict = static_cast<uint16_t>(get_be16(f + FD_DOC_DICT));
    if (dict == 0xFFFF || get_be24(f + FD_DRILL_BACK)) return;
    uint16_t id = static_cast<uint16_t>(get_be16(f + FD_DICT_ID));
    char text[81];
    if (dict_doc_text(dict, 5, id, text) < 0 || !text[0]) return;
    std::string own = name_of(field);
    unsigned char d[DICT_FIELD_BUF] = {};
    put_be16(d + DF_ID, id);
    std::string dict_name;
    if (dict_field_read(dict, d, 2) >= 0) {
        char n[31];
        std::memcpy(n, d + DF_NAME, 30);
        // The dictionary name fills up to 30 characters without a sure end, so the NUL is added
        // here.
        n[30] = 0;
        dict_name = n;
    }
    std::string out;
    if (dict_name.empty() || dict_name == own) {
        out = text;
    } else {
        // Every %word% that names the dictionary field names the field itself instead.
        const char* p = text;
        while (*p) {
            // For a field cust2 declared LIKE cust-no, %cust-no% becomes %cust2%, and other words
            // between percent signs stay as they are. Reading goes on after the closing sign, so
            // that it can't open the next word. A percent sign without a partner is copied as it
            // stands.
            const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
            if (close) {
                std::string word(p + 1, static_cast<size_t>(close - p - 1));
                out += '%';
                out += word == dict_name ? own : word;
                out += '%';
                p = close + 1;
            } else {
                out += *p++;
            }
        }
    }
    put_be24(op_addr(field) + FD_DRILL_BACK, op_offset(put_text(out.c_str())));
}
