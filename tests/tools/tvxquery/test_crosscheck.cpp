// One corpus of definition files read by the query runner and by the query maintenance tool's
// parsers (tools/enq) over the same dictionary. Where the two readers agree, both accept the
// file and see the same objects, the same select-list columns and the same sort fields; the
// tool's canonical rewrite then compiles, in the runner, to the same objects, columns and
// condition chains as the original. Where they differ, each gives its own listed answer.
// The corpus: the files of crosscheck/ and the definitions the runner's plan tests write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tests/tools/tvxquery/plan_queries.h"
#include "tests/tools/tvxquery/query_dict.h"
#include "tools/enq/dictionary.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"
#include "tools/tvxquery/compile.h"

namespace fs = std::filesystem;

namespace {

// What a reader made of a definition.
struct query_view {
    std::vector<std::string> objects;  // FROM references in order ("optional " before outer ones)
    std::vector<std::string> columns;  // select-list columns, an array's occurrences each
    std::vector<std::string> order;    // sort fields
    std::vector<std::string> group;    // GROUP BY fields
    std::vector<std::string> values;   // INSERT: the SELECT's columns (the columns: its targets)
    bool operator==(const query_view&) const = default;
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}
std::ostream& operator<<(std::ostream& os, const query_view& v) {
    return os << "objects [" << joined(v.objects) << "] columns [" << joined(v.columns) << "] order ["
              << joined(v.order) << "] group [" << joined(v.group) << "] values [" << joined(v.values) << "]";
}

// One condition chain as text: fields by name, literals by value, tests by code.
std::string chain_text(const query_op* op) {
    std::string s;
    char buf[64];
    for (; op; op = op->next) {
        switch (op->type) {
        case QOP_FIELD: s += static_cast<const query_field*>(op->operand)->f_name; break;
        case QOP_LITERAL:
            if (op->vtype == 'A') s += std::string("'") + static_cast<const char*>(op->operand) + "'";
            else std::snprintf(buf, sizeof buf, "%g", *static_cast<const double*>(op->operand)), s += buf;
            break;
        case QOP_TEST: std::snprintf(buf, sizeof buf, "test%04x", op->code), s += buf; break;
        case QOP_CHAIN: s += "(" + chain_text(static_cast<const query_op*>(op->second)) + ")"; break;
        case QOP_SUBQUERY: std::snprintf(buf, sizeof buf, "subquery%d", op->code), s += buf; break;
        default: std::snprintf(buf, sizeof buf, "op%d", op->type), s += buf;
        }
        s += " ";
    }
    return s;
}

// The runner's program of a definition.
struct runner_result {
    bool ok = false;
    query_view view;
    std::vector<std::string> conditions;  // WHERE and HAVING of every query, in chain order
    std::string listing;
};

class crosscheck : public query_runner {
protected:
    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
    }
    void TearDown() override {
        close_dictionaries();
        query_runner::TearDown();
    }

    runner_result compile_in_runner(const std::string& text) {
        runner_result r;
        std::string path = root.write("work/x.enq", text);
        std::string err = (work / "x.err").string();
        std::remove(err.c_str());
        EXPECT_EQ(open_source(path.c_str()), 0);
        diag_set_listing(err.c_str());
        run_settings rs;
        rs.query_file = "x";
        rs.offer_batch = false;
        rs.output_mode = OUT_BARS;
        run_state st;
        int rc = compile_query(rs, st);
        close_source();
        diag_close_listing();
        r.listing = read_file(err);
        r.ok = rc == 0;
        if (!r.ok) return r;
        query_header* h = st.program;
        std::vector<query_object*> objects;
        for (query_object* o = h->h_objects; o; o = o->o_next)
            if (!(o->o_flags & QO_OUTER_COPY)) objects.push_back(o);
        std::sort(objects.begin(), objects.end(),
                  [](const query_object* a, const query_object* b) { return a->from_position < b->from_position; });
        if (h->target) r.view.objects.push_back(h->target->o_name);
        for (query_object* o : objects)
            r.view.objects.push_back(std::string(o->o_flags & QO_OPTIONAL ? "optional " : "") + o->o_name);
        int unnamed = 0;
        std::vector<std::string>& columns = h->target ? r.view.values : r.view.columns;
        for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) {
            std::string name = f->f_name ? f->f_name : std::to_string(++unnamed);
            if (f->occurs > 1)
                for (int i = 1; i <= f->occurs; ++i) columns.push_back(name + "[" + std::to_string(i) + "]");
            else
                columns.push_back(name);
        }
        for (query_field* f = h->targets; f; f = f->f_selected) r.view.columns.push_back(f->f_name);
        for (field_list* l = h->group_list; l; l = l->fl_next) r.view.group.push_back(l->fl_field->f_name);
        for (field_list* l = h->order_list; l; l = l->fl_next)
            r.view.order.push_back(std::string(l->fl_field->f_name) +
                                   (l->fl_field->f_flags & QF_DESCENDING ? " desc" : ""));
        for (query_header* q = h; q; q = q->h_headers) {
            r.conditions.push_back(chain_text(q->where));
            r.conditions.push_back(chain_text(q->having));
        }
        return r;
    }

    // The tool's reading: its view, or the message numbers it gave ("s" before syntax errors).
    struct tool_result {
        int result = 0;
        std::vector<std::string> messages;
        query_view view;
        std::string written;
    };
    tool_result read_in_tool(const std::string& text) {
        tool_result t;
        query_def q;
        enq_diag diag;
        t.result = enq_load_text(q, text, "x.enq", enq_files_dictionary(), diag);
        for (auto& m : diag.messages) t.messages.push_back((m.syntax ? "s" : "") + std::to_string(m.number));
        for (from_obj* o = q.objects; o; o = o->next)
            t.view.objects.push_back(std::string(o->flags & FO_OPTIONAL ? "optional " : "") + o->name);
        for (sel_field* f = q.fields; f; f = f->next) {
            if (!(f->flags & SF_SELECTED)) continue;
            t.view.columns.push_back(f->occurs > 1 ? f->name + "[" + std::to_string(f->occurrence) + "]" : f->name);
        }
        for (field_ref* r = q.order_by; r; r = r->next)
            t.view.order.push_back(r->field->name + (r->field->flags & SF_DESCENDING ? " desc" : ""));
        for (field_ref* r = q.group_by; r; r = r->next) t.view.group.push_back(r->field->name);
        for (sel_field* f = q.insert_values; f; f = f->next) t.view.values.push_back(f->name);
        // The runner orders by the groups when no ORDER BY is given (a listed difference).
        if (t.view.order.empty()) t.view.order = t.view.group;
        if (t.result == 1 && t.messages.empty()) t.written = enq_write_text(q);
        return t;
    }

    std::string said;  // what the last check run wrote
    // The real tvxquery -c: its exit status and listing.
    std::pair<int, std::string> check_run(const std::string& text) {
        write_query("c.enq", text);
        std::remove((work / "c.err").c_str());
        // No screen: a check run then asks no confirmation of a data change.
        child_result r = run({"-c", "-b", "c"});
        said = r.out + r.err;
        return {r.code, read_file((work / "c.err").string())};
    }
};

// The corpus files on which the readers agree.
std::vector<std::pair<std::string, std::string>> agreeing_corpus() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(fs::path(TVX_TEST_DATA) / "crosscheck"))
        files.push_back({e.path().filename().string(), read_file(e.path().string())});
    std::sort(files.begin(), files.end());
    for (const plan_case& p : plan_queries())
        if (std::string(p.query).find(" on index ") == std::string::npos)  // a listed difference
            files.push_back({std::string("plan ") + p.name, p.query});
    return files;
}

TEST_F(crosscheck, BothReadersAgreeOnTheCorpus) {
    for (const auto& [name, text] : agreeing_corpus()) {
        SCOPED_TRACE(name);
        auto [code, listing] = check_run(text);
        EXPECT_EQ(code, 0) << listing << said;
        EXPECT_EQ(listing, "\n") << "tvxquery -c lists nothing";
        runner_result runner = compile_in_runner(text);
        ASSERT_TRUE(runner.ok) << runner.listing;
        tool_result tool = read_in_tool(text);
        ASSERT_EQ(tool.result, 1);
        EXPECT_TRUE(tool.messages.empty()) << joined(tool.messages);
        if (text.find("update") == 0 || text.find("delete") == 0) {
            // An UPDATE or DELETE has no select list; the tool keeps its object's fields.
            EXPECT_EQ(runner.view.objects, tool.view.objects);
        } else {
            EXPECT_EQ(runner.view, tool.view);
        }
        // The tool's rewrite means to the runner what the original meant.
        runner_result again = compile_in_runner(tool.written);
        ASSERT_TRUE(again.ok) << again.listing << tool.written;
        EXPECT_EQ(again.view, runner.view) << tool.written;
        EXPECT_EQ(again.conditions, runner.conditions) << tool.written;
    }
}

// The rules in which the readers differ: the runner's listing (empty: accepted) and the tool's
// messages (none: accepted).
struct difference {
    const char* name;
    const char* text;
    const char* runner;  // a part of the runner's listing; "" when it accepts the file
    std::vector<std::string> tool;
};

TEST_F(crosscheck, TheListedDifferences) {
    const difference cases[] = {
        {"csv_format", "select cname from cust format is csv\n", "", {"15087"}},
        {"union", "select cname from cust union select cname from cust where custno = 1\n",
         "Statement is invalid or not known - 'union'", {}},
        {"ascending", "select cname region from cust order by region ascending\n", "", {"s13"}},
        {"order_in_insert", "insert into note (code) select ordno from orders order by ordno\n", "Invalid clause", {}},
        {"on_index", "select cname from cust on index 2\n", "", {"s11"}},
        {"subquery_from_at_paren", "select cname from cust where custno in (select custno from orders)\n", "",
         {"s11"}},
        {"field_twice", "select cname cname from cust\n", "Field already selected", {}},
        {"minus_first", "select - custno from cust\n", "", {"s13"}},
        {"other_statement", "drop cust\n", "Statement not implemented - 'drop'", {"15085"}},
        {"mixed_prefixes", "select cust.cname from cust where cname = \"A\"\n",
         "All references must have all or no object", {}},
        {"unknown_field", "select nosuch from cust\n", "Field not defined - 'nosuch'", {}},
        {"justify_61", "select cname from cust where cname = input justify 61 \"Name\"\n", "ERROR", {}},
        {"list_after_excel", "select cname from cust format is excel \"b.xls\"\ntitle line 1 \"T\"\n",
         "Unknown text after query", {}},
    };
    for (const difference& c : cases) {
        SCOPED_TRACE(c.name);
        auto [code, listing] = check_run(c.text);
        if (*c.runner) {
            EXPECT_EQ(code, 255);
            EXPECT_NE(listing.find(c.runner), std::string::npos) << listing;
        } else {
            EXPECT_EQ(code, 0) << listing;
            EXPECT_EQ(listing, "\n");
        }
        tool_result tool = read_in_tool(c.text);
        EXPECT_EQ(tool.messages, c.tool);
    }
}

}  // namespace
