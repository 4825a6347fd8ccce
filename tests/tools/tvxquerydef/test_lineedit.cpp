// The line editor and its windows, played in file mode: comments beyond the window and beyond
// the old 24-line tables survive an edit, Escape changes nothing, blank rows close up, and a
// HAVING text is checked before it is taken.
#include "qd_fixture.h"

namespace {

class line_editor : public qd_test {
protected:
    // A query with `n` comment lines, in the writer's layout.
    std::string query_with_comments(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "// line " + std::to_string(i) + "\n";
        text += "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n";
        loaded l;
        load_text(l, text);
        return enq_write_text(l.q);
    }
    std::string comments_of(const std::string& path) {
        loaded l;
        l.result = enq_load(l.q, path, test_dictionary(), l.diag);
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
    EXPECT_FALSE(logged("Save changes ?"));
    EXPECT_EQ(read_file(file), text);
}

TEST_F(line_editor, TitleLinesAreNumberedAndClearedWithTheirFlag) {
    std::string file = top.write("queries/t.enq", query_with_comments(1));
    play("\"r\" \"t\" \"\\\"One\\\"\" Enter \"\\\"Two\\\"\" F4 Esc Esc Enter");
    EXPECT_EQ(run({file}), 0) << log();
    loaded l;
    enq_load(l.q, file, test_dictionary(), l.diag);
    ASSERT_EQ(list_count(l.q.title_lines), 2) << read_file(file);
    EXPECT_EQ(l.q.title_lines->next->line, 2);
    EXPECT_TRUE(l.q.list_flags & LF_TITLE_LINES);

    qd_reset_state();
    qd.dict = test_dictionary();
    qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    play("\"r\" \"t\" Delete Enter Delete F4 Esc Esc Enter");
    EXPECT_EQ(run({file}), 0) << log();
    loaded m;
    enq_load(m.q, file, test_dictionary(), m.diag);
    EXPECT_EQ(m.q.title_lines, nullptr) << read_file(file);
    EXPECT_FALSE(m.q.list_flags & LF_TITLE_LINES);
}

TEST_F(line_editor, AHavingTextThatDoesNotParseIsRefused) {
    std::string text = query_with_comments(1);
    std::string file = top.write("queries/h.enq", text);
    ASSERT_EQ(qd_make_work_files(), 0);
    play("\"h\" \"custname = (\" F4 Enter Esc");
    EXPECT_EQ(run({file}), 0) << log();
    EXPECT_TRUE(logged("Errors found in expression")) << log();
    EXPECT_EQ(read_file(file), text);
}

}  // namespace
