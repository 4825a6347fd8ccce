// Writing a query_def back as a definition file in the canonical layout, and saving it safely.
#pragma once

#include <string>

#include "tools/enq/diag.h"
#include "tools/enq/model.h"

// The whole definition as text. With comment_mode every line begins with "//". (INSERT values
// given by input fields get generated value names, which are kept in the model.)
std::string enq_write_text(query_def& q, bool comment_mode = false);
// The comments and the query clauses alone, as the whole text has them (no format part).
std::string enq_write_query_text(query_def& q);
// The kept UNION parts as source text, without the leading "union".
std::string enq_union_source(const union_text& u);

// Writes the definition to q.file_name: a temporary file beside it is written, flushed to the
// disc and renamed over the old file, so a failed save leaves the old file as it was. On
// failure "Can't overwrite 'name'" (15180) is reported and q stays marked modified: 0 or -1.
int enq_save(query_def& q, enq_diag& diag, bool comment_mode = false);
// The same for any text: 0, or -1 with the reason in *why.
int enq_write_file(const std::string& path, const std::string& text, std::string* why);
