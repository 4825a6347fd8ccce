// What the expression compiler needs of the statement compilers above it: field, object, report
// and mode look-ups and the aggregate and field entries of queries; and the table-version
// bookkeeping. The compiler installs its look-ups (compiler_init); until then each one ends the
// run with an internal error.
#pragma once

#include <cstdint>

struct expr_lookups {
    // Emits a field reference for the name (push_field with its subscript): 0, or 1 after an
    // error (the statement is skipped).
    int (*emit_field)(const char* name);
    // Offset of the field record for [object.]name, 0 when unknown (error reported); *object gets
    // the object of a prefix (or 0). Merges the field's type into expr_type.
    uint32_t (*field_of)(const char* name, uint32_t* object);
    // Offset of the user-defined mode of that name; -1 for "show" when no such mode exists; else 0.
    int32_t (*mode_of)(const char* name);
    // Offset of the object or report of that name, 0 when unknown (error reported).
    uint32_t (*object_of)(const char* name);
    uint32_t (*report_of)(const char* name);
    // Inside a query: a new aggregate record for the function token with the argument's chain (0
    // for a count of rows); its offset.
    uint32_t (*new_aggregate)(int32_t token, bool distinct, uint32_t chain);
    // Inside a query: the field entry for the name in the object entry (0: any object of the
    // query), created when needed; 0 when the field does not exist.
    uint32_t (*query_field)(uint32_t object_entry, const char* name);
};

// The look-ups in force.
extern expr_lookups expr_calls;
void expr_lookups_install(const expr_lookups& lookups);

// Raises the version of the table being compiled to n (3 to 7).
void max_opt_ver(int n);
extern int opt_version;  // the version of the table being compiled, 3 at the start of each file
