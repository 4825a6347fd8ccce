/*
 * Answers ODBC catalogue requests, such as those for tables, columns, keys and types, from the
 * dictionaries. catalog_setup splits and checks the arguments and positions the shared state cs;
 * each catalog_fetch then builds one row in the caller's buffer and moves cs on, until it returns
 * -1. There is one cs, so a new set-up ends the result before it, and a fetch works only for a
 * statement of the kind last set up. A request that matches nothing is not an error: its first
 * fetch returns -1. Column layouts are filled in by catalogue_columns, which catalog_setup calls
 * before rows are built.
 */
#include "services/tvxdatasrv/catalogue.h"

#include <cctype>
#include <cstring>

#include "files/db_perm.h"
#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/value.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/odbc_msg.h"
#include "services/tvxdatasrv/server.h"

namespace {

constexpr uint16_t N2 = 0x2080;  // 4 digits in 2 bytes
constexpr uint16_t N4 = 0x2100;  // 8 digits in 4 bytes
constexpr int NAME_LEN = 30;

// Catalogue flags.
constexpr unsigned CF_END = 1, CF_TYPES_ONLY = 2, CF_NEXT_TABLE = 4, CF_UNIQUE_ONLY = 8;

// Dictionary key flags.
constexpr int DKF_DUPLICATES = 1, DKF_DB_ONLY = 2;

// In these tables the order of the columns is their order in the row, and the position enums below
// must follow it. The last two members, length and offset, stay 0 until fix_layouts fills them in.
std::vector<catalogue_column> tables_cols = {
    {"TABLE_QUALIFIER", 'A', 1, 0, 0}, {"TABLE_OWNER", 'A', 1, 0, 0}, {"TABLE_NAME", 'A', 30, 0, 0},
    {"TABLE_TYPE", 'A', 6, 0, 0},      {"REMARKS", 'A', 40, 0, 0}};
std::vector<catalogue_column> columns_cols = {
    {"TABLE_QUALIFIER", 'A', 1, 0, 0}, {"TABLE_OWNER", 'A', 1, 0, 0}, {"TABLE_NAME", 'A', 30, 0, 0},
    {"COLUMN_NAME", 'A', 38, 0, 0},    {"DATA_TYPE", 'N', N2, 0, 0},  {"TYPE_NAME", 'A', 20, 0, 0},
    {"PRECISION", 'N', N4, 0, 0},      {"LENGTH", 'N', N4, 0, 0},     {"SCALE", 'N', N2, 0, 0},
    {"RADIX", 'N', N2, 0, 0},          {"NULLABLE", 'N', N2, 0, 0},   {"REMARKS", 'A', 40, 0, 0}};
std::vector<catalogue_column> special_cols = {
    {"SCOPE", 'N', N2, 0, 0},     {"COLUMN_NAME", 'A', 30, 0, 0}, {"DATA_TYPE", 'N', N2, 0, 0},
    {"TYPE_NAME", 'A', 20, 0, 0}, {"PRECISION", 'N', N4, 0, 0},   {"LENGTH", 'N', N4, 0, 0},
    {"SCALE", 'N', N2, 0, 0},     {"PSEUDO_COLUMN", 'N', N2, 0, 0}};
std::vector<catalogue_column> statistics_cols = {
    {"TABLE_QUALIFIER", 'A', 1, 0, 0}, {"TABLE_OWNER", 'A', 1, 0, 0},     {"TABLE_NAME", 'A', 30, 0, 0},
    {"NON_UNIQUE", 'N', N2, 0, 0},     {"INDEX_QUALIFIER", 'A', 1, 0, 0}, {"INDEX_NAME", 'A', 10, 0, 0},
    {"TYPE", 'N', N2, 0, 0},           {"SEQ_IN_INDEX", 'N', N2, 0, 0},   {"COLUMN_NAME", 'A', 30, 0, 0},
    {"COLLATION", 'A', 1, 0, 0},       {"CARDINALITY", 'N', N4, 0, 0},    {"PAGES", 'N', N4, 0, 0},
    {"FILTER_CONDITION", 'A', 1, 0, 0}};
std::vector<catalogue_column> primary_cols = {
    {"TABLE_QUALIFIER", 'A', 1, 0, 0}, {"TABLE_OWNER", 'A', 1, 0, 0}, {"TABLE_NAME", 'A', 30, 0, 0},
    {"COLUMN_NAME", 'A', 38, 0, 0},    {"KEY_SEQ", 'N', N2, 0, 0},    {"PK_NAME", 'A', 1, 0, 0}};
std::vector<catalogue_column> foreign_cols = {
    {"PKTABLE_QUALIFIER", 'A', 1, 0, 0}, {"PKTABLE_OWNER", 'A', 1, 0, 0}, {"PKTABLE_NAME", 'A', 30, 0, 0},
    {"PKCOLUMN_NAME", 'A', 38, 0, 0},    {"FKTABLE_QUALIFIER", 'A', 1, 0, 0}, {"FKTABLE_OWNER", 'A', 1, 0, 0},
    {"FKTABLE_NAME", 'A', 30, 0, 0},     {"FKCOLUMN_NAME", 'A', 38, 0, 0},    {"KEY_SEQ", 'N', N2, 0, 0},
    {"UPDATE_RULE", 'N', N2, 0, 0},      {"DELETE_RULE", 'N', N2, 0, 0},      {"FK_NAME", 'A', 1, 0, 0},
    {"PK_NAME", 'A', 1, 0, 0}};
std::vector<catalogue_column> type_info_cols = {
    {"TYPE_NAME", 'A', 20, 0, 0},          {"DATA_TYPE", 'N', N2, 0, 0},      {"PRECISION", 'N', N4, 0, 0},
    {"LITERAL_PREFIX", 'A', 1, 0, 0},      {"LITERAL_SUFFIX", 'A', 1, 0, 0},  {"CREATE_PARAMS", 'A', 1, 0, 0},
    {"NULLABLE", 'N', N2, 0, 0},           {"CASE_SENSITIVE", 'N', N2, 0, 0}, {"SEARCHABLE", 'N', N2, 0, 0},
    {"UNSIGNED_ATTRIBUTE", 'N', N2, 0, 0}, {"MONEY", 'N', N2, 0, 0},          {"AUTO_INCREMENT", 'N', N2, 0, 0},
    {"LOCAL_TYPE_NAME", 'A', 20, 0, 0},    {"MINIMUM_SCALE", 'N', N2, 0, 0},  {"MAXIMUM_SCALE", 'N', N2, 0, 0}};

// Gives every column table its byte lengths and offsets (once).
void fix_layouts() {
    static bool fixed = false;
    if (fixed) return;
    for (auto* t : {&tables_cols, &columns_cols, &special_cols, &statistics_cols, &primary_cols, &foreign_cols,
                    &type_info_cols}) {
        // Columns lie one after the other without gaps: SCOPE takes 2 bytes, so COLUMN_NAME in the
        // same table starts at offset 2.
        int offset = 0;
        for (auto& c : *t) {
            c.length = fld_size_bytes(c.size_word);
            c.offset = offset;
            offset += c.length;
        }
    }
    fixed = true;
}

// Right only after fix_layouts has run; before it the sum is 0.
int row_length(const std::vector<catalogue_column>& t) { return t.back().offset + t.back().length; }

// Column positions (from 0) in their tables.
enum { T_NAME = 2, T_TYPE = 3, T_REMARKS = 4 };
// Positions 0 and 1 are the qualifier and the owner, which fetch_columns does not fill; they stay
// zero bytes in the row.
enum { C_TABLE = 2, C_COLUMN = 3, C_DATA_TYPE, C_TYPE_NAME, C_PRECISION, C_LENGTH, C_SCALE, C_RADIX, C_NULLABLE,
       C_REMARKS };
enum { S_SCOPE, S_COLUMN, S_DATA_TYPE, S_TYPE_NAME, S_PRECISION, S_LENGTH, S_SCALE, S_PSEUDO };
enum { X_TABLE = 2, X_NON_UNIQUE, X_INDEX_QUALIFIER, X_INDEX_NAME, X_TYPE, X_SEQ, X_COLUMN, X_COLLATION,
       X_CARDINALITY, X_PAGES };
enum { P_TABLE = 2, P_COLUMN, P_KEY_SEQ };
// The numbering jumps to 6 because positions 4 and 5 are the foreign table's qualifier and owner.
enum { F_PK_TABLE = 2, F_PK_COLUMN, F_FK_TABLE = 6, F_FK_COLUMN, F_KEY_SEQ, F_UPDATE, F_DELETE };
enum { Y_NAME, Y_DATA_TYPE, Y_PRECISION, Y_PREFIX, Y_SUFFIX, Y_CREATE, Y_NULLABLE, Y_CASE, Y_SEARCHABLE,
       Y_UNSIGNED, Y_MONEY, Y_AUTO, Y_LOCAL_NAME, Y_MIN_SCALE, Y_MAX_SCALE };

// Builds a row into the message buffer, column by column.
struct row_builder {
    const std::vector<catalogue_column>& cols;
    unsigned char* row;
    // The row must have room for row_length bytes. It is zeroed first, so columns that a fetch
    // leaves out hold zero bytes.
    row_builder(const std::vector<catalogue_column>& c, unsigned char* r) : cols(c), row(r) {
        std::memset(row, 0, size_t(row_length(cols)));
    }
    void text(int col, const char* s, size_t n) {
        const catalogue_column& c = cols[size_t(col)];
        unsigned char* at = row + c.offset;
        std::memset(at, 0, size_t(c.length));
        // The copy ends at n characters, at a zero byte or at the column's length, whichever comes
        // first. A text that fills its column has no terminator.
        size_t len = 0;
        while (len < n && s[len]) ++len;
        if (len > size_t(c.length)) len = size_t(c.length);
        std::memcpy(at, s, len);
    }
    void text(int col, const std::string& s) { text(col, s.data(), s.size()); }
    void number(int col, long v) {
        const catalogue_column& c = cols[size_t(col)];
        // Numbers are written big-endian; in a 2-byte column only the low 16 bits of v remain.
        if (c.length == 2) put_be16(row + c.offset, uint16_t(v));
        else put_be32(row + c.offset, uint32_t(v));
    }
    int length() const { return row_length(cols); }
};

// A dictionary name (30 bytes, NUL or blank padded) as a string without its padding.
std::string name_of(const unsigned char* p) {
    size_t n = 0;
    while (n < NAME_LEN && p[n]) ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A name as the 30 NUL-padded bytes that names are compared on.
void name_bytes(const std::string& name, unsigned char* out) {
    // The fixed length lets memcmp order names: zero padding puts CUST before CUST-NO. Longer
    // names are cut to 30 bytes.
    std::memset(out, 0, NAME_LEN);
    std::memcpy(out, name.data(), name.size() < size_t(NAME_LEN) ? name.size() : size_t(NAME_LEN));
}

// The request's arguments: fields separated by ','.
std::vector<std::string> argument_fields(const char* payload, int length) {
    // An empty request gives one empty field; the request ,,CUST,% gives two empty ones, then CUST
    // and %.
    std::vector<std::string> out;
    std::string all = payload && length > 0 ? std::string(payload, size_t(length)) : std::string();
    size_t at = 0;
    for (;;) {
        size_t comma = all.find(',', at);
        out.push_back(all.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// A field that was not sent reads as empty, so the set-ups need not check how many there are.
std::string field_arg(const std::vector<std::string>& f, size_t i, size_t room) {
    return i < f.size() ? f[i].substr(0, room) : std::string();
}
// A table or column name argument, in dictionary form.
std::string name_arg(const std::vector<std::string>& f, size_t i) {
    // The 31st byte stays zero, so a name of the full 30 characters is still terminated while
    // odbc_name_in edits it in place.
    char buf[NAME_LEN + 1] = {};
    std::string s = field_arg(f, i, NAME_LEN);
    std::memcpy(buf, s.data(), s.size());
    odbc_name_in(buf);
    return std::string(buf, strnlen(buf, NAME_LEN));
}

bool empty_or_any(const std::string& s) { return s.empty() || s == "%"; }

// A result of 0 means allowed. The check relies on catalog_setup having named the user with
// set_db_perm_user.
bool permitted(const std::string& object) { return check_db_perm(nullptr, nullptr, object.c_str()) == 0; }

// One stream of the object-name scan per open dictionary, merged by name.
struct object_stream {
    unsigned char rec[DICT_OBJECT_LEN];
    bool have = false;
};

struct catalogue_state {
    int op = 0;
    unsigned flags = CF_END;
    unsigned char upper[NAME_LEN];  // the scan's upper bound
    object_stream streams[DICT_MAX];
    // The current object and where it came from.
    unsigned char object[DICT_OBJECT_LEN];
    int object_dict = -1;
    std::string table, foreign_table;  // the requested names (dictionary form)
    std::string column_pattern;
    unsigned char record[DICT_RECORD_LEN];
    unsigned char field[DICT_FIELD_BUF];
    unsigned char key[DICT_KEY_LEN];
    int foreign_dict = -1;
    unsigned char foreign_object[DICT_OBJECT_LEN];
    int position = 0;  // within a key, an array field or the type list
    // Occurrences of the current field; 0 means that the next record has to be read.
    int occurs = 0;
    char type_letter = 0;
    bool all_types = false;
} cs;

// Whether a name lies above the scan's upper bound.
bool above_upper(const unsigned char* name) {
    unsigned char n[NAME_LEN];
    name_bytes(name_of(name), n);
    return std::memcmp(n, cs.upper, NAME_LEN) > 0;
}

// The next object of dictionary d's stream: hidden names ("~") are passed over.
void stream_advance(int d) {
    // have is cleared first and set only for an object within the bound, so a failed read or a
    // name above the bound ends the stream.
    object_stream& st = cs.streams[d];
    st.have = false;
    bool repositioned = false;
    for (;;) {
        if (dict_object_next(d, st.rec, 1) < 0) return;
        if (st.rec[DO_NAME] == '~') {
            // A name that still sorts at or after the highest hidden name is read past, never
            // positioned on again.
            if (repositioned) continue;
            repositioned = true;
            // A '~' followed by 0xFF bytes lies at the end of the hidden names, so one new start
            // passes over the block of them instead of reading them one by one.
            std::memset(st.rec, 0, sizeof st.rec);
            st.rec[DO_NAME] = '~';
            std::memset(st.rec + DO_NAME + 1, 0xFF, NAME_LEN - 1);
            dict_object_start(d, st.rec, 1);
            continue;
        }
        // The scan runs in name order, so nothing after this name can match.
        if (above_upper(st.rec + DO_NAME)) return;
        st.have = true;
        return;
    }
}

// Starts the object-name scan of a name pattern (dictionary form).
void scan_start(const std::string& pattern) {
    // CU% gives the prefix CU and an upper bound of CU followed by 0xFF bytes, which takes in the
    // names that begin with CU. CUST without % is its own upper bound, so only that name matches.
    // An empty pattern sets no limit. The prefix is at most 30 bytes because name_arg cuts it.
    size_t pct = pattern.find('%');
    std::string prefix = pattern.substr(0, pct);
    name_bytes(prefix, cs.upper);
    if (pct != std::string::npos || pattern.empty())
        for (size_t i = prefix.size(); i < size_t(NAME_LEN); ++i) cs.upper[i] = 0xFF;
    for (int d = 0; d < DICT_MAX; ++d) {
        cs.streams[d].have = false;
        if (d >= dict_count()) continue;
        std::memset(cs.streams[d].rec, 0, DICT_OBJECT_LEN);
        std::memcpy(cs.streams[d].rec + DO_NAME, prefix.data(), prefix.size());
        if (dict_object_start(d, cs.streams[d].rec, 1) < 0) continue;
        stream_advance(d);
    }
}

// The next object of the merged scan that the permissions allow, into cs.object: false at the end.
bool scan_next() {
    for (;;) {
        // Picks the lowest name among the waiting objects. When dictionaries 0 and 1 both hold
        // CUST, the stream of 0 is moved past it and the object of 1 is returned, so the name
        // comes out once.
        int best = -1;
        unsigned char best_name[NAME_LEN], n[NAME_LEN];
        for (int d = 0; d < DICT_MAX && d < dict_count(); ++d) {
            if (!cs.streams[d].have) continue;
            name_bytes(name_of(cs.streams[d].rec + DO_NAME), n);
            int c = best < 0 ? -1 : std::memcmp(n, best_name, NAME_LEN);
            if (best >= 0 && c == 0) {
                stream_advance(best);  // equal names: the later dictionary's object is taken
                c = -1;
            }
            if (c < 0) {
                best = d;
                std::memcpy(best_name, n, NAME_LEN);
            }
        }
        if (best < 0) return false;
        // The object is copied before its stream advances, because the advance overwrites rec.
        std::memcpy(cs.object, cs.streams[best].rec, DICT_OBJECT_LEN);
        cs.object_dict = best;
        stream_advance(best);
        if (permitted(name_of(cs.object + DO_NAME))) return true;
    }
}

// Reads a table by its exact name into rec: its dictionary, or -1 when it does not exist, is
// denied or (when indexed is set) is not an indexed file.
int read_table(const std::string& name, unsigned char* rec, bool indexed) {
    // Only the name is filled in, and it must be at most 30 bytes, as name_arg gives it. The
    // returned dictionary is the one that later reads of this object have to use.
    std::memset(rec, 0, DICT_OBJECT_LEN);
    std::memcpy(rec + DO_NAME, name.data(), name.size());
    int d = dict_object_read(-1, rec, 1);
    if (d < 0) return -1;
    if (indexed && rec[DO_TYPE] != 'I') return -1;
    if (!permitted(name_of(rec + DO_NAME))) return -1;
    return d;
}

// Reads key `number` of the current object into cs.key: false when it cannot be read.
bool read_key(int number) {
    std::memset(cs.key, 0, sizeof cs.key);
    std::memcpy(cs.key + DK_OBJ_ID, cs.object + DO_ID, 2);
    put_be16(cs.key + DK_INDEX_NO, uint16_t(number));
    return dict_key_read(cs.object_dict, cs.key, 1) >= 0;
}

// The next key of the current object in key order: false at the end of its keys.
bool next_key() {
    // Starts at number + 1 and reads on, so a gap in the numbering does not end the keys. After
    // the last key the read may reach another object's key, which the id comparison rejects;
    // cs.key no longer holds the old key then.
    uint16_t obj = get_be16(cs.object + DO_ID);
    int number = get_be16(cs.key + DK_INDEX_NO);
    std::memset(cs.key, 0, sizeof cs.key);
    put_be16(cs.key + DK_OBJ_ID, obj);
    put_be16(cs.key + DK_INDEX_NO, uint16_t(number + 1));
    if (dict_key_start(cs.object_dict, cs.key, 1) < 0) return false;
    if (dict_key_next(cs.object_dict, cs.key, 1) < 0) return false;
    return get_be16(cs.key + DK_OBJ_ID) == obj;
}

// Reads the field of part `i` of cs.key into cs.field: false when it cannot be read.
bool read_part_field(int i) {
    std::memset(cs.field, 0, sizeof cs.field);
    // Field ids lie 2 bytes apart, so part 2 is at DK_FLD_ID + 4. Nothing but the id is set, since
    // the read goes by it.
    std::memcpy(cs.field + DF_ID, cs.key + DK_FLD_ID + 2 * i, 2);
    return dict_field_read(cs.object_dict, cs.field, 2) >= 0;
}

int key_parts() {
    int n = get_be16(cs.key + DK_NUM_FIELDS);
    // The limit keeps a larger count from leading read_part_field beyond the eighth part.
    return n > 8 ? 8 : n;
}

// The column positions are parameters because these four stand at 4 to 7 in columns_cols and at 2
// to 5 in special_cols.
void type_columns(row_builder& r, int data_type, int name, int precision, int length, const unsigned char* f) {
    odbc_sql_type t = odbc_type_of_field(get_be16(f + DF_DESC), char(f[DF_TYPE]));
    r.number(data_type, t.code);
    r.text(name, t.name, std::strlen(t.name));
    r.number(precision, t.precision);
    r.number(length, t.length);
}

std::string field_name_out(const unsigned char* f) { return odbc_name_out(name_of(f + DF_NAME)); }

// Set-ups.

void setup_tables(const std::vector<std::string>& f) {
    std::string q = field_arg(f, 0, 260), o = field_arg(f, 1, NAME_LEN), n = field_arg(f, 2, NAME_LEN),
                t = field_arg(f, 3, 260);
    // In ODBC a lone % asks for a list of qualifiers, owners or table types. The first two return
    // with CF_END still set and give no rows; the third gives the single row TABLE. These tests
    // must come before the general one, which accepts % too.
    if (q == "%" && o.empty() && n.empty() && t.empty()) return;
    if (o == "%" && q.empty() && n.empty() && t.empty()) return;
    if (t == "%" && q.empty() && n.empty() && o.empty()) {
        cs.flags = CF_TYPES_ONLY;
        return;
    }
    if (!empty_or_any(q) || !empty_or_any(o)) return;
    if (!empty_or_any(t)) {
        // The type is compared in capitals, so table is accepted while VIEW gives an empty result.
        std::string up = t;
        for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (up.find("TABLE") == std::string::npos) return;
    }
    cs.flags = 0;
    scan_start(name_arg(f, 2));
}

void setup_columns(const std::vector<std::string>& f) {
    if (!empty_or_any(field_arg(f, 0, 260)) || !empty_or_any(field_arg(f, 1, NAME_LEN))) return;
    cs.column_pattern = name_arg(f, 3);
    if (cs.column_pattern == "%") cs.column_pattern.clear();
    // The flag makes the first fetch take a table from the scan, as no column has been read yet.
    cs.flags = CF_NEXT_TABLE;
    scan_start(name_arg(f, 2));
}

void setup_special_columns(const std::vector<std::string>& f) {
    if (!field_arg(f, 0, 260).empty() || !field_arg(f, 1, NAME_LEN).empty()) return;
    if (field_arg(f, 3, 260).substr(0, 1) != "R") return;
    cs.table = name_arg(f, 2);
    if ((cs.object_dict = read_table(cs.table, cs.object, true)) < 0) return;
    if (!read_key(1)) return;
    for (;;) {
        // Looks for the first key without duplicates, whose parts identify a single row. If key 1
        // allows duplicates and key 2 does not, cs.key ends on key 2; a key flagged DKF_DB_ONLY
        // ends the search with an empty result.
        int flags = get_be16(cs.key + DK_FLAGS);
        if (flags & DKF_DB_ONLY) return;
        if (!(flags & DKF_DUPLICATES)) break;
        if (!next_key()) return;
    }
    cs.position = 0;
    cs.flags = 0;
}

void setup_statistics(const std::vector<std::string>& f) {
    // Kept aside until the end, so that CF_END goes only after the table and its key 1 have been
    // read.
    unsigned unique = field_arg(f, 3, 260).substr(0, 1) == "U" ? CF_UNIQUE_ONLY : 0;
    if (!field_arg(f, 0, 260).empty() || !field_arg(f, 1, NAME_LEN).empty()) return;
    cs.table = name_arg(f, 2);
    if ((cs.object_dict = read_table(cs.table, cs.object, true)) < 0) return;
    if (!read_key(1)) return;
    cs.position = 0;
    cs.flags = unique;
}

void setup_primary_keys(const std::vector<std::string>& f) {
    if (!empty_or_any(field_arg(f, 0, 260)) || !empty_or_any(field_arg(f, 1, NAME_LEN))) return;
    cs.table = name_arg(f, 2);
    if ((cs.object_dict = read_table(cs.table, cs.object, true)) < 0) return;
    // Key 1 is taken as the primary key, whatever its flags are.
    if (!read_key(1)) return;
    cs.position = 0;
    cs.flags = 0;
}

void setup_foreign_keys(const std::vector<std::string>& f) {
    // Fields 0 and 3 are the qualifiers, 1 and 4 the owners; i % 3 == 0 picks the longer limit for
    // the qualifiers.
    for (size_t i : {0, 1, 3, 4})
        if (!field_arg(f, i, i % 3 == 0 ? 260 : NAME_LEN).empty()) return;
    cs.table = name_arg(f, 2);
    cs.foreign_table = name_arg(f, 5);
    if (cs.table.empty() || cs.foreign_table.empty()) return;
    if ((cs.object_dict = read_table(cs.table, cs.object, true)) < 0) return;
    if (!read_key(1)) return;
    // The foreign table need not be an indexed file, because its keys are not read, only its list
    // of fields.
    if ((cs.foreign_dict = read_table(cs.foreign_table, cs.foreign_object, false)) < 0) return;
    cs.position = 0;
    cs.flags = 0;
}

struct type_entry {
    const char* name;
    int code, precision;
    const char* selectors;  // the request bytes that select it
};
// Codes and precisions match those of odbc_type_of_field, except that CHAR shows 255 here instead
// of a field's size; change both together. Each selector byte stands in one entry only.
const type_entry type_list[] = {{"CHAR", 1, 255, "AS"},  {"DOUBLE", 8, 15, "N"}, {"INTEGER", 4, 8, "\x01"},
                                {"SMALLINT", 5, 4, "\x02"}, {"DATE", 9, 10, "D"}, {"TIME", 10, 8, "T"},
                                {"TIMESTAMP", 11, 19, "J"}};
constexpr int TYPE_COUNT = int(sizeof type_list / sizeof type_list[0]);

void setup_type_info(const char* payload, int length) {
    cs.type_letter = length > 0 ? payload[0] : 0;
    // No payload, or a zero first byte, asks for the whole list.
    cs.all_types = cs.type_letter == 0;
    cs.position = 0;
    cs.flags = 0;
}

// Fetches.

int fetch_tables(unsigned char* row) {
    row_builder r(tables_cols, row);
    if (cs.flags & CF_TYPES_ONLY) {
        // Set while the single row is being returned, so the next fetch ends the result.
        cs.flags = CF_END;
        r.text(T_TYPE, "TABLE", 5);
        return r.length();
    }
    if (!scan_next()) return -1;
    r.text(T_NAME, odbc_name_out(name_of(cs.object + DO_NAME)));
    r.text(T_TYPE, "TABLE", 5);
    r.text(T_REMARKS, reinterpret_cast<const char*>(cs.object + DO_DOC), 40);
    return r.length();
}

// Each turn takes the next table if one is due, then returns one more occurrence of the current
// field or reads the table's next field. A field with 3 occurrences sets occurs to 3 and gives
// three rows, positions 1 to 3, before the next record is read.
int fetch_columns(unsigned char* row) {
    for (;;) {
        if (cs.flags & CF_NEXT_TABLE) {
            if (!scan_next()) return -1;
            cs.flags &= ~CF_NEXT_TABLE;
            std::memset(cs.record, 0, sizeof cs.record);
            std::memcpy(cs.record + DR_OBJ_ID, cs.object + DO_ID, 2);
            dict_record_start(cs.object_dict, cs.record, 1);
            cs.position = cs.occurs = 0;
        }
        if (cs.position < cs.occurs) {
            ++cs.position;
            row_builder r(columns_cols, row);
            r.text(C_TABLE, odbc_name_out(name_of(cs.object + DO_NAME)));
            std::string name = field_name_out(cs.field);
            if (cs.occurs > 1) name += occurrence_suffix(cs.position, cs.occurs);
            r.text(C_COLUMN, name);
            type_columns(r, C_DATA_TYPE, C_TYPE_NAME, C_PRECISION, C_LENGTH, cs.field);
            r.number(C_SCALE, 0);
            odbc_sql_type t = odbc_type_of_field(get_be16(cs.field + DF_DESC), char(cs.field[DF_TYPE]));
            r.number(C_RADIX, t.code == 8 ? 10 : 0);
            r.number(C_NULLABLE, 0);
            r.text(C_REMARKS, reinterpret_cast<const char*>(cs.field + DF_DOC), 40);
            return r.length();
        }
        // Back to 0, so that a field that is unreadable or not asked for gives no row and the loop
        // reads on.
        cs.occurs = cs.position = 0;
        // A record of another object, or none at all, means that the table has no more fields.
        if (dict_record_next(cs.object_dict, cs.record, 1) < 0 ||
            std::memcmp(cs.record + DR_OBJ_ID, cs.object + DO_ID, 2) != 0) {
            cs.flags |= CF_NEXT_TABLE;
            continue;
        }
        std::memset(cs.field, 0, sizeof cs.field);
        std::memcpy(cs.field + DF_ID, cs.record + DR_FLD_ID, 2);
        if (dict_field_read(cs.object_dict, cs.field, 2) < 0) continue;
        std::string fname = name_of(cs.field + DF_NAME);
        if (!cs.column_pattern.empty() && fname.compare(0, cs.column_pattern.size(), cs.column_pattern) != 0) continue;
        int occurs = get_be16(cs.field + DF_OCCURS);
        // A count of 0 or 1 is a plain field: it gives one row, and its name gets no suffix.
        cs.occurs = occurs > 1 ? occurs : 1;
    }
}

int fetch_special_columns(unsigned char* row) {
    if (cs.position >= key_parts() || !read_part_field(cs.position)) return -1;
    ++cs.position;
    row_builder r(special_cols, row);
    r.number(S_SCOPE, 2);
    r.text(S_COLUMN, field_name_out(cs.field));
    type_columns(r, S_DATA_TYPE, S_TYPE_NAME, S_PRECISION, S_LENGTH, cs.field);
    r.number(S_SCALE, 0);
    r.number(S_PSEUDO, 1);
    return r.length();
}

int fetch_statistics(unsigned char* row) {
    for (;;) {
        // Finds a key that still has parts to list; after next_key the new key is tested again. A
        // key of 2 parts and one of 1 part give index_1 with SEQ_IN_INDEX 1 and 2, then index_2
        // with 1. A DKF_DB_ONLY key ends the result, even if more keys follow.
        int flags = get_be16(cs.key + DK_FLAGS);
        if (flags & DKF_DB_ONLY) return -1;
        bool skip = (cs.flags & CF_UNIQUE_ONLY) && (flags & DKF_DUPLICATES);
        if (skip || cs.position >= key_parts()) {
            if (!next_key()) return -1;
            cs.position = 0;
            continue;
        }
        break;
    }
    if (!read_part_field(cs.position)) return -1;
    // i counts from 0 for the flag bytes at DK_DESC_FLAG, while SEQ_IN_INDEX counts from 1.
    int i = cs.position++;
    row_builder r(statistics_cols, row);
    r.text(X_TABLE, odbc_name_out(cs.table));
    r.number(X_NON_UNIQUE, (get_be16(cs.key + DK_FLAGS) & DKF_DUPLICATES) ? 1 : 0);
    char index_name[16];
    std::snprintf(index_name, sizeof index_name, "index_%d", get_be16(cs.key + DK_INDEX_NO));
    r.text(X_INDEX_NAME, index_name, sizeof index_name);
    r.number(X_TYPE, 3);
    r.number(X_SEQ, i + 1);
    r.text(X_COLUMN, field_name_out(cs.field));
    r.text(X_COLLATION, cs.key[DK_DESC_FLAG + i] == 'Y' ? "D" : "A", 1);
    r.number(X_CARDINALITY, 0);
    r.number(X_PAGES, 0);
    return r.length();
}

int fetch_primary_keys(unsigned char* row) {
    if (cs.position >= key_parts() || !read_part_field(cs.position)) return -1;
    // Raised before the row is built, so KEY_SEQ starts at 1.
    ++cs.position;
    row_builder r(primary_cols, row);
    r.text(P_TABLE, odbc_name_out(cs.table));
    r.text(P_COLUMN, field_name_out(cs.field));
    r.number(P_KEY_SEQ, cs.position);
    return r.length();
}

int fetch_foreign_keys(unsigned char* row) {
    if (cs.position >= key_parts() || !read_part_field(cs.position)) return -1;
    // The tables are linked by shared fields: each part of the first table's key 1 must also be a
    // field of the foreign table. If part 2 is missing there, the result ends after the row for
    // part 1.
    unsigned char m[DICT_RECORD_LEN] = {};
    std::memcpy(m + DR_OBJ_ID, cs.foreign_object + DO_ID, 2);
    std::memcpy(m + DR_FLD_ID, cs.field + DF_ID, 2);
    if (dict_record_read(cs.foreign_dict, m, 2) < 0) return -1;
    ++cs.position;
    row_builder r(foreign_cols, row);
    std::string column = field_name_out(cs.field);
    r.text(F_PK_TABLE, odbc_name_out(cs.table));
    r.text(F_PK_COLUMN, column);
    r.text(F_FK_TABLE, odbc_name_out(cs.foreign_table));
    r.text(F_FK_COLUMN, column);
    r.number(F_KEY_SEQ, cs.position);
    r.number(F_UPDATE, 0);
    r.number(F_DELETE, 0);
    return r.length();
}

int fetch_type_info(unsigned char* row) {
    const type_entry* t = nullptr;
    if (cs.all_types) {
        if (cs.position >= TYPE_COUNT) return -1;
        t = &type_list[cs.position++];
    } else {
        // One letter gives one row at most: position is 0 on the first call and 1 on the second,
        // which ends the result.
        if (cs.position++ > 0) return -1;
        // type_letter is not zero here, as all_types covers that case; strchr would find a zero in
        // each selector string, at its terminator.
        for (const auto& e : type_list)
            if (std::strchr(e.selectors, cs.type_letter)) t = &e;
        if (!t) return -1;
    }
    row_builder r(type_info_cols, row);
    r.text(Y_NAME, t->name, std::strlen(t->name));
    r.number(Y_DATA_TYPE, t->code);
    r.number(Y_PRECISION, t->precision);
    if (t->code == 1) {
        r.text(Y_PREFIX, "'", 1);
        r.text(Y_SUFFIX, "'", 1);
    }
    r.number(Y_NULLABLE, 0);
    r.number(Y_CASE, 1);
    r.number(Y_SEARCHABLE, 3);
    r.number(Y_UNSIGNED, 0);
    r.number(Y_MONEY, 0);
    r.number(Y_AUTO, 0);
    r.text(Y_LOCAL_NAME, t->name, std::strlen(t->name));
    r.number(Y_MIN_SCALE, 0);
    r.number(Y_MAX_SCALE, 0);
    return r.length();
}

}  // namespace

const std::vector<catalogue_column>* catalogue_columns(int op) {
    // catalog_setup, catalog_describe and count_columns all get their table here, so lengths and
    // offsets are in place before it is used. The result points to a static table and is null for
    // an operation that is not a catalogue request.
    fix_layouts();
    switch (op) {
        case OP_TABLES: return &tables_cols;
        case OP_COLUMNS: return &columns_cols;
        case OP_SPEC_COLUMNS: return &special_cols;
        case OP_STATISTICS: return &statistics_cols;
        case OP_PRIMARY_KEYS: return &primary_cols;
        case OP_FOREIGN_KEYS: return &foreign_cols;
        case OP_TYPE_INFO: return &type_info_cols;
        default: return nullptr;
    }
}

int count_columns(int op) {
    const auto* t = catalogue_columns(op);
    return t ? int(t->size()) : 0;
}

void odbc_name_in(char* name) {
    // Rewrites the name in place, where out never runs ahead of i. CUST\_NO becomes CUST-NO: the
    // backslash is dropped, _ turns into -, and the O left over at position 7 is zeroed. A ^
    // becomes %, which scan_start then reads as a wildcard. The buffer must have at least 30
    // bytes.
    int out = 0;
    for (int i = 0; i < NAME_LEN && name[i]; ++i) {
        char c = name[i];
        if (c == '\\') continue;
        name[out++] = c == '_' ? '-' : c == '^' ? '%' : c;
    }
    for (int i = out; i < NAME_LEN && name[i]; ++i) name[i] = 0;
    if (out < NAME_LEN) name[out] = 0;
}

odbc_sql_type odbc_type_of_field(uint16_t size_word, char type_letter) {
    if (!fld_is_number(size_word)) {
        int n = fld_size_bytes(size_word);
        return {1, "CHAR", n, n};
    }
    // These fields have numeric size words too, so their letters are tested before the digits,
    // which would otherwise make them SMALLINT, INTEGER or DOUBLE.
    if (type_letter == 'D') return {9, "DATE", 10, 10};
    if (type_letter == 'T') return {10, "TIME", 8, 8};
    if (type_letter == 'J') return {11, "TIMESTAMP", 19, 19};
    // 4 digits without decimals give SMALLINT and 8 give INTEGER; 9 digits, or 6 with 2 decimals,
    // give DOUBLE.
    if (fld_decimals(size_word) == 0 && fld_integers(size_word) <= 4) return {5, "SMALLINT", 4, 2};
    if (fld_decimals(size_word) == 0 && fld_integers(size_word) <= 8) return {4, "INTEGER", 8, 4};
    return {8, "DOUBLE", 15, 8};
}

// Arguments that cannot be met are not an error: the column count is returned and the fetch finds
// no rows. Only an unknown operation gives -1.
int catalog_setup(int op, stmt_rec&, const char* payload, int length) {
    const auto* cols = catalogue_columns(op);
    if (!cols) {
        set_pending_error("Internal error");
        return -1;
    }
    // A new request ends the previous result and resets the state.
    cs.op = op;
    // Set-ups clear CF_END when they succeed, so an early return from one leaves an empty result.
    cs.flags = CF_END;
    cs.position = cs.occurs = 0;
    cs.object_dict = cs.foreign_dict = -1;
    cs.table.clear();
    cs.foreign_table.clear();
    cs.column_pattern.clear();
    // Needed before the set-ups, because their table reads already check permissions.
    set_db_perm_user(connect_user);
    std::vector<std::string> f = argument_fields(payload, length);
    switch (op) {
        case OP_TABLES: setup_tables(f); break;
        case OP_COLUMNS: setup_columns(f); break;
        case OP_SPEC_COLUMNS: setup_special_columns(f); break;
        case OP_STATISTICS: setup_statistics(f); break;
        case OP_PRIMARY_KEYS: setup_primary_keys(f); break;
        case OP_FOREIGN_KEYS: setup_foreign_keys(f); break;
        case OP_TYPE_INFO: setup_type_info(payload, length); break;
    }
    return int(cols->size());
}

void catalog_describe(const stmt_rec& s, std::vector<odbc_column>& out) {
    const auto* cols = catalogue_columns(s.kind);
    if (!cols) return;
    for (const auto& c : *cols) out.push_back({c.name, c.size_word, c.length, c.offset, c.type});
}

int catalog_fetch(stmt_rec& s, unsigned char* row) {
    if (s.kind != cs.op || (cs.flags & CF_END)) return -1;
    int n = -1;
    switch (cs.op) {
        case OP_TABLES: n = fetch_tables(row); break;
        case OP_COLUMNS: n = fetch_columns(row); break;
        case OP_SPEC_COLUMNS: n = fetch_special_columns(row); break;
        case OP_STATISTICS: n = fetch_statistics(row); break;
        case OP_PRIMARY_KEYS: n = fetch_primary_keys(row); break;
        case OP_FOREIGN_KEYS: n = fetch_foreign_keys(row); break;
        case OP_TYPE_INFO: n = fetch_type_info(row); break;
    }
    // Once this is set, later fetches return -1 without going to the dictionaries again.
    if (n < 0) cs.flags |= CF_END;
    return n;
}
