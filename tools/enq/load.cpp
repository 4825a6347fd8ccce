// The definition loader: reset, the query, then the list-format statements or the report body.
#include "tools/enq/parser.h"
#include "tools/enq/reader.h"

namespace {

// Fills a definition from a file or from text by the same path: reset, open, parse the query, then
// read the part that its format calls for. Only a SELECT goes past the query, and a Lotus format
// reads nothing more. The result is -1 for a file that cannot be opened, otherwise that of
// parse_query, which is 1 even after errors.
int load(enq_parser& p) {
    query_def& q = p.q;
    int r = p.parse_query(true);
    if (r == 1 && (q.query_flags & QF_SELECT)) {
        if (q.rpt_format) p.read_rpt_body();
        else if (!(q.list_flags & LF_LOTUS)) p.parse_enq_statements();
    }
    p.sc.close_enq();
    return r;
}

}  // namespace

int enq_load(query_def& q, const std::string& path, const enq_dictionary* dict, enq_diag& diag) {
    q.reset();
    q.file_name = path;
    enq_parser p(q, dict, diag);
    if (p.sc.open_enq(path) < 0) {
        p.sc.report(false, EM_CANT_OPEN, path);
        return -1;
    }
    return load(p);
}

int enq_load_text(query_def& q, const std::string& text, const std::string& name, const enq_dictionary* dict,
                  enq_diag& diag) {
    // reset() leaves q.file_name alone, so it keeps its earlier value here.
    q.reset();
    enq_parser p(q, dict, diag);
    p.sc.open_text(text, name);
    return load(p);
}
