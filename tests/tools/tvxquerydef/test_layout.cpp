// The report width, label format and optional joins dialogs, played from key scripts in a
// whole session: the value accepted is in the file saved, a value refused or a dialog left
// keeps what was there.
#include "qd_fixture.h"
#include "tests/support/cases.h"

#include <utility>

namespace {

class layout_dialogs : public qd_test {
protected:
    // Plays the keys on sales.enq (written from `text`) and returns the file saved afterwards.
    std::string session(const std::string& text, const std::string& keys) { return saved_by_session(text, keys); }
};

const char* const plain = "// q\nselect\n\tcust.custname\nfrom\n\tcust\n";

TEST_F(layout_dialogs, ReportWidthTakesAPositiveNumber) {
    // The file saved after the keys in the dialog, which shows its window and, where the case
    // names one, the message of a refused value.
    using entered = std::pair<const char*, const char*>;  // the keys, the message or null
    auto saved_after = [&](const entered& c) {
        std::string saved = session(plain, std::string("\"r\" \"w\" ") + c.first + " Esc");
        EXPECT_TRUE(logged("REPORT WIDTH")) << log();
        // The title on row 1 and the prompt on row 3 of the window.
        EXPECT_TRUE(logged("row=1 col=15 'REPORT WIDTH'")) << log();
        EXPECT_TRUE(logged("row=3 col=2 'Report width :'")) << log();
        if (c.second) {
            EXPECT_TRUE(logged(c.second)) << log();
        }
        return saved;
    };
    expect_results<entered, containing>(saved_after, {
        {{"\"80\" Enter Enter", nullptr}, "report width is 80\n"},
        {{"\"0\" Enter Enter \"72\" Enter Enter", "Number expected"}, "report width is 72\n"},
        {{"\"ab\" Enter Enter \"9\" Enter Enter", "Number expected"}, "report width is 9\n"},
        // A click beside the Accept / Correct bar chooses nothing: the bar waits on.
        {{"\"64\" Enter mouse -20 12 40 Enter", nullptr}, "report width is 64\n"},
    });
    // Escape in the form keeps the width the query had.
    std::string with = std::string(plain) + "format is lst\nreport width is 90\n";
    std::string saved = session(with, "\"r\" \"w\" \"50\" Esc Esc");
    EXPECT_NE(saved.find("report width is 90\n"), std::string::npos) << saved << log();
}

TEST_F(layout_dialogs, LabelFormatStoresLinesWidthAndRepeat) {
    std::string keys = "\"r\" \"f\" \"custname\" Enter";
    for (int i = 0; i < 9; ++i) keys += " Enter";
    keys += " \"30\" Enter \"2\" Enter Enter Esc";
    std::string saved = session(plain, keys);
    EXPECT_NE(saved.find("label width is 30 repeating 2\n"), std::string::npos) << saved << log();
    EXPECT_NE(saved.find("label line 1 is custname\n"), std::string::npos) << saved;
    EXPECT_TRUE(logged("LABEL FORMAT")) << log();

    // Removing every label line clears the width and repeat count too.
    saved = session(saved, "\"r\" \"f\" Delete Delete Delete Delete Delete Delete Delete Delete F4 Esc");
    EXPECT_EQ(saved.find("label"), std::string::npos) << saved << log();

    // Title lines exclude label lines.
    std::string titled = std::string(plain) + "format is lst\ntitle line 1 is \"T\"\n";
    saved = session(titled, "\"r\" \"f\" Esc");
    EXPECT_TRUE(logged("Cannot have label and title lines")) << log();
    EXPECT_EQ(saved.find("label"), std::string::npos) << saved;
}

TEST_F(layout_dialogs, OptionalJoinsStepThroughTheFromList) {
    const char* two = "// q\nselect\n\tcust.custname\n\torders.ordno\nfrom\n\tcust\n\torders\n";
    // Next-object to orders, Y; Next-object from the last wraps to cust, Y.
    std::string saved = session(two, "\"x\" \"o\" \"n\" \"c\" Enter \"y\" Enter \"n\" \"c\" Enter \"y\" Enter Esc Esc");
    EXPECT_NE(saved.find("\touter cust\n\touter orders\n"), std::string::npos) << saved << log();
    EXPECT_TRUE(logged("OPTIONAL JOINS")) << log();
    // Prev-object from the first goes to the last; a name the FROM list does not hold is
    // refused and the field returns to the current object; Escape in the form undoes the typing.
    saved = session(two, "\"x\" \"o\" \"p\" \"c\" Enter \"y\" Enter \"c\" \"zzz\" Enter Enter Esc \"c\" Enter \"n\" Esc Esc Esc");
    EXPECT_NE(saved.find("\tcust\n\touter orders\n"), std::string::npos) << saved << log();
    EXPECT_TRUE(logged("object 'zzz' not selected")) << log();
}

}  // namespace
