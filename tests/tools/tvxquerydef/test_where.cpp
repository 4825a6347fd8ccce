// The WHERE condition editor: the lines checked and stored as a clause, the field choices it
// offers, its commands played from key scripts, and a clause longer than its nine lines left to
// the text editor untouched.
#include "qd_fixture.h"

namespace {

class where_editor : public qd_test {
protected:
    void load(const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(qd_test::load(text));
        ASSERT_EQ(qd_make_work_files(), 0);
    }
    void TearDown() override {
        qd_remove_work_files();
        qd_test::TearDown();
    }
    std::vector<std::string> where() const {
        std::vector<std::string> v;
        for (const text_line* t = qd.q.where_lines; t; t = t->next) v.push_back(t->text);
        return v;
    }
};

const char* const base = "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n";

// Empty lines between others go; nine empty lines are an empty clause; a clause that does not
// parse is refused and neither the lines nor the query change.
TEST_F(where_editor, LinesAreCheckedAndStoredAsAClause) {
    load(base);
    struct {
        std::array<std::string, 9> lines;
        int stored;
        std::vector<std::string> where;
    } cases[] = {
        {{"", "region = \"AB\" ", "", "and custname > \"B\" "}, 0, {"region = \"AB\" ", "and custname > \"B\" "}},
        {{}, 0, {}},
        {{"region = = ", "", "x"}, -1, {}},
    };
    for (auto& c : cases) {
        std::array<std::string, 9> lines = c.lines;
        EXPECT_EQ(where_lines_store(lines), c.stored);
        EXPECT_EQ(where(), c.where);
        if (c.stored != 0) {
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// Names are offered qualified when a selected field carries its object; selected ones first.
TEST_F(where_editor, FieldChoicesAreQualifiedAndSelectedFirst) {
    load(base);
    build_field_choices();
    ASSERT_GE(field_choices.size(), 5u);
    EXPECT_EQ(field_choices[0].text, "cust.custname");
    EXPECT_TRUE(field_choices[0].in_select);
    EXPECT_EQ(field_choices[1].text, "cust.region");
    EXPECT_EQ(field_choices[2].text, "cust.credit");
    EXPECT_FALSE(field_choices[2].in_select);
    EXPECT_EQ(field_choices[4].text, "cust.arr[3]");
    EXPECT_EQ(field_choices[0].type, 'A');
}

// Select-Field appends the chosen name and a blank; Down wraps from line 9 to line 1; Del-line
// makes Escape ask to save; Correct edits the lines.
TEST_F(where_editor, CommandsEditTheLines) {
    load(base);
    // Fld~Where, the second choice, back to the lines; Select-Field; Correct: the rest of the
    // condition; Accept.
    play("\"f\" Down \"f\" \"s\" \"c\" End \" = \\\"AB\\\"\" F4 \"a\"");
    where_edit();
    EXPECT_EQ(where(), std::vector<std::string>{"cust.region = \"AB\" "}) << log();
    EXPECT_TRUE(logged("WHERE CONDITION")) << log();
    // Up from line 1 goes to line 9, and Del-line there; Escape asks, No leaves unchanged.
    gui.calls.clear();
    play("Up \"d\" Esc \"n\"");
    where_edit();
    EXPECT_TRUE(logged("Save changes ?")) << log();
    EXPECT_EQ(where(), std::vector<std::string>{"cust.region = \"AB\" "});
    // Only moving: Escape leaves without a question.
    gui.calls.clear();
    play("Down Down Esc");
    where_edit();
    EXPECT_FALSE(logged("Save changes ?")) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// A line of 68 characters cannot take a 10-character name: the next line becomes current and
// takes it.
TEST_F(where_editor, ANameThatDoesNotFitGoesToTheNextLine) {
    load("select\n\tcust.custname\nfrom\n\tcust\nwhere\n\tcustname = \"" + std::string(50, 'x') + "\" and\n");
    ASSERT_EQ(qd.q.where_lines->text.size(), 68u);
    play("\"f\" Down Down \"f\" \"s\" Enter \"s\" \"a\"");  // cust.credit: 11 characters
    where_edit();
    ASSERT_EQ(where().size(), 2u) << log();
    EXPECT_EQ(where()[1], "cust.credit ");
    EXPECT_TRUE(logged("Move to next line, because no more space in this line")) << log();
}

// Accept on a clause of eleven lines would keep nine: the editor does not open on it.
TEST_F(where_editor, ElevenLinesAreNotCutOnAccept) {
    std::string text = "select\n\tcust.custname\nfrom\n\tcust\nwhere\n";
    for (int i = 0; i < 10; ++i) text += "\tcustname != \"" + std::to_string(i) + "\" and\n";
    text += "\tcustname != \"z\"\n";
    load(text);
    std::vector<std::string> before = where();
    ASSERT_EQ(before.size(), 11u);
    play("\"a\"");
    where_edit();
    EXPECT_EQ(where(), before) << log();
    EXPECT_TRUE(logged("Warning: lines exceed the limit, use editor to modify the lines")) << log();
}

class where_session : public qd_test {};

// Eleven lines do not fit the editor's nine: it says so and changes nothing, and leaving saves
// nothing.
TEST_F(where_session, ElevenLinesAreLeftUnchanged) {
    std::string text = "// q\nselect\n\tcust.custname\nfrom\n\tcust\nwhere\n";
    for (int i = 0; i < 10; ++i) text += "\tcustname != \"" + std::to_string(i) + "\" and\n";
    text += "\tcustname != \"z\"\n";
    std::string file = top.write("queries/sales.enq", text);
    play("\"s\" \"w\" Enter Esc Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_TRUE(logged("Warning: lines exceed the limit, use editor to modify the lines")) << log();
    EXPECT_FALSE(logged("Save changes ?")) << log();
    EXPECT_EQ(read_file(file), text);
}

}  // namespace
