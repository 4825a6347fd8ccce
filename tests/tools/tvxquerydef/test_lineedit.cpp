// The line editor and its windows, played in file mode: comments beyond the window and beyond
// the old 24-line tables survive an edit, Escape changes nothing, blank rows close up, and a
// HAVING text is checked before it is taken.
#include "qd_fixture.h"

namespace {

// Each test writes a query file, plays keys through a whole run on it, then loads the saved file
// again, so the checks see what reached the disk and not the editor's memory.
class line_editor : public qd_test {
protected:
    // A query with `n` comment lines, in the writer's layout.
    std::string query_with_comments(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "// line " + std::to_string(i) + "\n";
        text += "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n";
        // Loading and writing the text back puts it in the writer's own layout, which lets the
        // later tests compare whole files byte for byte.
        loaded l;
        load_text(l, text);
        return enq_write_text(l.q);
    }
    // Joins the comment lines in list order, each closed by a bar, so a lost, moved or blank line
    // changes the string: a blank one would show as two bars in a row.
    std::string comments_of(const std::string& path) {
        loaded l;
        load_file(l, path);
        std::string s;
        for (text_line* t = l.q.comments; t; t = t->next) s += t->text + "|";
        return s;
    }
    std::string numbered(int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "|";
        return s;
    }
};

TEST_F(line_editor, LinesBeyondTheWindowAndThe24LoadedAreKept) {
    std::string file = top.write("queries/long.enq", query_with_comments(30));
    // Checks that all 30 lines survive loading before any key is played, so a later mismatch comes
    // from the session.
    ASSERT_EQ(comments_of(file), numbered(1, 30));
    play("\"c\" \"changed\" F4 Esc Enter");  // Comment: line 1 changed; leave, save
    EXPECT_EQ(run({file}), 0) << log();
    EXPECT_TRUE(logged("Warning: lines exceed the limit, use editor to modify the lines"));
    EXPECT_EQ(comments_of(file), "changed|" + numbered(2, 30)) << read_file(file);
}

TEST_F(line_editor, BlankedRowsCloseUpAndTheRestFollows) {
    std::string file = top.write("queries/long.enq", query_with_comments(30));
    play("\"c\" Enter Delete F4 Esc Enter");  // line 2 blanked
    EXPECT_EQ(run({file}), 0) << log();
    EXPECT_EQ(comments_of(file), "line 1|" + numbered(3, 30)) << read_file(file);
}

TEST_F(line_editor, EscapeLeavesTheListAsItWas) {
    std::string text = query_with_comments(30);
    std::string file = top.write("queries/long.enq", text);
    play("\"c\" \"changed\" Esc Esc");
    EXPECT_EQ(run({file}), 0) << log();
    // With nothing changed, leaving must not ask about saving.
    EXPECT_FALSE(logged("Save changes ?"));
    EXPECT_EQ(read_file(file), text);
}

TEST_F(line_editor, TitleLinesAreNumberedAndClearedWithTheirFlag) {
    std::string file = top.write("queries/t.enq", query_with_comments(1));
    // The inner escapes type the quotes themselves, since a title line is entered as a quoted
    // string.
    play("\"r\" \"t\" \"\\\"One\\\"\" Enter \"\\\"Two\\\"\" F4 Esc Esc Enter");
    EXPECT_EQ(run({file}), 0) << log();
    loaded l;
    load_file(l, file);
    // Must stop the test on failure, as the next check follows the second list node.
    ASSERT_EQ(list_count(l.q.title_lines), 2) << read_file(file);
    EXPECT_EQ(l.q.title_lines->next->line, 2);
    EXPECT_TRUE(l.q.list_flags & LF_TITLE_LINES);

    // A second session in one test starts from reset state, so the dictionary and the end hook
    // have to be set again before the run.
    qd_reset_state();
    qd.dict = test_dictionary();
    qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    play("\"r\" \"t\" Delete Enter Delete F4 Esc Esc Enter");
    EXPECT_EQ(run({file}), 0) << log();
    loaded m;
    load_file(m, file);
    EXPECT_EQ(m.q.title_lines, nullptr) << read_file(file);
    EXPECT_FALSE(m.q.list_flags & LF_TITLE_LINES);
}

TEST_F(line_editor, AHavingTextThatDoesNotParseIsRefused) {
    std::string text = query_with_comments(1);
    std::string file = top.write("queries/h.enq", text);
    ASSERT_EQ(qd_make_work_files(), 0);
    // The text ends at an open parenthesis, so it cannot parse; the file must stay byte for byte
    // the same.
    play("\"h\" \"custname = (\" F4 Enter Esc");
    EXPECT_EQ(run({file}), 0) << log();
    EXPECT_TRUE(logged("Errors found in expression")) << log();
    EXPECT_EQ(read_file(file), text);
}

// These tests call the field readers directly on one window, without a session around them.
class fields : public qd_test {
protected:
    scr_window* w = nullptr;
    void SetUp() override {
        qd_test::SetUp();
        scr_open();
        w = win_create(scr_root, 0, 10, 80, 5, 0);
        win_set_title(w, "Fields");
    }
};

TEST_F(fields, TextFieldKeepsAskingAnEmptyFieldAndKeepsAShownValue) {
    play("Enter \"abc\" Enter");
    // An accepted text returns its length, here 3 for "abc"; leaving the field gives a negative
    // code instead: -7 for Up, -8 for Down, -1 for Escape.
    EXPECT_EQ(read_text_field(w, 1, 2, 20, ""), 3);
    EXPECT_EQ(qd_answer, "abc");
    // An empty script shows that the first Enter was read and refused on the empty field.
    EXPECT_EQ(gui.script_left(), 0u);
    play("Enter");
    EXPECT_EQ(read_text_field(w, 1, 2, 20, "old"), 3);
    EXPECT_EQ(qd_answer, "old");
    play("Up");
    EXPECT_EQ(read_text_field(w, 1, 2, 20, "old"), -7);
    play("Esc");
    EXPECT_EQ(read_text_field(w, 1, 2, 20, "old"), -1);
}

// End accepts the rest of a dialog: the next fields take their values without input.
TEST_F(fields, EndSkipsTheFollowingFields) {
    play("F4");
    EXPECT_EQ(read_text_field(w, 1, 2, 20, "first"), 5);
    EXPECT_TRUE(qd.skip_flag);
    // The count of keys left must stay equal across both calls, which proves that neither read
    // input.
    size_t waits = gui.script_left();
    EXPECT_EQ(read_text_field(w, 2, 2, 20, "second"), 6);
    EXPECT_EQ(read_yes_no_field(w, 3, 2, 1), 1);
    EXPECT_EQ(gui.script_left(), waits);
    // While the flag is set, fields return without reading, so the Down below would never be seen.
    qd.skip_flag = false;
    play("Down");
    EXPECT_EQ(read_text_field_nav(w, 1, 2, 20, "kept", 0), -8);
    EXPECT_EQ(qd_answer, "kept");
    play("\"   \" Enter");
    EXPECT_EQ(read_text_field_nav(w, 1, 2, 20, "x", 0), 0);  // blanks only: the empty text
    EXPECT_EQ(qd_answer, "");
}

TEST_F(fields, YesNoTakesOnlyYOrN) {
    play("\"q\" Enter Enter \"y\" Enter");
    EXPECT_EQ(read_yes_no_field(w, 1, 2, 0), 1) << log();
    EXPECT_TRUE(logged("Enter Y or N only"));
    // The typed N overrides the Y passed in as the starting value.
    play("\"n\" Enter");
    EXPECT_EQ(read_yes_no_field(w, 1, 2, 1), 0);
    play("Down");
    EXPECT_EQ(read_yes_no_field(w, 1, 2, 1), -8);
    play("Up");  // (Left moves inside the field)
    EXPECT_EQ(read_yes_no_field(w, 1, 2, 1), -7);
}

}  // namespace
