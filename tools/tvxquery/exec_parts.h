// What the parts of the query executor share: the message numbers of its screens, the state of
// a run and the steps that call each other across the parts.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/tvxquery/compile.h"
#include "tools/tvxquery/run.h"

namespace query_exec {

// The operation texts of the I/O error screen.
constexpr int QM_OP_INSERT = 21057, QM_OP_UPDATE = 21058, QM_OP_DELETE = 21059;
// Messages of the error screens.
constexpr int QM_SUBSCRIPTING_ERROR = 21045, QM_FIELD_NAME = 21046, QM_SUBSCRIPT_VALUE = 21047,
              QM_NO_OBJECT_NAME = 21048, QM_IO_ERROR = 21049, QM_OPERATION = 21050, QM_IO_OBJECT = 21051,
              QM_IO_FILE = 21052, QM_VERSION = 21053, QM_STATUS = 21054, QM_KEY_IS = 21056;
// Messages of sub-queries.
constexpr int QM_SUBQUERY_RETURNED = 21040, QM_USE_ALL_ANY = 21041, QM_PUSHSELECT_ERROR = 21042,
              QM_CANT_RECREATE = 21044;
// Messages of the sort stage.
constexpr int QM_ERROR_SEEKING = 21033, QM_ERROR_READING = 21034, QM_SORT_MISMATCH = 21036;

// The run's settings (the work files they keep).
extern const run_settings* settings;
// The query whose rows are being sorted (the sort's callbacks).
extern query_header* sorting;

// The rows of a query kept for DISTINCT and for the sort stage.
struct query_rows {
    std::set<std::string> written;          // DISTINCT: every row written so far
    bool ran = false;
    long produced = 0;                      // combinations that reached record processing
};
query_rows& rows(query_header* h);

// exec.cpp: the steps of one row.
extern long records_tested;  // combinations of the main query that reached the innermost test
int key_number(const query_object* o);
void push_number(double v);
void run_ops(query_header* h, const query_op* op);
bool innermost_test(query_header* h);
void proc_rec(query_header* h);
// A row for the output stage; final flushes a grouped query's last group.
void process_records(query_header* h, bool final = false);
// A group whose aggregates hold their values: its aggregate columns and HAVING, then the row
// to the output stage when HAVING keeps it.
void output_group(query_header* h);
// Sets an aggregate's value for the current group: the values taken, and the sum (SUM, AVG)
// or the value (MAX, MIN) of a number.
void set_aggregate(aggr_rec* a, int32_t count, double value);
// The same for a MAX or MIN of a text: the value held in a field of the given form.
void set_aggregate_text(aggr_rec* a, int32_t count, const unsigned char* value, uint16_t size, uint16_t type);

// exec_pushed.cpp: a query that one select of the database answers whole, run as that
// select. False (nothing done) when the query is of another form, or the statement fails.
bool run_pushed(query_header* h);

// exec_join.cpp: the nested loop over the objects from o on.
// A leading part of the chosen key that positions the object: joined to a field read earlier
// (the partner), or limited to ranges by the condition.
struct key_step {
    query_field* field;
    const query_field* partner;  // null: ranged
    // The partner's value in the part's form, taken once when the object's loop starts: the
    // partner belongs to an object read earlier (or to the enclosing query's row), which stays as
    // it is while this object is read. An UPDATE may change it meanwhile and takes it every time.
    std::vector<unsigned char> partner_value;
    bool fixed = false;
};
// The steps of the object's chosen key: its leading parts while joined or ranged.
std::vector<key_step> key_steps(const query_header* h, const query_object* o);
void blank_record(query_object* o);
bool changes_records(const query_header* h, const query_object* o);
void join_loop(query_header* h, query_object* o);

// exec_files.cpp: the sort stage, the output layout, the objects and the work files.
void sort_stage(query_header* h);
// The sort key of an output record (the ORDER BY fields' bytes in order) into key: its length.
int sort_key_of(const query_header* h, const unsigned char* row, char* key);
int sort_key_size(const query_header* h);
// Two sort keys compared as the sort stage orders them.
int compare_sort_keys(const query_header* h, const char* a, const char* b);
void write_sort_row(query_header* h);
void remove_sort_file(query_header* h);
void lay_out(query_header* h);
int open_objects(query_header* program);
void close_objects(query_header* program);
void prepare_work_file(query_header* sub);
void write_work_row(query_header* sub);
void remove_work_file(query_header* sub);

// exec_subquery.cpp: a sub-query run where the chain pushes its value or its test.
const query_op* pushselect(query_header* h, const query_op* op);

}  // namespace query_exec
