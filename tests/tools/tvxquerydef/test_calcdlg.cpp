// The CALCULATION OR INPUT FIELD dialog and the "Ask for Calculation" dialog, played from key
// scripts on the query in memory.
#include "qd_fixture.h"

namespace {

class calc_dialog : public qd_test {
protected:
    sel_field* entry(const std::string& name) {
        for (sel_field* f = qd.q.fields; f; f = f->next)
            if (f->name == name) return f;
        return nullptr;
    }
    // Plays the keys into the CALCULATION OR INPUT FIELD dialog, which must report that it made
    // an entry; the entry named `name`, nullptr (and a failure) when there is none.
    sel_field* made(const std::string& keys, const std::string& name) {
        play(keys);
        EXPECT_EQ(calc_input_dialog(nullptr, nullptr, nullptr), 1) << log();
        sel_field* f = entry(name);
        EXPECT_NE(f, nullptr) << log();
        return f;
    }
    // The expression text of the entry `made` gives, "<no entry>" or "<no expression>" when
    // it has none.
    std::string made_expr(const std::string& keys, const std::string& name) {
        sel_field* f = made(keys, name);
        if (!f) return "<no entry>";
        return f->expr ? f->expr->text : "<no expression>";
    }
};

const char* const base = "select\n\tcust.custname\nfrom\n\tcust\n";

TEST_F(calc_dialog, NewCalculationIsAddedSelected) {
    load(base);
    EXPECT_EQ(made_expr("\"twice\" Enter Enter \"n\" \"credit * 2\" Enter", "twice"), "credit * 2");
    sel_field* f = entry("twice");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flags & SF_SELECTED);
    EXPECT_TRUE(logged("CALCULATION OR INPUT FIELD")) << log();
    EXPECT_TRUE(logged("Do you want use Calculation wizard ?")) << log();
    // A name of digits only becomes the next generated expression name.
    play("\"7\" Enter Enter \"n\" \"credit + 1\" Enter");
    EXPECT_EQ(calc_input_dialog(nullptr, nullptr, nullptr), 1) << log();
    EXPECT_NE(entry("1"), nullptr) << enq_write_text(qd.q);
    EXPECT_EQ(entry("7"), nullptr);
}

// The calculation wizard builds the expression the dialog then offers: Numeric, Expression,
// Literal 3, Operator, Multiply, Literal 2, Expression - End; 12.5 is refused as not numeric.
TEST_F(calc_dialog, WizardBuildsTheExpression) {
    load(base);
    EXPECT_EQ(made_expr("\"thrice\" Enter Enter \"y\" \"n\" \"e\" \"v\" \"12.5\" Enter Enter \"3\" Enter \"o\" \"m\" "
                        "\"v\" \"2\" Enter \"e\" Enter",
                        "thrice"),
              "3 * 2");
    EXPECT_TRUE(logged("CALCULATION WIZARD")) << log();
    EXPECT_TRUE(logged("please enter numeric value.")) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
    // Go Back in the wizard's first menu leaves it without an expression; the expression is
    // then typed.
    EXPECT_EQ(made_expr("\"once\" Enter Enter \"y\" \"n\" \"g\" \"credit\" Enter", "once"), "credit");
}

// Input value at runtime in the wizard: the INPUT VALUE dialog asks for the prompt (an empty one
// is refused) and an optional help text; a numeric one has no case or justify fields.
TEST_F(calc_dialog, WizardInputValueDialog) {
    load(base);
    made("\"ask\" Enter Enter \"y\" \"n\" \"i\" Enter Enter \"Qty\" Enter Enter Enter", "ask");
    EXPECT_TRUE(logged("Please enter prompt")) << log();
    EXPECT_TRUE(logged("INPUT VALUE")) << log();
    EXPECT_FALSE(logged("Case    :")) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// A SUBSTRING built in the wizard: an empty TO is refused at Accept, a FROM of 12.5 is refused
// as not numeric, the string literal is quoted.
TEST_F(calc_dialog, WizardSubstringDialog) {
    load(base);
    EXPECT_EQ(made_expr("\"part\" Enter Enter \"y\" \"a\" \"u\" \"s\" "
                        "Enter Enter \"abc\" Enter "                   // STRING: Literal Value abc
                        "Enter Enter \"12.5\" Enter Enter \"2\" Enter "  // FROM: 12.5 refused, 2
                        "\"a\" Enter "                                  // Accept without TO
                        "Enter Enter \"4\" Enter \"a\" Enter",          // TO: 4, Accept; the expression
                        "part"),
              "SUBSTRING ( \"abc\", 2, 4)");
    EXPECT_TRUE(logged("Need finish all the entry.")) << log();
    EXPECT_TRUE(logged("please enter numeric value.")) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// 99 characters are stored; 100 are refused with a message and the dialog stays open, so a
// dialog left afterwards reports that nothing was made.
TEST_F(calc_dialog, LongExpressionIsRefusedNotReportedAsStored) {
    load(base);
    std::string e99 = "credit + " + std::string(90, '1');
    ASSERT_EQ(e99.size(), 99u);
    EXPECT_EQ(made_expr("\"a99\" Enter Enter \"n\" \"" + e99 + "\" Enter", "a99"), e99);
    gui.calls.clear();
    play("\"a100\" Enter Enter \"n\" \"" + e99 + "1\" Enter Enter Esc");
    EXPECT_EQ(calc_input_dialog(nullptr, nullptr, nullptr), 0) << log();
    EXPECT_TRUE(logged("The expression is too long.")) << log();
    EXPECT_EQ(entry("a100"), nullptr);
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// Typing the name of an input field loads its type, prompt, case and justify and preselects I;
// Justify -1 is refused, an empty one stores 0.
TEST_F(calc_dialog, ExistingInputFieldIsLoaded) {
    load("select\n\tcust.custname\n\task = input\n\t\talpha\n\t\tuppercase\n\t\tjustify 5\n"
         "\t\tprompt is \"Name?\"\nfrom\n\tcust\n");
    sel_field* f = made("\"ask\" Enter Enter Enter Enter Enter Delete \"-1\" Enter Enter Delete Delete Enter", "ask");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, 'A');
    EXPECT_EQ(f->prompt, "\"Name?\"");
    EXPECT_EQ(f->case_flags, CASE_UPPER);
    EXPECT_EQ(f->justify, 0) << log();
    EXPECT_TRUE(logged("Invalid length")) << log();
    // A dictionary field is neither: the dialog says so and ends.
    gui.calls.clear();
    play("\"custname\" Enter Enter");
    EXPECT_EQ(calc_input_dialog(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(logged("Field 'custname' is not a calculation or an INPUT field")) << log();
}

// "Ask for Calculation": N and N add the plain field without the alias; Y, Y and a name make a
// calculation of the alias-qualified field; an invalid name is asked again.
TEST_F(calc_dialog, AskForCalculationAnswers) {
    load("select\n\tcust.custname\nfrom\n\tcust\n\to = orders\n");
    play("\"n\" Enter \"n\" Enter Enter");
    EXPECT_EQ(calc_field_dialog("ordno", "o"), 3) << log();
    ASSERT_NE(entry("ordno"), nullptr);
    EXPECT_EQ(entry("ordno")->alias, "");
    play("Enter Enter \"1x!\" Enter Enter \"twice\" Enter Enter");
    EXPECT_EQ(calc_field_dialog("region", "o"), 1) << log();
    ASSERT_NE(entry("twice"), nullptr) << log();
    EXPECT_EQ(entry("twice")->expr->text, "o.region");
    EXPECT_TRUE(logged("Invalid name")) << log();
}

}  // namespace
