// The query compiler: reads the preprocessed definition through the front end's lexer and builds
// the query program (headers, objects bound to the dictionary, fields, lists, aggregates and
// chains). Diagnostics go to the error listing through the front end; compilation goes on after
// an error where a clause can be skipped. The executor is not part of this build yet: reaching
// it is an internal error, so that no run ever ends as a success without having run its query.
#include "tools/tvxquery/compile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/db_perm.h"
#include "files/desc.h"
#include "files/dict.h"
#include "files/rec_desc.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "foundation/date.h"
#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"
#include "tools/tvxquery/inputs.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/compile_parts.h"

// Turns the token stream into a query_header with its objects, fields and subqueries.
// compile_query picks the statement parser by the first word, and while parsing, names are only
// collected and looked up in the dictionary. finish_query then ties the fields to record offsets,
// joins and keys once the FROM objects are known. qc holds the query being built, the current
// token and one token read ahead. A subquery is parsed and finished on the spot by qc_subquery,
// which puts the outer qc back afterwards. Each step of compile_query after parsing runs only
// while diag_errors is 0.
qc_state qc;

namespace query_compile {

// True when qc.tok is to be delivered once more. It lives outside qc, so restoring qc after a
// subquery does not lose a token the inner statement pushed back.
bool pending = false;

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Only the first QF_NAME_MAX characters of b count, so a longer word still finds the field stored
// under its cut name. A null a, or an a longer than the limit, matches nothing.
bool same_name(const char* a, const std::string& b) {
    return a && std::strncmp(a, cut(b, QF_NAME_MAX).c_str(), QF_NAME_MAX) == 0 &&
           std::strlen(a) <= QF_NAME_MAX && cut(b, QF_NAME_MAX) == cut(a, QF_NAME_MAX);
}

// The field is 30 bytes padded with zeros. A name of 30 or more characters fills it without a
// terminator, so it must be read back with name_of and not as a C string.
void put_name(unsigned char* rec, const std::string& name) {
    std::memset(rec, 0, 30);
    std::memcpy(rec, name.data(), name.size() < 30 ? name.size() : 30);
}

std::string name_of(const unsigned char* rec) {
    // Ends at the first zero or blank, since names may be padded with either, and at 30 bytes at
    // the latest.
    size_t n = 0;
    while (n < 30 && rec[n] && rec[n] != ' ') ++n;
    return std::string(reinterpret_cast<const char*>(rec), n);
}

// Splits "object.name" at its first point.
void split_name(const std::string& word, std::string& object, std::string& name) {
    // "orders.item.x" gives object "orders" and name "item.x". Without a point the object is
    // empty, which callers take as a field whose object is still to be found.
    size_t dot = word.find('.');
    if (dot == std::string::npos) {
        object.clear();
        name = word;
    } else {
        object = cut(word.substr(0, dot), QF_NAME_MAX);
        name = word.substr(dot + 1);
    }
}

// A name a calculated column may take: letters, digits and '_', '-', '$', '%', at least one
// letter, not a reserved word or a date.
bool check_name_valid(const char* name) {
    // "2nd-qty" has its letter and only accepted characters, while "2024" is refused for want of a
    // letter, and so is an empty name. A positive result of date_from_text means the word reads as
    // a date.
    bool letter = false;
    for (const char* p = name; *p; ++p) {
        // The cast is needed because isalpha and isdigit are undefined for negative char values,
        // which accented letters can have.
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalpha(c)) letter = true;
        else if (!std::isdigit(c) && c != '_' && c != '-' && c != '$' && c != '%') return false;
    }
    return letter && !keyword_lookup(name) && date_from_text(name) <= 0;
}

// --- dictionary --------------------------------------------------------------------------------

// A field's dictionary record by name (in dictionary d, or -1 for the first that has it): the
// dictionary index, or -1.
int read_field(int d, const std::string& name, unsigned char* rec) {
    // The buffer is cleared first so that nothing but the name takes part in the lookup. Last
    // argument 1 goes with a record filled with a name; other calls pass 2 with a record filled
    // with an id.
    std::memset(rec, 0, DICT_FIELD_BUF);
    put_name(rec + DF_NAME, name);
    return dict_field_read(d, rec, 1);
}

void take_field_definition(query_field* f, const unsigned char* rec, int d) {
    // A count of zero or less means a plain field and is kept as 1. bind_field applies the same
    // rule before it compares counts.
    int occurs = static_cast<int16_t>(get_be16(rec + DF_OCCURS));
    f->occurs = static_cast<int16_t>(occurs > 0 ? occurs : 1);
    f->declared_type = static_cast<char>(rec[DF_TYPE]);
    f->size_word = get_be16(rec + DF_DESC);
    f->type = f->declared_type;
    // Numeric sizes other than dates and times are all treated as 'N'. declared_type keeps the
    // dictionary's own letter, because bind_field compares that one with the dictionary.
    if (size_is_numeric(f->size_word) && f->type != 'D' && f->type != 'T') f->type = 'N';
    int len = static_cast<int16_t>(get_be16(rec + DF_SIZE));
    // A stored length below 1 falls back to the length that follows from the size word.
    f->element_length = static_cast<int16_t>(len > 0 ? len : fld_size_bytes(f->size_word));
    f->dict_index = static_cast<int16_t>(d);
    f->dict_number = static_cast<int16_t>(get_be16(rec + DF_ID));
    int sec = static_cast<int16_t>(get_be16(rec + DF_SEC));
    // The error is reported but the field is filled in completely, so parsing can go on and find
    // further errors.
    if (sec > security_level) qc_error(21112, f->f_name);
}

// The dictionary title of a field: documentation kind 5, first line.
void take_title(query_field* f) {
    // A title already set wins over the dictionary's. Calculated columns and fields without a
    // dictionary entry have none to look up.
    if (f->title[0] || f->dict_index < 0 || (f->f_flags & QF_CALCULATED)) return;
    unsigned char doc[DICT_DOC_LEN];
    if (dict_doc_line_read(f->dict_index, 5, static_cast<uint16_t>(f->dict_number), 0, doc) < 0) return;
    std::memcpy(f->title, doc + DD_LINE, QF_TITLE_SIZE - 1);
    f->title[QF_TITLE_SIZE - 1] = 0;
    // The documentation line can be padded with blanks, which would otherwise become part of the
    // column title.
    for (int n = static_cast<int>(std::strlen(f->title)); n > 0 && f->title[n - 1] == ' '; --n) f->title[n - 1] = 0;
}

// The record offset of a field in an object (field id in the object's dictionary): 0, or -1.
int member_offset(const query_object* o, int field_id, int16_t* offset) {
    // Looks up the pair of object id and field id. On failure *offset is left unset, so callers
    // must test the result before using it.
    unsigned char m[DICT_RECORD_LEN] = {};
    put_be16(m + DR_OBJ_ID, static_cast<uint16_t>(o->dict_id));
    put_be16(m + DR_FLD_ID, static_cast<uint16_t>(field_id));
    if (dict_record_read(o->dict_entry, m, 2) < 0) return -1;
    *offset = static_cast<int16_t>(get_be16(m + DR_OFFSET));
    return 0;
}

// Whether the object's record holds a field of that name; its field record in `rec`.
bool object_has(const query_object* o, const std::string& name, unsigned char* rec) {
    // Two lookups are needed: the dictionary may define the field while this object's record does
    // not contain it. `rec` is meaningful only when the result is true.
    if (o->dict_entry < 0) return false;
    if (read_field(o->dict_entry, name, rec) < 0) return false;
    int16_t offset;
    return member_offset(o, get_be16(rec + DF_ID), &offset) == 0;
}

// --- objects -----------------------------------------------------------------------------------

query_object* find_object(query_header* h, const std::string& name) {
    for (query_object* o = h->h_objects; o; o = o->o_next)
        if (same_name(o->o_name, name)) return o;
    return nullptr;
}

// Declares an object of the FROM list (or of UPDATE, DELETE, INSERT).
query_object* declare_object(const std::string& query_name, const std::string& dict_name) {
    query_header* h = qc.current;
    query_object* o = find_object(h, query_name);
    // The object can exist already because a name such as orders.amount may be read before FROM;
    // qc_object_ref then made it with QO_UNDECLARED. Without that flag the name is declared twice,
    // and the first declaration is returned.
    if (o && !(o->o_flags & QO_UNDECLARED)) {
        qc_error(21119, query_name.c_str());
        return o;
    }
    if (o) {
        // The placeholder is completed rather than replaced, since fields already point to it.
        o->o_flags &= static_cast<uint16_t>(~QO_UNDECLARED);
        o->from_position = ++h->object_count;
    } else {
        o = new_query_object(h, cut(query_name, QF_NAME_MAX).c_str());
    }
    unsigned char rec[DICT_OBJECT_LEN] = {};
    put_name(rec + DO_NAME, dict_name);
    std::strncpy(diag_lookup_name, dict_name.c_str(), sizeof diag_lookup_name - 1);
    int d = dict_object_read(-1, rec, 1);
    // The object is returned even after an error, so the parser can go on with it. Its dictionary
    // members are not filled in then, which is why later steps test dict_entry first.
    if (d < 0) {
        syntax_error(15);
        return o;
    }
    if (check_db_perm("", nullptr, dict_name.c_str()) != 0) {
        syntax_error(133);
        return o;
    }
    o->descriptor = build_rec_desc(dict_name.c_str());
    if (!o->descriptor) {
        std::fprintf(stderr, "%s: %s '%s'\n", qrun.program.c_str(), msg_text(21120), dict_name.c_str());
        tidy_up(-1);
    }
    o->dict_entry = static_cast<int16_t>(d);
    o->dict_id = static_cast<int16_t>(get_be16(rec + DO_ID));
    o->file_type = static_cast<char>(rec[DO_TYPE]);
    o->version = static_cast<char>(rec[DO_VERSION]);
    o->dict_number = o->dict_id;
    // One byte more than the 40 of the dictionary field, and zeroed, so the text is terminated
    // even when the name fills the field. "orders.dat" followed by 30 blanks is trimmed back to 10
    // characters.
    char file[41] = {};
    std::memcpy(file, rec + DO_FILE, 40);
    for (int n = static_cast<int>(std::strlen(file)); n > 0 && file[n - 1] == ' '; --n) file[n - 1] = 0;
    o->file_name = query_strsave(file);
    // Key descriptions are built from the record descriptor, so this has to come after
    // build_rec_desc.
    if (o->file_type == 'I' || o->file_type == 'M') {
        o->key_descriptions = make_keydesc(o->descriptor);
        if (!o->key_descriptions) {
            std::fprintf(stderr, "%s: %s '%s'\n", qrun.program.c_str(), msg_text(21121), dict_name.c_str());
            tidy_up(-1);
        }
    }
    // The size is read as signed, so a stored 40000 becomes -25536 and is refused like 0 or 5000.
    // After the error the size is 0 and no record buffer is allocated.
    int size = static_cast<int16_t>(get_be16(rec + DO_RECSIZE));
    if (size < 1 || size > 4096) {
        syntax_error(18);
        size = 0;
    }
    o->record_size = static_cast<int16_t>(size);
    o->record = size ? static_cast<unsigned char*>(query_zalloc(static_cast<size_t>(size))) : nullptr;
    // Has finish_query load the whole record of such an object, whichever fields the query names.
    if (o->file_type == 'E') o->o_flags |= QO_ALL_FIELDS;
    o->security = static_cast<int16_t>(get_be16(rec + DO_SEC));
    if (o->security > security_level) qc_error(21122, o->o_name);
    return o;
}

// --- fields ------------------------------------------------------------------------------------

query_field* make_field(const std::string& name, query_object* object, bool defining) {
    query_header* h = qc.current;
    // A field already in the query is reused when name and object agree. With the same name under
    // two different named objects the search goes on, and a second field is made.
    for (query_field* f = h->h_fields; f; f = f->f_next) {
        if (!f->f_name || !same_name(f->f_name, name)) continue;
        // A calculated column needs a name that no field of the query has yet.
        if (defining) {
            syntax_error(40);
            return nullptr;
        }
        if (f->object == object) return f;
        if ((f->f_flags & QF_CALCULATED) && object) {
            qc_error(21111, f->f_name);
            return nullptr;
        }
        // One mention names the object and the other does not, as in "amount" and "orders.amount",
        // so it is unclear whether they mean the same field. Fields marked QF_COPIED are passed
        // over, since their name stands for several objects.
        if ((f->object == nullptr) != (object == nullptr)) {
            if (f->f_flags & QF_COPIED) continue;
            syntax_error(90);
            return nullptr;
        }
    }
    if (defining) return new_calc_field(h, cut(name, QF_NAME_MAX).c_str());
    unsigned char rec[DICT_FIELD_BUF];
    int d = object && object->dict_entry >= 0 ? object->dict_entry : -1;
    std::strncpy(diag_lookup_name, name.c_str(), sizeof diag_lookup_name - 1);
    int found = read_field(d, name, rec);
    // When the object's own dictionary lacks the name, the others are searched. bind_field later
    // checks a definition taken from elsewhere against the object's dictionary.
    if (found < 0 && d >= 0) found = read_field(-1, name, rec);
    if (found < 0) {
        syntax_error(16);
        query_field* f = new_calc_field(h, cut(name, QF_NAME_MAX).c_str());
        f->object = object;
        return f;
    }
    query_field* f = new_query_field(h, cut(name, QF_NAME_MAX).c_str());
    f->object = object;
    take_field_definition(f, rec, found);
    if (object && (object->o_flags & QO_OUTER_COPY)) f->f_flags |= QF_OUTER;
    return f;
}

// Binds a field to its object's record: 0, or -1 after the error.
int bind_field(query_field* f, query_object* o) {
    unsigned char rec[DICT_FIELD_BUF];
    if (o->dict_entry < 0) return -1;
    // A field named without an object came from the first dictionary that has it, which need not
    // be the object's. The definitions must agree in size, type letter and count; then the number
    // is taken from the object's dictionary, as it serves for the offset lookup there.
    if (f->dict_index != o->dict_entry) {
        if (read_field(o->dict_entry, f->f_name, rec) >= 0) {
            if (get_be16(rec + DF_DESC) != f->size_word || rec[DF_TYPE] != static_cast<unsigned char>(f->declared_type) ||
                std::max<int>(1, static_cast<int16_t>(get_be16(rec + DF_OCCURS))) != f->occurs) {
                syntax_error(32);
                return -1;
            }
            f->dict_number = static_cast<int16_t>(get_be16(rec + DF_ID));
            f->dict_index = o->dict_entry;
        }
    }
    int16_t offset;
    if (member_offset(o, f->dict_number, &offset) != 0) {
        std::string ctx = std::string(o->o_name) + "." + f->f_name;
        syntax_error_ctx(16, ctx.c_str());
        return -1;
    }
    f->record_offset = offset;
    // QF_UNLINKED marks a field on no chain; null cannot serve, as it ends the chain. Fields of a
    // QO_ALL_FIELDS object are left to load_all_fields, which links them itself.
    if (!(o->o_flags & QO_ALL_FIELDS) && f->f_fldobj == QF_UNLINKED) {
        f->f_fldobj = o->field_chain;
        o->field_chain = f;
    }
    return 0;
}

// The list has to be walked, because the last column's f_selected is null just like that of a
// field not in the list.
bool field_selected(const query_field* f) {
    for (const query_field* s = qc.current->h_selected; s; s = s->f_selected)
        if (s == f) return true;
    return false;
}

// Appends an output column to the select list.
void select_column(query_field* f) {
    query_field** p = &qc.current->h_selected;
    while (*p) p = &(*p)->f_selected;
    *p = f;
    // The field must not be in the list already: clearing its link would cut off the columns after
    // it. load_all_fields tests field_selected for this reason.
    f->f_selected = nullptr;
    f->f_flags |= QF_OUTPUT;
}

// Inserts a column after `after` (null: at the head).
void insert_column(query_field* after, query_field* f) {
    f->f_flags |= QF_OUTPUT;
    if (!after) {
        f->f_selected = qc.current->h_selected;
        qc.current->h_selected = f;
    } else {
        f->f_selected = after->f_selected;
        after->f_selected = f;
    }
}

// The query's field of the object named as the dictionary's field record names it (the last
// such when there are more); a new one defined by the record when there is none.
query_field* object_field(query_object* o, const unsigned char* rec) {
    std::string name = name_of(rec + DF_NAME);
    query_field* f = nullptr;
    for (query_field* g = qc.current->h_fields; g; g = g->f_next)
        if (g->object == o && same_name(g->f_name, name)) f = g;
    // A field made here has not been through bind_field. The callers load_all_fields and load_keys
    // set its record offset and link it to the object themselves.
    if (!f) {
        f = new_query_field(qc.current, name.c_str());
        f->object = o;
        take_field_definition(f, rec, o->dict_entry);
    }
    return f;
}

// Every record entry of an object in record order (SELECT *, object.*, load all fields).
void load_all_fields(query_object* o, bool as_columns) {
    unsigned char m[DICT_RECORD_LEN] = {};
    put_be16(m + DR_OBJ_ID, static_cast<uint16_t>(o->dict_id));
    put_be16(m + DR_OFFSET, 0);
    query_field* after = o->star_position;
    query_field* chain_tail = nullptr;
    if (dict_record_start(o->dict_entry, m, 1) < 0) return;
    while (dict_record_next(o->dict_entry, m, 1) >= 0) {
        // The scan does not stop by itself at the end of the object's entries, so the first entry
        // of another object ends it.
        if (static_cast<int16_t>(get_be16(m + DR_OBJ_ID)) != o->dict_id) break;
        unsigned char rec[DICT_FIELD_BUF] = {};
        put_be16(rec + DF_ID, get_be16(m + DR_FLD_ID));
        if (dict_field_read(o->dict_entry, rec, 2) < 0) {
            std::fprintf(stderr, "%s: %s %s\n", qrun.program.c_str(), msg_text(21123), o->o_name);
            tidy_up(-1);
        }
        query_field* f = object_field(o, rec);
        f->record_offset = static_cast<int16_t>(get_be16(m + DR_OFFSET));
        if (f->f_fldobj == QF_UNLINKED) {
            f->f_fldobj = nullptr;
            if (chain_tail) chain_tail->f_fldobj = f;
            else {
                f->f_fldobj = o->field_chain;
                o->field_chain = f;
            }
            chain_tail = f;
        }
        if (as_columns) {
            // object_field returns the field the query already has, so "SELECT amount, orders.*"
            // meets amount a second time here and reports it.
            if (field_selected(f)) {
                qc_error(21109, f->f_name);
            } else if (o->o_flags & QO_STAR) {
                // "object.*": at its place in the select list (null: the head).
                insert_column(after, f);
                // Moving the insertion point keeps the record order: for a star between columns a
                // and b, fields f1 and f2 give a, f1, f2, b.
                after = f;
            } else {
                select_column(f);
            }
            take_title(f);
        }
    }
}

void load_keys(query_object* o) {
    if (o->file_type != 'I' || o->dict_entry < 0 || o->keys) return;  // loaded once (ON INDEX loads early)
    key_node** tail = &o->keys;
    // Indexes are numbered from 1 without gaps, so the first number not found ends the list. If
    // number 1 itself is missing, the object has no key at all, which is fatal.
    for (int index = 1;; ++index) {
        unsigned char k[DICT_KEY_LEN] = {};
        put_be16(k + DK_OBJ_ID, static_cast<uint16_t>(o->dict_id));
        put_be16(k + DK_INDEX_NO, static_cast<uint16_t>(index));
        if (dict_key_read(o->dict_entry, k, 1) < 0) {
            if (index == 1) {
                std::fprintf(stderr, "%s: %s %s\n", qrun.program.c_str(), msg_text(21114), o->o_name);
                tidy_up(-1);
            }
            return;
        }
        key_node* key = static_cast<key_node*>(query_zalloc(sizeof(key_node)));
        key->key_number = static_cast<uint8_t>(index);
        // Bit 0 of the flags marks a key that is not unique: flags 2 give unique 1, flags 3 give
        // 0.
        key->unique = (get_be16(k + DK_FLAGS) & 1) ? 0 : 1;
        *tail = key;
        // The tail pointers append, so keys stay in index order and parts in the order of the key.
        tail = &key->next;
        key_part** ptail = &key->parts;
        int parts = get_be16(k + DK_NUM_FIELDS);
        // Field ids take two bytes each and descending flags one byte, so part 2 (the third) has
        // its id at DK_FLD_ID + 4 and its flag at DK_DESC_FLAG + 2. No more than 8 parts are read.
        for (int j = 0; j < parts && j < 8; ++j) {
            unsigned char rec[DICT_FIELD_BUF] = {};
            put_be16(rec + DF_ID, get_be16(k + DK_FLD_ID + 2 * j));
            if (dict_field_read(o->dict_entry, rec, 2) < 0) {
                std::printf("%s '%s'\n", msg_text(21124), o->o_name);
                tidy_up(-1);
            }
            query_field* f = object_field(o, rec);
            int16_t offset;
            if (member_offset(o, f->dict_number, &offset) != 0) {
                std::printf("%s '%s' %s '%s'\n", msg_text(21125), f->f_name, msg_text(21126), o->o_name);
                tidy_up(-1);
            }
            f->record_offset = offset;
            if (f->f_fldobj == QF_UNLINKED) {
                // Key fields go on the object's chain even when the query never names them.
                f->f_fldobj = o->field_chain;
                o->field_chain = f;
            }
            key_part* part = static_cast<key_part*>(query_zalloc(sizeof(key_part)));
            part->field = f;
            part->descending = k[DK_DESC_FLAG + j] == 'Y';
            *ptail = part;
            ptail = &part->next;
        }
    }
}

// Binding of fields, automatic joins, SELECT * and keys, after a query's statement.
void finish_query(query_header* h) {
    // The helpers for columns and fields work on qc.current, so it is switched to h for the
    // duration and restored at the end.
    query_header* saved = qc.current;
    qc.current = h;
    // The objects in FROM order.
    std::vector<query_object*> from;
    // New objects are put at the head of h_objects; inserting each at the front reverses the list.
    for (query_object* o = h->h_objects; o; o = o->o_next) from.insert(from.begin(), o);
    for (query_object* o : from)
        if (o->o_flags & QO_UNDECLARED) qc_error(21097, o->o_name);
    // Fields named with an object first, then the others (newest first in h_fields).
    std::vector<query_field*> fields;
    for (query_field* f = h->h_fields; f; f = f->f_next) fields.insert(fields.begin(), f);
    for (query_field* f : fields) {
        if (f->f_flags & QF_CALCULATED) continue;
        if (f->object) {
            // An undeclared object was reported above, so its fields are passed over without a
            // further error.
            if (!(f->object->o_flags & QO_UNDECLARED)) bind_field(f, f->object);
            continue;
        }
        if (f->dict_index < 0) continue;
        query_field* owner = nullptr;
        for (query_object* o : from) {
            unsigned char rec[DICT_FIELD_BUF];
            if (!object_has(o, f->f_name, rec)) continue;
            // The first object in FROM order that holds the field becomes its owner; every later
            // one gets a copy joined to that owner. With cust_no in objects a, b and c, the joins
            // are a with b and a with c, not b with c.
            if (!owner) {
                f->object = o;
                bind_field(f, o);
                owner = f;
            } else {
                // The copy is bound here because `fields` was collected before it existed, so the
                // loop will not reach it.
                query_field* copy = new_query_field(h, f->f_name);
                copy->object = o;
                take_field_definition(copy, rec, o->dict_entry);
                bind_field(copy, o);
                owner->f_flags |= QF_COPIED;
                join_fields(owner, copy);
                if (qc.show_plan)
                    runner_message("%s '%s' %s '%s' %s '%s'", msg_text(21127), f->f_name, msg_text(21128),
                                   owner->object->o_name, msg_text(21129), o->o_name);
            }
        }
        if (!owner) {
            std::strncpy(diag_lookup_name, f->f_name, sizeof diag_lookup_name - 1);
            syntax_error(87);
        }
    }
    for (query_object* o : from) {
        if (o->dict_entry < 0) continue;
        bool star = (h->h_flags & QH_SELECT_ALL) || (o->o_flags & QO_STAR);
        // All fields are loaded for a star or for QO_ALL_FIELDS, but they become output columns
        // only for a star in a SELECT.
        if (star || (o->o_flags & QO_ALL_FIELDS)) load_all_fields(o, star && (h->h_flags & QH_SELECT));
        load_keys(o);
    }
    // FROM order link.
    for (size_t i = 0; i < from.size(); ++i) from[i]->from_next = i + 1 < from.size() ? from[i + 1] : nullptr;
    // Titles of output columns; hidden aggregate arguments after the output columns.
    for (query_field* f = h->h_selected; f; f = f->f_selected) take_title(f);
    if (h->aggregates)
        for (query_field* f : fields)
            if ((f->f_flags & QF_NEEDED) && !(f->f_flags & (QF_OUTPUT | QF_CALCULATED)) && !field_selected(f)) {
                // These are appended without QF_OUTPUT, so the select list is the visible columns
                // followed by the hidden ones. qc_subquery relies on this order when it counts
                // columns.
                query_field** p = &h->h_selected;
                while (*p) p = &(*p)->f_selected;
                *p = f;
            }
    qc.current = saved;
}

// --- statements --------------------------------------------------------------------------------

// Recovery: the rest of the clause is passed over up to the next clause word (left to read).
void qc_skip_clause() {
    // The loop is sure to end, because qc_is_clause_word also accepts the end of the file.
    int32_t t = qc_next();
    while (!qc_is_clause_word(t)) t = qc_next();
    qc_pushback();
}
void qc_skip_to_end() {
    while (qc_next() != TOK_EOF) {
    }
    // The end of file is handed back so that the caller's own test for it still succeeds.
    qc_pushback();
}

// A list-format statement word (TITLE, LABEL, SUPPRESS, ...): the statements of the list format
// may follow a SELECT directly.
bool is_list_statement(int32_t t) { return t != TOK_EOF && t > TOK_RAW && (t & KWC_LIST_FORMAT); }

// With `group` set, the list also ends at a right parenthesis and takes no ascending or descending
// word. Names must be fields the query already has; an unknown one is reported and left out.
void clause_words_until(field_list** list, bool group) {
    for (;;) {
        int32_t t = qc_next();
        if (qc_is_clause_word(t) || (group && qc_kw(t) == KW_RPAREN) || is_list_statement(t)) {
            qc_pushback();
            return;
        }
        if (t != TOK_NAME) {
            syntax_error(13);
            continue;
        }
        query_field* f = qc_find_field(qc.tok.text);
        if (!f) continue;
        new_field_list(list, f);
        if (!group) {
            // The sort word is optional. In "amount desc name" only amount is flagged; after name,
            // whatever follows is pushed back and read as the next element.
            int32_t n = qc_next();
            if (qc_kw(n) == KW_DESC) f->f_flags |= QF_DESCENDING;
            else if (qc_kw(n) != KW_ASCEND) qc_pushback();
        }
    }
}

// Statement words that get message 21093 with the word itself; any other unknown opening word gets
// the general 21094.
const char* const not_implemented[] = {"alter", "check", "data_base", "drop", "grant", "info", "information",
                                       "load", "recover", "rename", "repair", "revoke", "start", "unload",
                                       "create", "lock", "begin", "commit", "close", "unlock"};

}  // namespace query_compile

using namespace query_compile;

// --- shared routines ---------------------------------------------------------------------------

namespace {
int32_t read_token() {
    int32_t code = gettok();
    // Statement keywords stay sticky in the lexer: the runner reads on past them.
    if (code != TOK_EOF && (code & KWC_STATEMENT)) lex_flags = static_cast<uint32_t>(code) & ~LEX_PUSHBACK & ~static_cast<uint32_t>(KWC_STATEMENT);
    return code;
}
}  // namespace

int32_t qc_peek_code() {
    // After a pushback the next token is qc.tok itself. qc.peek may meanwhile hold the token after
    // it and must be kept.
    if (pending) return qc.tok.code;
    if (!qc.peeked) {
        int32_t code = read_token();
        // The token goes into a slot of its own, so the text and value of the current token in
        // qc.tok stay readable after a peek.
        qc.peek.code = code;
        qc.peek.text = lex_text;
        qc.peek.value = lex_value;
        qc.peek.size = lex_size;
        qc.peeked = true;
    }
    return qc.peek.code;
}

int32_t qc_next() {
    // The order matters: the pushed-back token is older than the peeked one. After reading A,
    // peeking at B and pushing A back, the next calls give A, then B, and only then read from the
    // lexer.
    if (pending) {
        pending = false;
        return qc.tok.code;
    }
    if (qc.peeked) {
        qc.peeked = false;
        qc.tok = qc.peek;
        return qc.tok.code;
    }
    int32_t code = read_token();
    qc.tok.code = code;
    qc.tok.text = lex_text;
    qc.tok.value = lex_value;
    qc.tok.size = lex_size;
    return code;
}

// Only the latest token can be handed back; a second call before the next qc_next has no further
// effect.
void qc_pushback() { pending = true; }

int qc_kw(int32_t code) {
    // Codes that carry no keyword give 0, so callers can compare the result with KW_ values
    // without testing for the end of file first.
    if (code == TOK_EOF || code <= TOK_RAW) return 0;
    return keyword_token(code);
}

// The end of file counts as a clause word, which ends every loop that reads up to the next clause.
bool qc_is_clause_word(int32_t code) { return code == TOK_EOF || (code > TOK_RAW && (code & KWC_QUERY) != 0); }

int qc_error(int number, const char* context) { return compile_error(msg_text(number), context); }

query_object* qc_object_ref(const std::string& name) {
    query_header* h = qc.current;
    if (query_object* o = find_object(h, name)) return o;
    // Enclosing queries are searched from the nearest outwards, so an inner name hides the same
    // name further out.
    for (query_header* outer = h->parent; outer; outer = outer->parent)
        if (query_object* o = find_object(outer, name)) {
            query_object* copy = new_query_object(nullptr, o->o_name);
            *copy = *o;
            // Has to follow the structure copy, which overwrote o_next with the outer list's link.
            // The field chain and keys are cleared because they belong to the outer query, while
            // the record pointer stays shared, so the copy sees the outer object's current row.
            copy->o_next = h->h_objects;
            h->h_objects = copy;
            copy->o_flags |= QO_OUTER_COPY;
            copy->from_position = 0;
            copy->field_chain = nullptr;
            copy->keys = nullptr;
            h->h_flags |= QH_CORRELATED;
            return copy;
        }
    // An unknown name may still appear in a FROM clause to come. declare_object completes this
    // placeholder; if it never does, finish_query reports 21097.
    query_object* o = new_query_object(nullptr, cut(name, QF_NAME_MAX).c_str());
    o->o_next = h->h_objects;
    h->h_objects = o;
    o->o_flags |= QO_UNDECLARED;
    return o;
}

query_field* qc_field(const std::string& word, bool defining) {
    std::string object, name;
    split_name(word, object, name);
    query_object* o = object.empty() ? nullptr : qc_object_ref(object);
    return make_field(name, o, defining);
}

// Searches only the fields the query has already and never asks the dictionary. A name without an
// object takes the first field of that name, whatever its object.
query_field* qc_find_field(const std::string& word) {
    std::string object, name;
    split_name(word, object, name);
    for (query_field* f = qc.current->h_fields; f; f = f->f_next) {
        if (!f->f_name || !same_name(f->f_name, name)) continue;
        if (!object.empty() && (!f->object || !same_name(f->object->o_name, object))) continue;
        return f;
    }
    qc_error(21113, word.c_str());
    return nullptr;
}

aggr_rec* qc_put_aggr(int32_t function, bool distinct, query_op* argument) {
    aggr_rec* a = static_cast<aggr_rec*>(query_zalloc(sizeof(aggr_rec)));
    a->function = function;
    a->distinct = distinct;
    a->argument = argument;
    a->next = qc.current->aggregates;
    qc.current->aggregates = a;
    // Tells the parser of the current item that it contains an aggregate.
    qc.item_is_aggregate = true;
    return a;
}

query_header* qc_subquery(int) {
    qc_state saved = qc;
    query_header* sub = new_query_header(qc.current);
    insert_subquery_header(qc.current, sub);
    qc.current = sub;
    qc.in_select_list = false;
    qc.in_having = false;
    qc.in_aggregate = 0;
    select_statement(true);
    // A subquery is finished at once, unlike the main query, because the outer expression needs
    // the type of its column, and a star is expanded into columns only here.
    finish_query(sub);
    int columns = 0;
    query_field* column = nullptr;
    // Counting stops at the first field without QF_OUTPUT, where the hidden aggregate arguments
    // begin. A star over a record of three fields counts 3 and is refused.
    for (query_field* f = sub->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected, ++columns) column = f;
    if (columns != 1) qc_error(21117);
    qc_state inner = qc;
    qc = saved;
    // The tokens are not rolled back with the rest, as the lexer has moved on past the subquery.
    // The INPUT count also carries over, so numbers stay unique in the whole program: one INPUT
    // before and two inside leave the count at 3.
    qc.tok = inner.tok;
    qc.peeked = inner.peeked;
    qc.peek = inner.peek;
    qc.input_count = inner.input_count;
    if (column) {
        // Passes the column's type to the outer expression: an alphanumeric one raises the text
        // width to at least its own, and any other type counts as numeric.
        if (column->type == 'A') qc.type.alpha = std::max(qc.type.alpha, static_cast<int>(column->size_word));
        else qc.type.numeric = true;
    }
    return sub;
}

namespace {
// With rows on the standard output, the diagnostics go to standard error.
void diag_to_stderr(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}
}  // namespace

int compile_query(run_settings& rs, run_state& st) {
    if (rs.output_mode < 0) diag_out = diag_to_stderr;
    qc = qc_state{};
    // Resetting qc does not cover this flag, and a token left pending from an earlier compilation
    // would be read first.
    pending = false;
    qc.show_plan = rs.show_plan;
    std::vector<const char*> params;
    // Element 0 is the query file and the parameters start at 1, as in argv; param_count leaves
    // the file out. Two parameters give a count of 2 and an array of 3.
    params.push_back(rs.query_file.c_str());
    for (const std::string& p : rs.parameters) params.push_back(p.c_str());
    lex_options.param_count = static_cast<int>(rs.parameters.size());
    lex_options.params = params.data();
    diag_reset_file();
    query_header* h = new_query_header(nullptr);
    h->h_flags |= QH_NO_ROW_YET;
    qc.main = qc.current = h;
    st.program = h;
    int32_t t = qc_next();
    int kw = qc_kw(t);
    if (kw == KW_SELECT) {
        select_statement(false);
        t = qc_next();
        if (qc_kw(t) == KW_FORMAT) format_clause();
        else if (is_list_statement(t)) h->format = QFMT_LST;  // list statements follow
        else if (t != TOK_EOF) qc_error(21095, qc.tok.text.c_str());
    } else if (kw == KW_UPDATE || kw == KW_DELETE || kw == KW_INSERT) {
        if (kw == KW_UPDATE) update_statement();
        else if (kw == KW_DELETE) delete_statement();
        else insert_statement();
        if (qc_next() != TOK_EOF) qc_error(21095, qc.tok.text.c_str());
    } else {
        bool known = false;
        for (const char* w : not_implemented) known |= qc.tok.text == w;
        qc_error(known ? 21093 : 21094, known ? qc.tok.text.c_str() : nullptr);
    }
    // Subqueries were finished as they were read, so only the main query is left.
    if (diag_errors == 0) finish_query(h);
    if (diag_errors == 0 && (h->h_flags & QH_SELECT) && !(h->h_flags & QH_INSERT))
        check_extraction_record(h, h->format == QFMT_RPT);
    // Answers are taken last, for the main query and each header linked behind it, so nobody is
    // asked for input to a query that does not compile.
    if (diag_errors == 0)
        for (query_header* q = h; q; q = q->h_headers) answer_query_inputs(q, rs);
    // The array belongs to the local `params`, so the lexer's pointer to it must be withdrawn
    // before returning.
    lex_options.param_count = -1;
    lex_options.params = nullptr;
    return diag_errors == 0 ? 0 : -1;
}
