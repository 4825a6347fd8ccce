// The query program: what the query compiler makes of a definition and the optimiser and the
// executor work on. One header per query (the main query, then each sub-query directly after
// the query that holds it), the objects of its FROM list, its fields, the lists that order and
// group them, its aggregates and chains of expression operations. Every record is zero-filled
// memory that lives until the program ends (never freed one by one); links are plain pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/op_codes.h"

struct query_field;
struct query_object;
struct query_op;
struct aggr_rec;

// A list of fields (GROUP BY, ORDER BY).
struct field_list {
    field_list* fl_next;
    query_field* fl_field;
};

// h_flags.
enum : uint16_t {
    QH_SELECT = 0x0001,
    QH_INSERT = 0x0002,      // set together with QH_SELECT for INSERT ... SELECT
    QH_UPDATE = 0x0004,
    QH_DELETE = 0x0008,
    QH_DISTINCT = 0x0010,
    QH_SELECT_ALL = 0x0020,  // "SELECT *"
    QH_NO_ROW_YET = 0x0040,  // set when made and before every run of a sub-query
    QH_CORRELATED = 0x0080,  // refers to objects of an enclosing query
    QH_FORCED_ORDER = 0x0100,// an object has ON INDEX: the FROM order is kept
};

struct query_header {
    query_header* parent;       // the enclosing query; null for the main query
    query_header* h_headers;    // next header of the program's chain
    unsigned char* h_outbuf;    // output record (full size bytes)
    unsigned char* h_prev_outbuf;  // the previous row, same size
    query_object* h_objects;    // newest first after compiling; extraction order after planning
    query_object* target;       // the object INSERT writes to
    query_field* h_fields;      // every field, newest first (f_next)
    query_field* h_selected;    // the select list (f_selected): output columns, then hidden ones
    query_field* targets;       // INSERT: the target fields in order (f_selected)
    field_list* group_list;
    query_op* where;
    query_op* having;
    field_list* order_list;     // emptied when the extraction order already gives this order
    field_list* sorted_by;      // the order list kept after the sort stage
    aggr_rec* aggregates;
    query_op* set;              // UPDATE's assignments
    int16_t has_inputs;         // INPUT operands to answer
    char* file_name;            // extraction file (main query) or work file (sub-query)
    int32_t h_numrecs;          // records produced so far
    int16_t object_count;
    uint16_t h_flags;
    int16_t h_xtrsize;          // output record length
    int16_t full_size;          // output plus hidden columns
    int16_t h_fd;               // extraction or work file; -1 or 0 when none
    int16_t sort_fd;            // sort work file; -1 when none
    char* sort_file_name;
    int16_t format;             // FORMAT clause (QFMT_*)
    char* excel_book;           // EXCEL workbook name
    bool need_sort;             // the plan does not give the ORDER BY order
};

// FORMAT clause of the main query.
enum : int16_t { QFMT_NONE = 0, QFMT_LST = 1, QFMT_RPT = 2, QFMT_LOTUS = 3, QFMT_EXTERNAL = 4, QFMT_EXCEL = 5 };

// o_flags.
enum : uint16_t {
    QO_OUTER_COPY = 0x0040,  // a copy of an object of an enclosing query
    QO_OPTIONAL = 0x0080,    // OPTIONAL or OUTER
    QO_UNDECLARED = 0x0100,  // named but not declared in the FROM list
    QO_ALL_FIELDS = 0x0200,  // load every field (INSERT target, files of type "E")
    QO_STAR = 0x0400,        // every field selected ("object.*", INSERT without a field list)
};

struct key_part {
    key_part* next;
    query_field* field;
    uint8_t descending;
};

struct key_node {
    key_node* next;
    key_part* parts;
    uint8_t key_number;
    uint8_t unique;          // 1: no duplicate keys
};

struct query_object {
    char* o_name;            // the name inside the query
    query_object* o_next;
    unsigned char* descriptor;  // record descriptor from the dictionary (carries the run-time number)
    query_field* field_chain;   // the fields to read (f_fldobj)
    char* file_name;
    key_node* keys;
    void* key_descriptions;     // for file types "I" and "M"
    unsigned char* record;
    query_field* star_position; // "object.*": the select-list entry its fields follow
    int32_t record_count;       // 999 when unknown
    int16_t dict_number;
    int16_t key_prefix;         // bytes of the chosen key joined or ranged; -1 none
    uint16_t o_flags;
    int16_t forced_key;         // ON INDEX; 0 none
    int16_t record_size;        // 1 to 4096
    int16_t dict_entry;         // -1 for a name not (yet) known
    int16_t o_fd;            // the open file's handle; -1 while closed
    struct dict_object* access;  // the record layer's handle while open
    int16_t from_position;      // 1-based
    char file_type;
    char version;
    char type_detail;
    int16_t security;        // the dictionary's level for the object
    int16_t dict_id;         // the object's id in its dictionary
    key_node* chosen_key;    // the key the plan reads by; null for none
    query_object* from_next; // the objects in FROM order
};

// f_flags.
enum : uint16_t {
    QF_OUTPUT = 0x0002,
    QF_CALCULATED = 0x0004,
    QF_RANGED = 0x0008,
    QF_EQUAL_RANGE = 0x0010,
    QF_JOINED = 0x0020,      // joined to a field of an object read earlier
    QF_COPIED = 0x0040,      // copied for another object of the same name (automatic join)
    QF_DESCENDING = 0x0080,  // ORDER BY descending
    QF_LITERAL = 0x0100,     // a single literal or INPUT
    QF_NEEDED = 0x0200,      // in the output record (aggregate argument, INSERT target, group or sort field)
    QF_FROM_AGGREGATES = 0x0400,
    QF_OUTER = 0x0800,       // belongs to an object of an enclosing query
};

constexpr int QF_NAME_MAX = 30;
constexpr int QF_TITLE_SIZE = 80;   // 79 characters and the NUL

struct range_node {
    query_op* low;           // literal or constant; null for none
    query_op* high;
    uint16_t flags;          // RN_LOW_INCLUSIVE, RN_HIGH_INCLUSIVE
    range_node* next;
};
enum : uint16_t { RN_LOW_INCLUSIVE = 1, RN_HIGH_INCLUSIVE = 2 };

struct query_field {
    char* f_name;            // null for an unnamed calculated column
    query_field* f_next;
    query_object* object;    // null for a calculated column
    query_field* f_fldobj;   // next field of the same object; QF_UNLINKED when fresh
    query_field* f_join;     // ring of equal fields; alone: itself
    query_field* f_selected;
    int16_t occurs;          // at least 1
    uint16_t size_word;
    int16_t element_length;
    char type;
    char declared_type;      // 0 for calculated columns
    int16_t dict_index;      // -1 for a calculated column
    int16_t dict_number;
    range_node* ranges;
    range_node* current_range;
    query_op* expression;    // a calculated column's chain
    int16_t record_offset;
    int16_t output_offset;
    uint16_t f_flags;
    char title[QF_TITLE_SIZE];
};
// The f_fldobj of a field that is not linked into its object's chain yet.
extern query_field* const QF_UNLINKED;

struct aggr_rec {
    aggr_rec* next;
    int32_t function;        // token code of COUNT, SUM, AVG, MAX, MIN
    int16_t distinct;
    uint16_t size_word;
    void* value;             // 8-byte double, or a text buffer
    int32_t count;           // values taken in the current group
    query_op* argument;
};

// query_op types.
enum : uint8_t {
    QOP_NOTHING = 0,
    QOP_TEST = 1,            // compare the two top values; follow the jump chain
    QOP_AND = 2,
    QOP_OR = 3,
    // The arithmetic operators are the operations table's own: the engine's arith_op runs them.
    QOP_MUL = OP_MUL, QOP_DIV = OP_DIV, QOP_ADD = OP_ADD, QOP_SUB = OP_SUB, QOP_REM = OP_MOD, QOP_NEG = OP_NEG,
    QOP_FIELD = 10,          // push a field element (subscript chain in extra)
    QOP_LITERAL = 11,
    QOP_CHAIN = 12,          // run a sub-chain
    QOP_FUNCTION = 13,       // built-in function operand with code arguments
    QOP_ASSIGN = 14,         // UPDATE assignment
    QOP_JUMP = 18,
    QOP_AGGREGATE = 24,
    QOP_INPUT = 25,          // becomes a literal once answered
    QOP_SUBQUERY = 26,
    QOP_FIELD_REF = 27,
    QOP_FIELD_REF2 = 66,
};

// Relational codes of a test (QOP_TEST); QR_NEGATED marks a LIKE or IN whose result is inverted.
enum : uint16_t {
    QR_EQ = 0x1000, QR_GT = 0x2000, QR_GE = 0x3000, QR_LT = 0x4000, QR_LE = 0x5000, QR_NE = 0x6000,
    QR_BETWEEN = 0x3001, QR_IN = 0x1000, QR_IN_SET = 0x1001, QR_LIKE = 0x1004,
    QR_NEGATED = 0x0800,
    QR_RELATION = 0xF000,    // the relation part of a code
};

// Sub-query kinds (QOP_SUBQUERY code).
enum : uint16_t { SQ_VALUE = 0, SQ_ALL = 1, SQ_ANY = 2, SQ_IN = 3, SQ_EXISTS = 4 };

// An INPUT operand: what to ask and, once answered, the answer.
struct query_input {
    char* prompt;
    char* help;
    char type;               // A, D, N or T
    uint8_t letter_case;     // 1 upper, 2 lower
    int16_t justify;         // 0 none
    int16_t number;          // 1, 2, ... in the order of the text, main query and sub-queries alike
    char* answer_text;       // the answer as the batch rewrite writes it (numbers as typed, dates
                             // and times in their default picture)
};

struct query_op {
    query_op* next;
    uint8_t type;
    uint16_t code;           // literal size word, relational code, argument or subscript count
    void* operand;           // field, literal value (double or text), input, aggregate, header
    void* second;            // QOP_ASSIGN: value chain; QOP_CHAIN: the sub-chain
    void* extra;             // subscript chain
    char vtype;              // the type letter of a value operation
};

// Records made in the arena, zero-filled with the start values of the model.
query_header* new_query_header(query_header* parent);  // QH_NO_ROW_YET, no files
query_object* new_query_object(query_header* h, const char* name);  // linked first into h_objects
query_field* new_query_field(query_header* h, const char* name);    // linked first into h_fields
query_field* new_calc_field(query_header* h, const char* name);     // name may be null
field_list* new_field_list(field_list** head, query_field* f);     // appended
query_op* new_query_op(uint8_t type);
// Zero-filled memory of the program's records (keys, aggregates, values), kept to the end.
void* query_zalloc(size_t n);
char* query_strsave(const char* text);

// The header chain starting at the main query: a sub-query's header goes directly after the
// header of the query that holds it.
void insert_subquery_header(query_header* holder, query_header* sub);

// Puts two fields into one join ring.
void join_fields(query_field* a, query_field* b);

// Diagnostic dumps: set the record, then print it on standard output (the object, field and list
// dumps then move on to the next record, so repeated calls walk a chain).
void set_dump_header(const query_header* h);
void dump_header();
void set_dump_object(const query_object* o);
void dump_object();
void set_dump_field(const query_field* f);
void dump_field();
void set_dump_list(const field_list* l);
void dump_list();
