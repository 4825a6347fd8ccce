// The query compiler on real definitions against a dictionary: the plan that tvxquery -c -d
// prints (golden texts), the error listing of definitions that do not compile and the exit
// status, and compiled programs examined in process (key scores, INPUT answers).
// TVX_UPDATE_GOLDEN=1 writes the golden files from the output instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tests/tools/tvxquery/plan_queries.h"
#include "tests/tools/tvxquery/query_dict.h"
#include "tools/tvxquery/compile.h"
#include "tools/tvxquery/inputs.h"
#include "tools/tvxquery/optimise.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

const fs::path golden_dir = fs::path(TVX_TEST_DATA) / "golden";

// Each search resumes behind the text just inserted, so a replacement that contains `from` is not
// replaced again: "aa" with "a" to "ab" gives "abab". An empty `from` would match at every
// position, so the loop test stops at once and the string comes back unchanged.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); !from.empty() && at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

void expect_golden(const std::string& name, const std::string& text) {
    expect_golden_file((golden_dir / name).string(), text);
}

class query_plan : public query_runner_p<plan_case> {};

// The plan is printed after compiling; a check run then ends without reading a record.
TEST_P(query_plan, CheckRunPrintsThePlan) {
    write_query("q.enq", GetParam().query);
    child_result r = run({"-c", "-d", "q"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    expect_golden(std::string("plan_") + GetParam().name + ".txt", r.err);
    // A listing without messages is a single newline, not an empty file.
    EXPECT_EQ(read_file((work / "q.err").string()), "\n") << "no diagnostics";
}

INSTANTIATE_TEST_SUITE_P(
    cases, query_plan, ::testing::ValuesIn(plan_queries()),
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
    // The listing may name the work directory, which differs from run to run; it is replaced so
    // that the golden text stays the same.
    expect_golden("errors.err", replace_all(listing, work.string(), "$WORK"));
    // The listing ends with one character more than what was printed, a newline, so the last one
    // is cut off before comparing.
    EXPECT_EQ(r.out, listing.substr(0, listing.size() - 1)) << "the listing holds what was shown";
}

struct error_case {
    const char* name;
    const char* query;
    // A fragment that must occur somewhere in the listing; further errors do not disturb the case.
    // "ERROR  " alone accepts an error of whatever wording.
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

// The names become part of the gtest names, so they have to be unique and hold only letters,
// digits and underscores.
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
        error_case{"ValuesClause", "insert into note values (1)\n", "VALUES clause not implemented"},
        // A sub-query stands only where a value of a condition does: not in a subscript, nor
        // in an aggregate's argument.
        error_case{"SubqueryInASubscript",
                   "select sku from stock where qty[(select seq from item where ordno = 1)] = 1\n",
                   "Illegal use of SELECT statement"},
        error_case{"SubqueryInAnAggregate",
                   "select region from cust group by region having sum((select amount from orders)) > 1\n",
                   "Illegal use of SELECT statement"}),
    [](const auto& info) { return std::string(info.param.name); });

// Golden error listings of definitions that break the rules of functions, sub-queries and sets:
// the whole listing, and the exit status (-1 as 255 after an error; 0 when only warned).
struct listing_case {
    // Serves both as test name and in the golden file's name, listing_sum_array.err for sum_array,
    // so renaming a case means renaming its file.
    const char* name;
    const char* query;
    // Exit status seen by the parent: 0 in the one case that only warns, 255 in the others.
    int code;
};
class query_error_listings : public query_runner_p<listing_case> {};

TEST_P(query_error_listings, WriteTheGoldenListing) {
    write_query("q.enq", GetParam().query);
    child_result r = run({"-c", "q"});
    EXPECT_EQ(r.code, GetParam().code) << r.out << r.err;
    std::string listing = read_file((work / "q.err").string());
    expect_golden(std::string("listing_") + GetParam().name + ".err", replace_all(listing, work.string(), "$WORK"));
}

INSTANTIATE_TEST_SUITE_P(
    cases, query_error_listings,
    ::testing::Values(
        // SUM_ARRAY is warned about; the query still compiles.
        listing_case{"sum_array", "select sku, t = sum_array(qty, 1, 3) from stock\n", 0},
        // Arguments naming a field take the field itself, never one element of it.
        listing_case{"field_argument_subscripted", "select sku, t = sum_array(qty[1], 1, 3) from stock\n", 255},
        // Objects and reports of a program are no arguments in a query.
        listing_case{"object_argument", "select cname, f = file_name(cust) from cust\n", 255},
        listing_case{"report_argument", "select cname, p = page_no(cust) from cust\n", 255},
        // Each argument's type must fit its kind, repeated values the first one's type.
        listing_case{"argument_types",
                     "select cname, a = asc(custno) from cust\n"
                     "where abs(cname) > 1 or idx(1, 2, \"x\") > 0\n",
                     255},
        listing_case{"argument_counts", "select cname, a = abs(custno, 2), b = a_and(custno) from cust\n", 255},
        listing_case{"distinct_of_max", "select region, m = max(distinct custno) from cust group by region\n", 255},
        // EXISTS stands only where a condition of its own is expected.
        listing_case{"exists_as_value",
                     "select cname, e = exists (select ordno from orders) from cust\n"
                     "where custno = exists (select ordno from orders where ordno = 10)\n",
                     255},
        // A single-value sub-query standing for a condition needs EXISTS.
        listing_case{"exists_required",
                     "select cname from cust\nwhere (select ordno from orders where ordno = 10)\n"
                     "having select ordno from orders\n",
                     255},
        // Sub-queries stand in conditions only.
        listing_case{"select_outside_conditions",
                     "select cname, n = (select ordno from orders where ordno = 10) from cust\n"
                     "where abs((select ordno from orders where ordno = 10)) > 1\n",
                     255},
        listing_case{"select_in_set", "select cname from cust\nwhere custno in {1, (select ordno from orders)}\n", 255},
        listing_case{"select_in_update", "update cust set custno = (select ordno from orders where ordno = 10)\n", 255},
        // A set compares with = and != only, and holds at least one value.
        listing_case{"set_operators",
                     "select cname from cust where custno < {1, 2}\nor {1, 2} = custno\nor custno = {}\n", 255}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a screen nobody can answer an INPUT: the run ends with -1 instead of a silent 0.
TEST_F(query_errors, InputInABatchRunIsAnError) {
    write_query("q.enq", "select cname from cust where cname = input \"Name\"\n");
    // There is no -c here, so the query would go on to run; the status shows that the unanswered
    // INPUT stops it, and the message on standard output names the prompt.
    child_result r = run({"-b", "q"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("INPUT 'Name' cannot be answered without a screen"), std::string::npos) << r.out << r.err;
}

// Compiles a definition in this process (no preprocessing): the program, or null after errors.
class query_in_process : public query_runner {
protected:
    run_settings rs;
    run_state st;
    // Writes the text, opens dictionaries and source, directs the listing, compiles and closes.
    // Settings and listing are set up anew each time, so a test can call it repeatedly. A null
    // return leaves the reasons in work/q.err for the test to read.
    query_header* compile(const std::string& text) {
        std::string path = root.write("work/q.enq", text);
        EXPECT_EQ(open_dictionaries(nullptr, 1), 0);
        EXPECT_EQ(open_source(path.c_str()), 0);
        diag_set_listing(root.write("work/q.err", "").c_str());
        rs = run_settings{};
        rs.query_file = "q";
        // With no batch queue on offer, answers to INPUT are compiled into the chains as literals,
        // which several tests below rely on.
        rs.offer_batch = false;
        rs.output_mode = OUT_BARS;
        int rc = compile_query(rs, st);
        // Done after success and failure alike. The listing must be closed before a test reads
        // q.err, or messages still buffered could be missing.
        close_source();
        diag_close_listing();
        return rc == 0 ? st.program : nullptr;
    }
    void TearDown() override {
        // The reader is a global: a scripted one left in place would answer the prompts of the
        // next test. The dictionaries are closed before the base class takes its turn.
        query_input_reader = nullptr;
        close_dictionaries();
        query_runner::TearDown();
    }
};

TEST_F(query_in_process, KeyScoresOfAUniqueKey) {
    query_header* h = compile("select code from note where code = 5\n");
    ASSERT_NE(h, nullptr);
    // -1 leaves the choice between the exact and the greedy search to choose_plan. The scores are
    // pinned as numbers, so a change of weights shows up here: on the same key the equality scores
    // 10500 and the range 200.
    EXPECT_EQ(choose_plan(h, -1).key_scores, std::vector<long>{10500});
    h = compile("select code from note where code > 5\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(choose_plan(h, -1).key_scores, std::vector<long>{200});
}

TEST_F(query_in_process, ObjectStarSelectsItsFieldsInRecordOrderAtItsPlace) {
    query_header* h = compile("select ordno, cust.*, amount from cust orders where cust.custno = orders.custno\n");
    ASSERT_NE(h, nullptr);
    std::vector<std::string> names, titles;
    // The star stands in the middle of the list to show that its fields take its place instead of
    // going to one end. Both objects have a custno, so each name is qualified by its object. The
    // query text gives no titles; they come with the fields from the dictionary, and a field
    // without one has an empty title.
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
    // Plan orders hold positions in the FROM list counted from 1: note is 1, cust 2, orders 3.
    // Only the last place is pinned; the order of cust and orders is left open.
    EXPECT_EQ(c.order.back(), 1) << "note, first in FROM, is read last";
}

TEST_F(query_in_process, ExpressionsCompileToChains) {
    // Chains are in postfix order, operands before the operation that uses them. The minus before
    // a constant is folded into the literal, so -5 needs no QOP_NEG; the minus before a field
    // becomes an operation of its own.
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

    // EXISTS compiles to a count compared with a number: the sub-query, a literal and a != test.
    // The inner query names cust, which belongs to the outer one, and that makes it correlated.
    h = compile("select cname from cust where exists (select ordno from orders where orders.custno = cust.custno)\n");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->where, nullptr);
    EXPECT_EQ(h->where->type, QOP_SUBQUERY);
    EXPECT_EQ(h->where->code, SQ_EXISTS);
    EXPECT_EQ(h->where->next->type, QOP_LITERAL);
    EXPECT_EQ(h->where->next->next->code, QR_NE);
    ASSERT_NE(h->h_headers, nullptr);
    EXPECT_TRUE(h->h_headers->h_flags & QH_CORRELATED);

    // The values of a set may stand in braces or parentheses, with blanks or commas between them.
    // The set becomes one QOP_CHAIN whose code is the number of values, so each IN adds three
    // operations: field, chain, test.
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
    // "whatever" starts no list statement, so nothing implies a format and the word is reported as
    // text after the query.
    EXPECT_EQ(compile("select cname from cust where custno = 1 whatever\n"), nullptr);
    EXPECT_NE(read_file((work / "q.err").string()).find("Unknown text after query - 'whatever'"), std::string::npos);
}

// Scripted answers for the INPUT prompts, and the messages of refused answers.
std::vector<std::string> answers;
std::vector<std::string> refusals;
// Stands in for the screen: each call takes the next answer from the front of the list, and -1
// reports that none is left. An answer longer than the buffer is cut by snprintf to size - 1
// characters, and the returned length is that of the cut text. Fill the list before compiling,
// since the prompts are asked during compile_query.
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
    // TearDown resets the reader but not this callback, so it is saved here and put back right
    // after the compile, before an ASSERT can leave the test.
    auto saved_refused = query_input_refused;
    query_input_refused = note_refusal;
    // The first answer holds both quote characters and is refused; the second holds only an
    // apostrophe and can be put between double quotes.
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
    // One kind of quote can be enclosed in the other; only a text with both kinds has no enclosing
    // quote left.
    EXPECT_TRUE(input_answer_quotable("it's"));
    EXPECT_TRUE(input_answer_quotable("say \"hi\""));
    EXPECT_FALSE(input_answer_quotable("it's \"x\""));
}

// Only the sub-query's own operation stands in the chain; a value in parentheses stays a value.
TEST_F(query_in_process, SubqueriesInConditionsCompile) {
    // The doubled parentheses add no operation: the first condition is sub-query, literal, test,
    // as it would be without them.
    query_header* h = compile("select cname from cust where ((select ordno from orders where ordno = 10)) > 1\n"
                              "or not exists (select ordno from orders)\n");
    ASSERT_NE(h, nullptr) << read_file((work / "q.err").string());
    std::vector<int> types;
    for (query_op* op = h->where; op; op = op->next) types.push_back(op->type);
    EXPECT_EQ(types, (std::vector<int>{QOP_SUBQUERY, QOP_LITERAL, QOP_TEST, QOP_SUBQUERY, QOP_LITERAL, QOP_TEST,
                                       QOP_OR}));
    // This is the sixth operation, the test of the second condition. EXISTS alone compares with
    // !=, and NOT turns that into = instead of adding an operation.
    EXPECT_EQ(h->where->next->next->next->next->next->code, QR_EQ) << "NOT EXISTS: the count equals 0";
}

// x = {a, b} is x IN {a, b}; x != {a, b} and x <> {a, b} are its negation.
TEST_F(query_in_process, SetsAfterEqualAndNotEqual) {
    // Whatever the operator, the chain has the same three operations. The difference is only in
    // the test's code, where a negated one carries QR_NEGATED beside QR_IN_SET.
    for (const char* op : {"=", "!=", "<>"}) {
        query_header* h = compile(std::string("select cname from cust where region ") + op + " {\"AB\", \"EF\"}\n");
        ASSERT_NE(h, nullptr) << op << read_file((work / "q.err").string());
        std::vector<int> types;
        for (query_op* o = h->where; o; o = o->next) types.push_back(o->type);
        EXPECT_EQ(types, (std::vector<int>{QOP_FIELD, QOP_CHAIN, QOP_TEST})) << op;
        EXPECT_EQ(h->where->next->code, 2) << op;
        uint16_t expected = std::string(op) == "=" ? QR_IN_SET : QR_IN_SET | QR_NEGATED;
        EXPECT_EQ(h->where->next->next->code, expected) << op;
    }
    query_header* h = compile("select cname from cust where not region = {\"AB\"}\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->where->next->next->code, QR_IN_SET | QR_NEGATED);
}

// Field arguments compile to a field reference operation holding the field; other arguments to
// sub-chains; all before the function's own operation.
TEST_F(query_in_process, FunctionArgumentsByKind) {
    query_header* h = compile("select sku, t = sum_array(qty, 1, 3) from stock\n");
    ASSERT_NE(h, nullptr);
    query_field* t = h->h_selected->f_selected;
    ASSERT_NE(t, nullptr);
    std::vector<int> types;
    // The three arguments give three operations ahead of QOP_FUNCTION: a field reference for qty
    // and a chain each for 1 and 3. The reference's operand is the field itself, not a value read
    // from it.
    for (query_op* op = t->expression; op; op = op->next) types.push_back(op->type);
    EXPECT_EQ(types, (std::vector<int>{QOP_FIELD_REF, QOP_CHAIN, QOP_CHAIN, QOP_FUNCTION}));
    EXPECT_STREQ(static_cast<query_field*>(t->expression->operand)->f_name, "qty");
    EXPECT_NE(read_file((work / "q.err").string()).find("WARNING  SUM-ARRAY not implemented for SELECT"),
              std::string::npos);
}

// INPUTs are numbered in the order of the text, across the main query and its sub-queries, while
// the answers are asked query by query; the answers are kept as the batch rewrite writes them.
TEST_F(query_in_process, InputsForABatchQueueAreNumberedInTheOrderOfTheText) {
    query_input_reader = scripted;
    // In the order of asking, which is not the order of the text: Due, First and Region belong to
    // the main query, Order to the sub-query asked after it. " 7 " has blanks to be trimmed, and
    // the first answer is empty to show what is kept for an empty date.
    answers = {"", "12", "AB", " 7 "};
    std::string path = root.write("work/q.enq",
                                  "select cname, due = input date \"Due\" from cust\n"
                                  "where custno = input number \"First\"\n"
                                  "and exists (select ordno from orders where orders.custno = cust.custno\n"
                                  "            and ordno > input number \"Order\")\n"
                                  "and region = input \"Region\"\n");
    ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
    ASSERT_EQ(open_source(path.c_str()), 0);
    diag_set_listing(root.write("work/q.err", "").c_str());
    rs = run_settings{};
    rs.query_file = "q";
    // The reason for not using compile(), which sets this to false. With it the INPUTs stay in the
    // chains as QOP_INPUT, holding number and answer text, instead of turning into literals.
    rs.offer_batch = true;
    rs.output_mode = OUT_BARS;
    std::vector<std::string> prompts;
    // A lambda without captures cannot use the local prompts, but it can use a static, so the
    // vector is reached through this pointer. It is valid only while the test runs; TearDown takes
    // the reader away afterwards.
    static std::vector<std::string>* asked;
    asked = &prompts;
    query_input_reader = [](const char* prompt, const char* help, int column, int width, char* buffer, int size) {
        asked->push_back(prompt);
        return scripted(prompt, help, column, width, buffer, size);
    };
    int rc = compile_query(rs, st);
    close_source();
    diag_close_listing();
    ASSERT_EQ(rc, 0) << read_file((work / "q.err").string());
    EXPECT_EQ(prompts, (std::vector<std::string>{"Due?", "First?", "Region?", "Order?"}));
    std::map<std::string, std::pair<int, std::string>> numbered;
    // A lambda cannot name itself while its own type is being deduced, so it receives itself as
    // self in order to recurse into sub-chains. A null chain ends at once, which covers fields
    // without an expression.
    auto note = [&](query_op* chain, auto&& self) -> void {
        for (query_op* op = chain; op; op = op->next)
            if (op->type == QOP_INPUT) {
                auto* in = static_cast<query_input*>(op->operand);
                numbered[in->prompt] = {in->number, in->answer_text ? in->answer_text : "(none)"};
            } else if (op->type == QOP_CHAIN) {
                self(static_cast<query_op*>(op->second), self);
            }
    };
    for (query_header* q = st.program; q; q = q->h_headers) {
        note(q->where, note);
        for (query_field* f = q->h_selected; f; f = f->f_selected) note(f->expression, note);
    }
    // The numbers follow the text: Order is 3 and Region 4, although Region was asked first. An
    // INPUT the walk did not find would show up as 0 with an empty text, since operator[] creates
    // the entry.
    EXPECT_EQ(numbered["Due"], (std::pair<int, std::string>{1, "0"})) << "an empty date";
    EXPECT_EQ(numbered["First"], (std::pair<int, std::string>{2, "12"}));
    EXPECT_EQ(numbered["Order"], (std::pair<int, std::string>{3, "7"}));
    EXPECT_EQ(numbered["Region"], (std::pair<int, std::string>{4, "AB"}));
}

TEST_F(query_in_process, GroupingOrderingAndCounting) {
    query_header* h = compile("select region cname from cust group by region cname order by region\n");
    ASSERT_NE(h, nullptr) << "the ORDER BY list is a prefix of the GROUP BY list";
    // Both lists refer to the same field object, so the pointers can be compared. ORDER BY keeps
    // its own, shorter list; it is not extended to the length of the GROUP BY list.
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
    // Without QF_OUTPUT the column is left out of the extraction file's layout, though it is
    // linked in the selected list.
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
    // sku takes the first 8 bytes and each element of qty 2, so qty[2] lies at 8 + (2 - 1) * 2 =
    // 10. With occurs 1 it counts as a single field, which matches one selected value.
    EXPECT_EQ(qty->record_offset, 8 + 2) << "the second element";
    EXPECT_STREQ(h->h_objects->o_name, "item") << "the target left the FROM list";

    // The element's offset is fixed while compiling, so a subscript that is not accepted is
    // refused there and not left to the run.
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
    // The set chain has one QOP_ASSIGN per assignment, in the order of the text: operand is the
    // field assigned to, extra the chain of its subscript, next the following assignment.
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
    // 12.5 has one decimal, and the low five bits of the size word must have made room for it, so
    // the column's size depends on the answer given during the compile.
    EXPECT_GE(n->size_word & 0x1F, 1) << std::hex << n->size_word;
    EXPECT_EQ(n->expression->type, QOP_LITERAL);
}

TEST_F(query_in_process, TextInputComparedWithANumberTakesItsType) {
    query_input_reader = scripted;
    answers = {"12.5"};
    // The INPUT names no type and so asks for text. custno makes the comparison numeric, so the
    // answer is converted and its literal holds the double 12.5, not characters.
    query_header* h = compile("select cname from cust where custno > input \"Number\"\n");
    ASSERT_NE(h, nullptr);
    query_op* answer = h->where->next;
    ASSERT_EQ(answer->type, QOP_LITERAL);
    EXPECT_EQ(answer->vtype, 'N');
    EXPECT_EQ(*static_cast<double*>(answer->operand), 12.5);
}

}  // namespace
