// Query by form: condition lines to condition text through the front end's lexer, as a table
// of cases, and the query definition written from it.
#include "frontend/diag.h"
#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tools/tvxbuilder/where.h"

namespace {

// The messages live in static storage because the sink below is a plain function pointer: its
// lambda can capture nothing, so it must reach the list through a call.
std::vector<std::string>& diag_lines() {
    static std::vector<std::string> lines;
    return lines;
}

// While one of these lives, diagnostics are collected instead of printed. The constructor empties
// the list, so a message from an earlier case cannot satisfy a later check. The lines themselves
// stay readable after the destructor has put the old sink back.
struct quiet_diag {
    // Initialised before the constructor's body runs, so it holds the sink in force before the
    // swap.
    void (*kept)(const char*) = diag_out;
    quiet_diag() {
        diag_lines().clear();
        diag_out = [](const char* t) { diag_lines().push_back(t); };
    }
    ~quiet_diag() { diag_out = kept; }
};

// or_join sets GF_OR_JOIN, which ties this field to the one before it: the flag on b gives "(a =
// 1) or (b = 2)", and without it the two are joined by "and".
gen_field conditioned(const std::string& name, char type, std::vector<std::string> lines, bool or_join = false) {
    gen_field f = field(name, 10, type);
    f.conditions = std::move(lines);
    if (or_join) f.flags |= GF_OR_JOIN;
    return f;
}

// Puts "|" between lines so that one expected string also fixes where the text breaks. In the case
// of every operator word the bar stands before " and n >= 8": the second line keeps its leading
// space.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : "|") + l;
    return s;
}

}  // namespace

// Each field's conditions end up in one pair of brackets, with the field name repeated for each
// comparison. A line joins the one before with "and" unless it starts with "or". The space after
// an operator matters: "> 5" compares, while "<5" is taken whole as a pattern.
TEST(builder_where, conditions_become_the_where_text) {
    struct {
        const char* what;
        std::vector<gen_field> fields;
        const char* where;
    } cases[] = {
        {"two comparisons of a number", {conditioned("qty", 'N', {"> 5", "< 10"})}, "(qty > 5 and qty < 10)"},
        {"every operator word",
         {conditioned("n", 'N', {"= 1", "!= 2", "<> 3", "greater 4", "greater_than 5", "less 6", "less_than 7",
                                 ">= 8", "<= 9"})},
         "(n = 1 and n != 2 and n != 3 and n > 4 and n > 5 and n < 6 and n < 7| and n >= 8 and n <= 9)"},
        {"or on the second line", {conditioned("n", 'N', {"= 1", "or = 2"})}, "(n = 1 or n = 2)"},
        {"between", {conditioned("n", 'N', {"between 1 and 9"})}, "(n between 1 and 9)"},
        {"alpha values are quoted", {conditioned("city", 'A', {"= Leeds", "!= 'York'"})},
         "(city = \"Leeds\" and city != 'York')"},
        {"a bare alpha value is a pattern", {conditioned("city", 'A', {"L*"})}, "(pattern (city , \"L*\"))"},
        {"a bare number is a pattern without quotes", {conditioned("n", 'N', {"12*"})}, "(pattern (n , 12*))"},
        {"an operator against its value is a pattern", {conditioned("n", 'N', {"<5"})}, "(pattern (n , <5))"},
        {"spaces stays a keyword", {conditioned("city", 'A', {"= spaces"})}, "(city = spaces)"},
        {"brackets", {conditioned("n", 'N', {"( = 1 or = 2 )"})}, "((n = 1 or n = 2))"},
        {"and-join of two fields", {conditioned("a", 'N', {"= 1"}), conditioned("b", 'N', {"= 2"})},
         "(a = 1) and (b = 2)"},
        {"or-join of two fields", {conditioned("a", 'N', {"= 1"}), conditioned("b", 'N', {"= 2"}, true)},
         "(a = 1) or (b = 2)"},
        {"fields without conditions are left out", {field("x", 5), conditioned("b", 'N', {"= 2"})}, "(b = 2)"},
    };
    // A new quiet_diag for each case keeps the text printed on failure to that case's own
    // messages.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        quiet_diag q;
        std::vector<std::string> where;
        EXPECT_TRUE(form_conditions_to_where(c.fields, where)) << joined(diag_lines());
        EXPECT_EQ(joined(where), c.where);
    }
}

TEST(builder_where, errors_generate_nothing) {
    struct {
        const char* what;
        gen_field f;
        const char* message;
    } cases[] = {
        {"between without and", conditioned("n", 'N', {"between 1 9"}), "AND expected"},
        {"operator without a value", conditioned("n", 'N', {"="}), ""},
    };
    // The message is looked for inside the joined diagnostics, so other text around it does no
    // harm. The false result is checked as well, since a message alone would not show that the
    // conversion was refused.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        quiet_diag q;
        std::vector<std::string> where;
        EXPECT_FALSE(form_conditions_to_where({c.f}, where));
        EXPECT_NE(joined(diag_lines()).find(c.message), std::string::npos) << joined(diag_lines());
    }
}

// The whole condition is 126 characters: four comparisons of 28, three " or " of 4 and two
// brackets. It has to be split, and the first size check makes sure that the loop over the lengths
// tests a real break.
TEST(builder_where, long_conditions_break_into_lines) {
    quiet_diag q;
    std::vector<std::string> where;
    std::vector<gen_field> f = {conditioned("customer_name", 'A', {"= aaaaaaaaaa", "or = bbbbbbbbbb", "or = cccccccccc",
                                                                   "or = dddddddddd"})};
    ASSERT_TRUE(form_conditions_to_where(f, where));
    ASSERT_GT(where.size(), 1u);
    for (const std::string& l : where) EXPECT_LE(l.size(), static_cast<size_t>(WHERE_LINE_MAX)) << l;
    std::string all;
    // Nothing is put between the lines here, so the comparison also shows that a break neither
    // loses nor adds a space and does not cut a quoted value.
    for (const std::string& l : where) all += l;
    EXPECT_EQ(all, "(customer_name = \"aaaaaaaaaa\" or customer_name = \"bbbbbbbbbb\" or customer_name = "
                   "\"cccccccccc\" or customer_name = \"dddddddddd\")");
}

// The field tags, given 2 as its last argument, is left out of the select list. The first
// condition line follows "where" after a tab; the next gets a line of its own, indented by two
// tabs.
TEST(builder_where, query_definition_text) {
    std::vector<gen_object> objects = {{"customers", "", 'I', 0}};
    std::vector<gen_field> fields = {field("cust_no", 6, 'N'), field("cust_name", 20), field("tags", 5, 'A', 2)};
    std::string text = sql_enquiry_text(objects, fields, {"(cust_no > 5)", "and (cust_name = \"x\")"});
    EXPECT_EQ(text, "select\n\tcust_no\n\tcust_name\nfrom\n\tcustomers\n\twhere\t(cust_no > 5)\n"
                    "\t\tand (cust_name = \"x\")\n");
}
