// The query compiler on real definitions against a dictionary: the plan that tvxquery -c -d
// prints (golden texts), the error listing of definitions that do not compile and the exit
// status, and compiled programs examined in process (key scores, INPUT answers).
// TVX_UPDATE_GOLDEN=1 writes the golden files from the output instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tests/tools/tvxquery/query_dict.h"
#include "tools/tvxquery/compile.h"
#include "tools/tvxquery/inputs.h"
#include "tools/tvxquery/optimise.h"

namespace fs = std::filesystem;

namespace {

const fs::path golden_dir = fs::path(TVX_TEST_DATA) / "golden";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); !from.empty() && at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

void expect_golden(const std::string& name, const std::string& text) {
    fs::path golden = golden_dir / name;
    if (std::getenv("TVX_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, read_file(golden.string())) << name;
}

struct plan_case {
    const char* name;
    const char* query;
};

class query_plan : public query_runner_p<plan_case> {};

// The plan is printed after compiling; a check run then ends without reading a record.
TEST_P(query_plan, CheckRunPrintsThePlan) {
    write_query("q.enq", GetParam().query);
    child_result r = run({"-c", "-d", "q"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    expect_golden(std::string("plan_") + GetParam().name + ".txt", r.err);
    EXPECT_EQ(read_file((work / "q.err").string()), "\n") << "no diagnostics";
}

INSTANTIATE_TEST_SUITE_P(
    cases, query_plan,
    ::testing::Values(
        // custno is in both objects: joined automatically; the ORDER BY takes orders first.
        plan_case{"auto_join", "select cname ordno amount\nfrom cust orders\nwhere custno = 5\norder by ordno\n"},
        // orders is placed second, read by its key on custno joined to the customer.
        plan_case{"join_key", "select cust.cname orders.ordno from cust orders where cust.custno = orders.custno\n"},
        // ON INDEX keeps the FROM order.
        plan_case{"from_order",
                  "select cust.cname orders.ordno from orders on index 2 cust where cust.custno = orders.custno\n"},
        plan_case{"from_order_fields",
                  "select cust.cname orders.ordno from cust orders on index custno where cust.custno = orders.custno\n"},
        // Equality on the unique key (10500) and a lower bound (200).
        plan_case{"unique_equal", "select code from note where code = 5\n"},
        plan_case{"unique_greater", "select code from note where code > 5\n"},
        // OR with a condition on another field: no range.
        plan_case{"or_other_field", "select cname from cust where custno > 5 or region = \"AB\"\n"},
        // OR of two ranges of the field: their union is a range.
        plan_case{"or_same_field", "select cname from cust where custno > 5 and custno < 9 or custno = 20\n"},
        // ORDER BY the leading part of the first object's key: no sort.
        plan_case{"order_by_key", "select custno cname from cust order by custno\n"},
        // An OPTIONAL object after every plain one.
        plan_case{"optional_last", "select cust.cname note.code from optional note cust\n"},
        plan_case{"like_between",
                  "select cname ordno seq partno from item cust orders\n"
                  "where cust.region like \"A%\" and seq between 1 and 3\n"},
        plan_case{"exists_subquery",
                  "select cname from cust\nwhere exists (select ordno from orders where orders.custno = cust.custno)\n"},
        plan_case{"group_having",
                  "select region, tot = sum(amount) from cust orders where cust.custno = orders.custno\n"
                  "group by region having sum(amount) > 10\n"
                  "format is lst\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class query_errors : public query_runner {};

// Every error of the definition is listed; the run ends with -1, seen as 255 by the parent.
TEST_F(query_errors, ListingOfADefinitionThatDoesNotCompile) {
    write_query("q.enq",
                "select cname nosuch\n"
                "from cust nothere\n"
                "where cname = 5\n"
                "order by region\n");
    child_result r = run({"-c", "q"});
    EXPECT_EQ(r.code, -1 & 0xFF);
    EXPECT_EQ(r.err.find("no query executor"), std::string::npos) << r.err;
    std::string listing = read_file((work / "q.err").string());
    expect_golden("errors.err", replace_all(listing, work.string(), "$WORK"));
    EXPECT_EQ(r.out, listing.substr(0, listing.size() - 1)) << "the listing holds what was shown";
}

struct error_case {
    const char* name;
    const char* query;
    const char* message;
};
class query_error_cases : public query_runner_p<error_case> {};

TEST_P(query_error_cases, IsReported) {
    write_query("q.enq", GetParam().query);
    child_result r = run({"-c", "q"});
    EXPECT_EQ(r.code, 255);
    std::string listing = read_file((work / "q.err").string());
    EXPECT_NE(listing.find(GetParam().message), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(
    cases, query_error_cases,
    ::testing::Values(
        error_case{"OrderNotPrefixOfGroup", "select region cname from cust group by region cname order by cname\n",
                   "GROUP BY and ORDER BY lists are different"},
        error_case{"SubqueryOfTwoColumns",
                   "select cname from cust where custno = (select custno ordno from orders)\n",
                   "Sub-query must only SELECT one field"},
        error_case{"CountOfAField", "select n = count(cname) from cust\n", "ERROR  "},
        error_case{"DuplicateClause", "select cname from cust where custno = 1 where custno = 2\n",
                   "ERROR  "},
        error_case{"NoFrom", "select cname\n", "FROM expected"},
        error_case{"Union", "select cname from cust union select cname from cust where custno = 1\n",
                   "ERROR  Statement is invalid or not known - 'union'"},
        error_case{"NotImplemented", "drop cust\n", "Statement not implemented - 'drop'"},
        error_case{"NoStatement", "cname from cust\n", "SELECT/UPDATE/INSERT/DELETE required"},
        error_case{"UnknownFormat", "select cname from cust format is nothing\n", "Unknown report format"},
        error_case{"TextAfterQuery", "select cname from cust format is csv more\n", "Unknown text after query"},
        error_case{"UndeclaredObject", "select orders.ordno from cust\n", "Object not declared in FROM clause"},
        error_case{"ObjectTwice", "select cname from cust cust\n", "Object multiply defined"},
        error_case{"AlreadySelected", "select cname cname from cust\n", "Field already selected"},
        error_case{"AggregateInWhere", "select cname from cust where count > 1\n", "ERROR  "},
        error_case{"NoSuchIndex", "select cname from cust on index 7\n", "ERROR  "},
        error_case{"InputWithoutPrompt", "select cname from cust where cname = input\n",
                   "INPUT requires a prompt in quotes"},
        error_case{"ValuesClause", "insert into note values (1)\n", "VALUES clause not implemented"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a screen nobody can answer an INPUT: the run ends with -1 instead of a silent 0.
TEST_F(query_errors, InputInABatchRunIsAnError) {
    write_query("q.enq", "select cname from cust where cname = input \"Name\"\n");
    child_result r = run({"-b", "q"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("INPUT 'Name' cannot be answered without a screen"), std::string::npos) << r.out << r.err;
}

// Compiles a definition in this process (no preprocessing): the program, or null after errors.
class query_in_process : public query_runner {
protected:
    run_settings rs;
    run_state st;
    query_header* compile(const std::string& text) {
        std::string path = root.write("work/q.enq", text);
        EXPECT_EQ(open_dictionaries(nullptr, 1), 0);
        EXPECT_EQ(open_source(path.c_str()), 0);
        diag_set_listing(root.write("work/q.err", "").c_str());
        rs = run_settings{};
        rs.query_file = "q";
        rs.offer_batch = false;
        rs.output_mode = OUT_BARS;
        int rc = compile_query(rs, st);
        close_source();
        diag_close_listing();
        return rc == 0 ? st.program : nullptr;
    }
    void TearDown() override {
        query_input_reader = nullptr;
        close_dictionaries();
        query_runner::TearDown();
    }
};

TEST_F(query_in_process, KeyScoresOfAUniqueKey) {
    query_header* h = compile("select code from note where code = 5\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(choose_plan(h, -1).key_scores, std::vector<long>{10500});
    h = compile("select code from note where code > 5\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(choose_plan(h, -1).key_scores, std::vector<long>{200});
}

TEST_F(query_in_process, ObjectStarSelectsItsFieldsInRecordOrderAtItsPlace) {
    query_header* h = compile("select ordno, cust.*, amount from cust orders where cust.custno = orders.custno\n");
    ASSERT_NE(h, nullptr);
    std::vector<std::string> names, titles;
    for (query_field* f = h->h_selected; f; f = f->f_selected) {
        names.push_back(std::string(f->object->o_name) + "." + f->f_name);
        titles.push_back(f->title);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"orders.ordno", "cust.custno", "cust.cname", "cust.region",
                                               "orders.amount"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"", "", "Customer name", "", "Order amount"}));
}

TEST_F(query_in_process, OptionalObjectComesAfterThePlainOnes) {
    query_header* h = compile("select cust.cname note.code orders.ordno from optional note cust orders\n"
                              "where cust.custno = orders.custno\n");
    ASSERT_NE(h, nullptr);
    plan_choice c = choose_plan(h, -1);
    ASSERT_EQ(c.order.size(), 3u);
    EXPECT_EQ(c.order.back(), 1) << "note, first in FROM, is read last";
}

TEST_F(query_in_process, ExpressionsCompileToChains) {
    query_header* h = compile("select cname from cust where custno = - 5 and - custno < 3\n");
    ASSERT_NE(h, nullptr);
    std::vector<int> types;
    for (query_op* op = h->where; op; op = op->next) types.push_back(op->type);
    // custno -5 = ; custno NEG 3 < ; AND
    EXPECT_EQ(types, (std::vector<int>{QOP_FIELD, QOP_LITERAL, QOP_TEST, QOP_FIELD, QOP_NEG, QOP_LITERAL, QOP_TEST,
                                       QOP_AND}));
    query_op* literal = h->where->next;
    EXPECT_EQ(*static_cast<double*>(literal->operand), -5);
    EXPECT_TRUE(literal->code & 0x0400) << "the signed bit";

    h = compile("select cname from cust where exists (select ordno from orders where orders.custno = cust.custno)\n");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->where, nullptr);
    EXPECT_EQ(h->where->type, QOP_SUBQUERY);
    EXPECT_EQ(h->where->code, SQ_EXISTS);
    EXPECT_EQ(h->where->next->type, QOP_LITERAL);
    EXPECT_EQ(h->where->next->next->code, QR_NE);
    ASSERT_NE(h->h_headers, nullptr);
    EXPECT_TRUE(h->h_headers->h_flags & QH_CORRELATED);

    h = compile("select cname from cust where custno in { 1 2 3 } or region in (\"AB\", \"CD\")\n");
    ASSERT_NE(h, nullptr);
    types.clear();
    for (query_op* op = h->where; op; op = op->next) types.push_back(op->type);
    EXPECT_EQ(types, (std::vector<int>{QOP_FIELD, QOP_CHAIN, QOP_TEST, QOP_FIELD, QOP_CHAIN, QOP_TEST, QOP_OR}));
    EXPECT_EQ(h->where->next->code, 3) << "three values";
    EXPECT_EQ(h->where->next->next->code, QR_IN_SET);
}

// List-format statements may follow a SELECT without FORMAT: the list format is implied.
TEST_F(query_in_process, ListStatementsAfterTheSelectImplyTheListFormat) {
    query_header* h = compile("select cname from cust\ntitle line 1 \"Customers\"\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->format, QFMT_LST);
    EXPECT_EQ(compile("select cname from cust where custno = 1 whatever\n"), nullptr);
    EXPECT_NE(read_file((work / "q.err").string()).find("Unknown text after query - 'whatever'"), std::string::npos);
}

// Scripted answers for the INPUT prompts, and the messages of refused answers.
std::vector<std::string> answers;
std::vector<std::string> refusals;
int scripted(const char*, const char*, int, int, char* buffer, int size) {
    if (answers.empty()) return -1;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", answers.front().c_str());
    answers.erase(answers.begin());
    return static_cast<int>(std::strlen(buffer));
}
void note_refusal(const char* text) { refusals.push_back(text); }

// A text answer is put back between quotes when the query goes to a batch queue: one holding
// both quote characters would end the literal early and the rest would become query text.
TEST_F(query_in_process, InputAnswerWithBothQuotesIsRefusedAtThePrompt) {
    query_input_reader = scripted;
    auto saved_refused = query_input_refused;
    query_input_refused = note_refusal;
    answers = {"x' or \"1\" = \"1", "O'Brien"};
    refusals.clear();
    query_header* h = compile("select cname from cust where cname = input \"Name\"\n");
    query_input_refused = saved_refused;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(refusals, std::vector<std::string>{"An answer may not hold both quote characters"});
    EXPECT_TRUE(answers.empty()) << "asked again after the refusal";
    query_op* answer = h->where->next;
    ASSERT_EQ(answer->type, QOP_LITERAL);
    EXPECT_STREQ(static_cast<char*>(answer->operand), "O'Brien");
    EXPECT_TRUE(input_answer_quotable("it's"));
    EXPECT_TRUE(input_answer_quotable("say \"hi\""));
    EXPECT_FALSE(input_answer_quotable("it's \"x\""));
}

TEST_F(query_in_process, GroupingOrderingAndCounting) {
    query_header* h = compile("select region cname from cust group by region cname order by region\n");
    ASSERT_NE(h, nullptr) << "the ORDER BY list is a prefix of the GROUP BY list";
    EXPECT_EQ(h->order_list->fl_field, h->group_list->fl_field);
    EXPECT_EQ(h->order_list->fl_next, nullptr);
    h = compile("select region cname from cust group by region cname\n");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->order_list, nullptr) << "without ORDER BY the groups give the order";
    EXPECT_NE(h->order_list->fl_next, nullptr);
    h = compile("select region, n = count(*), d = count(distinct cname) from cust group by region\n");
    ASSERT_NE(h, nullptr);
    int aggregates = 0;
    for (aggr_rec* a = h->aggregates; a; a = a->next) ++aggregates;
    EXPECT_EQ(aggregates, 2);
    EXPECT_EQ(h->aggregates->distinct, 1) << "the newest first";
    // The DISTINCT argument is carried in the output record as a hidden column.
    query_field* last = h->h_selected;
    while (last->f_selected) last = last->f_selected;
    EXPECT_STREQ(last->f_name, "cname");
    EXPECT_FALSE(last->f_flags & QF_OUTPUT);
}

// The target list may name one element of an array: the selected value goes to that element.
TEST_F(query_in_process, InsertTargetsAFieldAndOneElementOfAnArray) {
    query_header* h = compile("insert into stock (sku qty[2]) select partno seq from item\n");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->target, nullptr);
    EXPECT_STREQ(h->target->o_name, "stock");
    query_field* sku = h->targets;
    ASSERT_NE(sku, nullptr);
    query_field* qty = sku->f_selected;
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->f_selected, nullptr);
    EXPECT_EQ(sku->record_offset, 0);
    EXPECT_STREQ(qty->f_name, "qty");
    EXPECT_EQ(qty->occurs, 1);
    EXPECT_EQ(qty->record_offset, 8 + 2) << "the second element";
    EXPECT_STREQ(h->h_objects->o_name, "item") << "the target left the FROM list";

    EXPECT_EQ(compile("insert into stock (sku qty[4]) select partno seq from item\n"), nullptr);
    EXPECT_NE(read_file((work / "q.err").string()).find("Subscript expression not allowed here"), std::string::npos);
    EXPECT_EQ(compile("insert into stock (sku qty) select partno seq from item\n"), nullptr);
    EXPECT_NE(read_file((work / "q.err").string()).find("INSERTed field has different OCCURS"), std::string::npos);
}

TEST_F(query_in_process, UpdateAssignsFieldsAndElements) {
    query_header* h = compile("update stock set qty[2] = qty[1] + 1 sku = \"X\" where sku = \"A\"\n");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->h_flags & QH_UPDATE);
    ASSERT_NE(h->set, nullptr);
    EXPECT_EQ(h->set->type, QOP_ASSIGN);
    EXPECT_STREQ(static_cast<query_field*>(h->set->operand)->f_name, "qty");
    ASSERT_NE(h->set->extra, nullptr) << "the subscript chain";
    ASSERT_NE(h->set->next, nullptr);
    EXPECT_STREQ(static_cast<query_field*>(h->set->next->operand)->f_name, "sku");
    EXPECT_NE(h->where, nullptr);
    EXPECT_EQ(compile("update stock set sku = 5\n"), nullptr) << "text field, numeric value";
}

TEST_F(query_in_process, NumericInputAnswerWidensItsColumn) {
    query_input_reader = scripted;
    answers = {"12.5"};
    query_header* h = compile("select cname, n = input number \"Rate\" from cust\n");
    ASSERT_NE(h, nullptr);
    query_field* n = h->h_selected->f_selected;
    ASSERT_NE(n, nullptr);
    EXPECT_GE(n->size_word & 0x1F, 1) << std::hex << n->size_word;
    EXPECT_EQ(n->expression->type, QOP_LITERAL);
}

TEST_F(query_in_process, TextInputComparedWithANumberTakesItsType) {
    query_input_reader = scripted;
    answers = {"12.5"};
    query_header* h = compile("select cname from cust where custno > input \"Number\"\n");
    ASSERT_NE(h, nullptr);
    query_op* answer = h->where->next;
    ASSERT_EQ(answer->type, QOP_LITERAL);
    EXPECT_EQ(answer->vtype, 'N');
    EXPECT_EQ(*static_cast<double*>(answer->operand), 12.5);
}

}  // namespace
