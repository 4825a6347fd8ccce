// The FIELD MODIFY screen: which attributes each kind of field offers, and sessions played from
// key scripts whose attributes are in the file saved afterwards.
#include "qd_fixture.h"

namespace {

class field_kind : public qd_test {};

// The kind decides the screen: refused, input attributes only, the calculation window, or the
// display attributes with totals (numbers only), an input or an expression.
TEST_F(field_kind, FollowsTheFieldAndTheFormat) {
    struct {
        const char* name;
        char type;
        uint16_t size;
        bool prompt, expr, alias, rpt;
        int kind;
    } cases[] = {
        {"1", 'N', 0x2000, false, true, false, false, 2},        // a bare expression
        {"custname", 'A', 30, false, false, false, true, 0},     // a plain field under rpt
        {"ask", 'A', 10, true, false, false, true, 1},           // an input under rpt
        {"calc", 'N', 0x2000, false, true, true, true, 0},       // a calculation with alias under rpt
        {"calc", 'N', 0x2000, false, true, false, true, 2},      // a calculation under rpt
        {"ask", 'A', 10, true, false, false, false, 3},
        {"calc", 'N', 0x2000, false, true, false, false, 4},
        {"credit", 'N', 0x2400 | 8 << 5 | 2, false, false, false, false, 5},
        {"when", 'D', 0x40C0, false, false, false, false, 6},    // a date: no total
        {"custname", 'A', 30, false, false, false, false, 6},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
        sel_field f;
        text_line e;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        if (c.prompt) f.prompt = "\"?\"";
        if (c.expr) f.expr = &e;
        if (c.alias) f.alias = "c";
        qd.q.rpt_format = c.rpt;
        EXPECT_EQ(field_modify_kind(&f), c.kind);
    }
    qd.q.rpt_format = false;
}

class field_modify : public qd_test {
protected:
    // Plays the keys on sales.enq and returns the file saved afterwards.
    std::string session(const std::string& text, const std::string& keys) { return saved_by_session(text, keys); }
};

const char* const three = "// q\nselect\n\tcust.custname\n\tcust.region\n\tcust.credit\nfrom\n\tcust\n";

// Two words and a blank, then a word in quotes: two title lines; "m" is money.
TEST_F(field_modify, TitleAndDisplayTypeAreStored) {
    std::string saved = session(three, "\"m\" Enter Enter \"two words \\\"third\\\"\" Enter Enter \"m\" Enter Enter");
    EXPECT_NE(saved.find("field title of custname is \"two words \" \"third\"\n"), std::string::npos) << saved << log();
    EXPECT_NE(saved.find("display type of custname is money\n"), std::string::npos) << saved;
    EXPECT_TRUE(logged("FIELD MODIFY")) << log();
    // A text field has no Total.
    EXPECT_FALSE(logged("Total        :")) << log();
    // Escape in the fields stores nothing.
    saved = session(three, "\"m\" \"y\" Esc");
    EXPECT_EQ(saved.find("suppress"), std::string::npos) << saved << log();
}

// A numeric field offers Total and Subtotal; a subtotal without a break field stays N, one
// with region is stored with its breaks.
TEST_F(field_modify, SubtotalAsksForItsBreakFields) {
    std::string to_credit = "Down Down \"m\" Enter Enter Enter Enter Enter \"y\" Enter Enter ";
    std::string saved = session(three, to_credit + "\"y\" Enter Esc");
    EXPECT_NE(saved.find("total on credit\n"), std::string::npos) << saved << log();
    EXPECT_EQ(saved.find("subtotal"), std::string::npos) << saved;
    EXPECT_TRUE(logged("Subtotal on credit")) << log();
    saved = session(three, to_credit + "\"y\" Enter Left Down Enter Esc");
    EXPECT_NE(saved.find("subtotal on credit\n\twith breaks on region\n"), std::string::npos) << saved << log();
    EXPECT_TRUE(logged("With break on region")) << log();
}

// An array field works on one element at a time: Prev-field from the first goes to the last,
// Next-field from the last to the first, and each keeps its own attributes.
TEST_F(field_modify, ArrayElementsWrapAround) {
    const char* arr = "// q\nselect\n\tcust.arr\nfrom\n\tcust\n";
    std::string total = "\"c\" Enter Enter Enter Enter Enter \"y\" Enter Enter Esc";
    std::string saved = session(arr, "\"m\" \"p\" " + total);
    EXPECT_NE(saved.find("total on arr[3]\n"), std::string::npos) << saved << log();
    EXPECT_EQ(saved.find("total on arr[1]"), std::string::npos) << saved;
    saved = session(arr, "\"m\" \"n\" \"n\" \"n\" " + total);
    EXPECT_NE(saved.find("total on arr[1]\n"), std::string::npos) << saved << log();
    EXPECT_EQ(saved.find("total on arr[2]"), std::string::npos) << saved;
}

// An input field's type changed from alpha to numeric keeps its old case and justify values.
TEST_F(field_modify, InputTypeChangeKeepsCaseAndJustify) {
    const char* input =
        "// q\nselect\n\tcust.custname\n\task = input\n\t\talpha\n\t\tuppercase\n\t\tjustify 5\n"
        "\t\tprompt is \"Name?\"\nfrom\n\tcust\n";
    // The input field stands in the "calculation" column, right of the object's.
    std::string saved = session(input, "Right \"m\" Enter Enter Enter Enter Enter Enter \"n\" Enter Enter Enter Enter Enter Enter");
    EXPECT_NE(saved.find("\task = input\n\t\tnumeric\n\t\tuppercase\n\t\tjustify 5\n"), std::string::npos) << saved << log();
}

// With two objects a calculation field has a column of its own on the main screen, and
// Modify-Field there opens its attributes with the expression.
TEST_F(field_modify, CalculationColumnOfATwoObjectQuery) {
    const char* two = "// q\nselect\n\tcust.custname\n\torders.ordno\n\ttwice = credit * 2\nfrom\n\tcust\n\torders\n";
    std::string keys = "Right Right \"m\" \"y\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Esc";
    std::string saved = session(two, keys);
    EXPECT_TRUE(logged("'calculation")) << log();
    EXPECT_TRUE(logged("row=3 col=10 'twice")) << log();
    EXPECT_TRUE(logged("Mod-Expression :")) << log();
    EXPECT_TRUE(logged("FIELD CALCULATION - twice")) << log();
    EXPECT_NE(saved.find("suppress twice\n"), std::string::npos) << saved << log();
}

// Under the report-writer format a plain field cannot be modified.
TEST_F(field_modify, RptFormatRefusesAPlainField) {
    session("// q\nselect\n\tcust.custname\nfrom\n\tcust\nformat is rpt\ndetail\n\tprint custname\n", "\"m\"");
    EXPECT_TRUE(logged("You can only modify a calculation field with RPT")) << log();
}

}  // namespace
