// The expression builder's step machine without a screen: scripted answers to its menus, field
// chooser, literal entry and dialogs, the menus it offered and the text it built.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tools/tvxquerydef/expr.h"

namespace {

// Answers: "m:CODE" a menu choice ("m:back" Go Back, "m:cancel"), "f:NAME"/"f:back"/"f:cancel"
// the field chooser, "l:TEXT"/"l:back" the literal entry, "d:TEXT"/"d:back" a dialog.
struct scripted {
    std::deque<std::string> answers;
    std::vector<int> menus;           // the menus shown, in order
    std::vector<std::string> offered;  // what the literal entry and dialogs were offered
    std::vector<std::string> messages;
    expr_ui ui;

    std::string next(char kind) {
        if (answers.empty()) return "back";
        std::string a = answers.front();
        answers.pop_front();
        EXPECT_EQ(a[0], kind) << "answer " << a;
        return a.substr(2);
    }
    scripted(std::initializer_list<const char*> list) {
        for (const char* a : list) answers.push_back(a);
        ui.menu = [this](expr_ctx&, int menu, const std::vector<int>&) {
            menus.push_back(menu);
            std::string a = next('m');
            if (a == "back") return -1;
            if (a == "cancel") return int(EXPR_CANCEL);
            return std::stoi(a);
        };
        ui.field = [this](expr_ctx&, std::string& out) {
            std::string a = next('f');
            if (a == "back") return 0;
            if (a == "cancel") return 3;
            out = a;
            return 1;
        };
        ui.literal = [this](expr_ctx&, const std::string& removed, std::string& out) {
            offered.push_back(removed);
            std::string a = next('l');
            if (a == "back") return 0;
            out = a;
            return 1;
        };
        ui.dialog = [this](expr_ctx&, int, const std::string& removed, std::string& out) {
            offered.push_back(removed);
            std::string a = next('d');
            if (a == "back") return 0;
            out = a;
            return 1;
        };
        ui.message = [this](const char* m) { messages.push_back(m); };
    }
};

struct run_result {
    bool ok;
    std::string text;
};

run_result run(scripted& s, int start, char type) {
    expr_ctx c;
    c.ui = &s.ui;
    c.type = type;
    run_result r;
    r.ok = expr_run(c, start, r.text);
    EXPECT_TRUE(s.answers.empty()) << "answers left: " << s.answers.size();
    return r;
}

// A session of the builder (where it starts, the expression's type, the answers its steps
// get) and what it gives: the result, the text built and the menus shown, in order.
struct session_case {
    const char* what;
    int start;
    char type;
    std::vector<const char*> answers;
    bool ok;
    std::string text;
    std::vector<int> menus;
};

// Runs the case's session and checks what it gave; what the literal entry and dialogs were
// offered, for the cases that check that too.
std::vector<std::string> check_session(const session_case& k) {
    scripted s{};
    for (const char* a : k.answers) s.answers.push_back(a);
    run_result r = run(s, k.start, k.type);
    EXPECT_EQ(r.ok, k.ok) << k.what;
    EXPECT_EQ(r.text, k.text) << k.what;
    EXPECT_EQ(s.menus, k.menus) << k.what;
    return s.offered;
}

TEST(expr_builder, SessionsBuildTheTextTheirStepsChose) {
    const session_case cases[] = {
        {"calculation qty * 3", EXPR_START_CALC, 'N',
         {"m:15", "m:205", "f:qty", "m:203", "m:209", "m:207", "l:3", "m:213"}, true, "qty * 3 ", {22, 5, 6, 15, 9, 6}},
        {"condition between 1 and 10", EXPR_START_CONDITION, 'N', {"m:11", "m:4", "l:1", "m:4", "l:10"}, true,
         "BETWEEN 1 AND 10 ", {1, 2, 2}},
        {"condition = field", EXPR_START_CONDITION, 'A', {"m:2", "m:21", "m:1", "f:cust.region"}, true,
         "= cust.region ", {1, 14, 2}},
        {"go back in the first menu", EXPR_START_CONDITION, 'N', {"m:back"}, false, "", {1}},
        {"cancel in a later menu", EXPR_START_CONDITION, 'N', {"m:2", "m:cancel"}, false, "", {1, 14}},
        {"cancel in the field chooser", EXPR_START_CALC, 'N', {"m:1", "f:cancel"}, false, "", {22}},
        {"string literal quoted", EXPR_START_CALC, 'A', {"m:4", "l:abc"}, true, "\"abc\" ", {22}},
        {"single quotes kept", EXPR_START_CALC, 'A', {"m:4", "l:'abc'"}, true, "'abc' ", {22}},
        {"empty string literal", EXPR_START_CALC, 'A', {"m:4", "l: "}, true, "\"\" ", {22}},
        {"negative integer accepted", EXPR_START_CALC, 'N', {"m:4", "l:-12"}, true, "-12 ", {22}},
        {"bracket open: right bracket then end", EXPR_START_ARITH, 'N',
         {"m:202", "m:205", "f:a", "m:203", "m:210", "m:207", "l:1", "m:201", "m:213"}, true, "( a + 1 ) ",
         {5, 5, 7, 15, 9, 7, 6}},
        {"function inside an expression", EXPR_START_ARITH, 'N', {"m:206", "m:214", "d:( b )", "m:213"}, true,
         "ABS ( b ) ", {5, 16, 6}},
        {"top-level function", EXPR_START_CONDITION, 'A', {"m:2", "m:21", "m:14", "m:28", "d:( \"x\" , y )"}, true,
         "= CONCAT ( \"x\" , y ) ", {1, 14, 2, 18}},
        {"not in list", EXPR_START_CONDITION, 'N', {"m:7", "m:24", "d:{ 1 , 2 }"}, true, "NOT IN { 1 , 2 } ", {1, 3}},
        {"input value", EXPR_START_CONDITION, 'N', {"m:9", "m:23", "d:NUMERIC prompt is \"n\""}, true,
         "LIKE INPUT NUMERIC prompt is \"n\" ", {1, 4}},
        {"between with an expression bound", EXPR_START_CONDITION, 'N',
         {"m:11", "m:15", "m:207", "l:2", "m:213", "m:4", "l:9"}, true, "BETWEEN 2 AND 9 ", {1, 2, 5, 6, 2}},
    };
    for (const session_case& k : cases) check_session(k);
}

// Go Back and Escape return to the menu from which the last choice was made, and an operand
// taken off is offered again for editing.
TEST(expr_builder, GoingBackReturnsToTheMenuOfTheLastChoice) {
    // Every session ends with an expression.
    struct {
        session_case session;
        std::vector<std::string> offered;
    } cases[] = {
        {{"escape in the literal entry", EXPR_START_CALC, 'N',
          {"m:4", "l:back", "m:4", "l:7"}, true, "7 ", {22, 22}}, {"", ""}},
        {{"back in the menu after an operand re-offers it", EXPR_START_ARITH, 'N',
          {"m:207", "l:5", "m:back", "l:6", "m:213"}, true, "6 ", {5, 6, 6}}, {"", "5"}},
        {{"back from the operator menu", EXPR_START_ARITH, 'N',
          {"m:205", "f:a", "m:203", "m:back", "m:213"}, true, "a ", {5, 6, 15, 6}}, {}},
        {{"back from the And of between re-offers the first bound", EXPR_START_CONDITION, 'N',
          {"m:11", "m:4", "l:1", "m:back", "l:2", "m:4", "l:3"}, true, "BETWEEN 2 AND 3 ", {1, 2, 2, 2}}, {"", "1", ""}},
        {{"escape in a function dialog drops the function name", EXPR_START_CONDITION, 'N',
          {"m:2", "m:21", "m:14", "m:26", "d:back", "m:back", "m:4", "l:1"}, true, "= 1 ", {1, 14, 2, 18, 18, 2}}, {"", ""}},
        {{"back from a bracket restores the depth", EXPR_START_ARITH, 'N',
          {"m:202", "m:back", "m:207", "l:1", "m:213"}, true, "1 ", {5, 5, 5, 6}}, {""}},
    };
    for (auto& k : cases) EXPECT_EQ(check_session(k.session), k.offered) << k.session.what;
}

TEST(expr_builder, MenusOfferOnlyWhatMayFollow) {
    EXPECT_EQ(expr_menu_codes(7, 'N'), (std::vector<int>{201, 203}));  // no Expression - End with "(" open
    EXPECT_EQ(expr_menu_codes(6, 'N'), (std::vector<int>{203, 213}));
    EXPECT_EQ(expr_menu_codes(2, 'A'), (std::vector<int>{4, 1, 23, 14}));
    EXPECT_EQ(expr_menu_codes(2, 'N'), (std::vector<int>{4, 1, 23, 14, 15}));
    EXPECT_EQ(expr_menu_codes(18, 's'), (std::vector<int>{27, 28}));
    EXPECT_EQ(expr_menu_codes(18, 'D'), (std::vector<int>{26}));
    EXPECT_STREQ(expr_keyword(22), "!=");
    EXPECT_STREQ(expr_keyword(211), "-");
    EXPECT_STREQ(expr_keyword(202), "(");
}

TEST(expr_builder, LiteralsAreCheckedByTheExpressionType) {
    struct {
        char type;
        const char* typed;
        int ok;
        std::string out;
        int message;
    } cases[] = {
        {'N', "12.5", 0, "", 15471}, {'N', "-12", 1, "-12", 0},  {'N', "+", 0, "", 15471}, {'N', " 7 ", 1, "7", 0},
        {'A', "abc", 1, "\"abc\"", 0}, {'S', "'x'", 1, "'x'", 0}, {'a', "", 1, "\"\"", 0},  {'T', "10:30", 1, "10:30", 0},
        {'T', "late", 0, "", 15481}, {'D', "tomorrow", 0, "", 15482}, {'D', "3", 1, "3", 0}, {'X', "any", 1, "any", 0},
    };
    for (auto& k : cases) {
        std::string out;
        int msg = -1;
        int ok = expr_literal_check(k.type, k.typed, out, msg);
        EXPECT_EQ(ok, k.ok) << k.type << " " << k.typed;
        EXPECT_EQ(msg, k.message) << k.type << " " << k.typed;
        if (ok) {
            EXPECT_EQ(out, k.out) << k.type << " " << k.typed;
        }
    }
    scripted s{"m:4", "l:12.5", "l:-12"};
    run_result r = run(s, EXPR_START_CALC, 'N');
    EXPECT_EQ(r.text, "-12 ");
    EXPECT_EQ(s.messages, (std::vector<std::string>{"please enter numeric value."}));
}

// A step too long for the current line starts the next; past the fifteenth line the builder
// ends with what it has.
TEST(expr_builder, ResultLinesWrapAndRunOut) {
    std::string forty(40, 'x');
    std::vector<std::string> keep;
    for (int i = 0; i < 16; ++i) keep.push_back("l:" + forty);
    std::deque<std::string> script;
    script.push_back("m:207");
    script.push_back(keep[0]);
    for (int i = 1; i < 16; ++i) {
        script.push_back("m:203");
        script.push_back("m:210");
        script.push_back("m:207");
        script.push_back(keep[size_t(i)]);
    }
    scripted s{};
    s.answers = script;
    expr_ctx c;
    c.ui = &s.ui;
    c.type = 'X';
    std::string out;
    expr_run(c, EXPR_START_ARITH, out);
    // A literal and blank take 41 columns; the "+" still fits (41 + 1), the next literal starts
    // the next line.
    EXPECT_EQ(s.messages.front(), "no more space");
    EXPECT_EQ(c.lines[0], forty + " + ");
    EXPECT_EQ(c.lines[1], forty + " + ");
    EXPECT_FALSE(c.lines[14].empty());
}

}  // namespace

#include "tools/tvxquerydef/exprscreen.h"

namespace {

// A list text going back into its dialog: commas inside brackets stay in their item.
TEST(expr_dialogs, ListTextsAreTakenApart) {
    struct {
        const char* text;
        char kind;
        std::vector<std::string> items;
    } cases[] = {
        {"( \"A\" , CODE  )", 'C', {"\"A\"", "CODE"}},
        {"( SUBSTRING ( name, 1, 2) , \"x\"  )", 'C', {"SUBSTRING ( name, 1, 2)", "\"x\""}},
        {"{ 1 , 2 , 3  }", 'I', {"1", "2", "3"}},
        {"", 'I', {}},
    };
    for (auto& k : cases) EXPECT_EQ(list_text_split(k.text, k.kind), k.items) << k.text;
}

TEST(expr_dialogs, InputAttributesAreReadBack) {
    std::string prompt, help, letter, justify;
    input_attrs_parse("ALPHA uppercase right-justify 5 help is \"Say\" prompt is 'Name?' ", prompt, help, letter,
                      justify);
    EXPECT_EQ(prompt, "'NAME?'");
    EXPECT_EQ(help, "\"SAY\"");
    EXPECT_EQ(letter, "U");
    EXPECT_EQ(justify, "5");
    prompt = help = letter = justify = "";
    input_attrs_parse("STRING lowercase right-justify 0 prompt is \"unclosed ", prompt, help, letter, justify);
    EXPECT_EQ(letter, "L");
    EXPECT_EQ(justify, "");
    EXPECT_EQ(prompt, "");
}

}  // namespace
