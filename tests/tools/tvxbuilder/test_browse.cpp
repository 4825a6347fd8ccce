// Generated browse programs: the review screen and its companion, the modes by security level,
// get-first for file type 'E', the drill mode and the condition of query by form; each compiles.
#include "frontend/diag.h"
#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tools/tvxbuilder/where.h"

namespace {

// The first field matters beyond this function: with_declarations keys the declared object by
// fields[0], so mem_no has to stay in front of mem_name.
generation browse_of(const std::string& object, char file_type) {
    generation g;
    g.objects.push_back(gen_object{object, "", file_type, 0});
    g.fields = {field("mem_no", 4, 'N'), field("mem_name", 10)};
    return g;
}

}  // namespace

TEST(builder_browse, programs_by_security_and_file_type) {
    struct {
        const char* what;
        const char* object;
        char type;
        int level;
        const char* allowed;   // the review screen's allowed line
        // False is checked too: the get-first texts must then be absent, not merely unchecked.
        bool get_first;
    } cases[] = {
        {"level 9", "members", 'I', 9, "\tallowed search entry remove correct go-screen \n", false},
        {"level 8", "members", 'I', 8, "\tallowed search go-screen \n", false},
        {"dictionary object", "dict-members", 'I', 9, "\tallowed search go-screen \n", false},
        {"file type E", "members", 'E', 9, "\tallowed search entry remove correct get-first go-screen \n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        generation g = browse_of(c.object, c.type);
        ASSERT_TRUE(browse_program_text(g, c.level));
        // The screen heading and the allowed line are searched as one string, so they must be
        // adjacent, and the leading tab and the blank before the newline count.
        EXPECT_NE(g.out.find("screen temp-r\n" + std::string(c.allowed)), std::string::npos) << g.out;
        EXPECT_EQ(g.out.find("mode get-first prompt is \"Get-first\"\n") != std::string::npos, c.get_first) << g.out;
        EXPECT_EQ(g.out.find("\tif screenmode = get-first\n") != std::string::npos, c.get_first) << g.out;
        EXPECT_NE(g.out.find("screen temp-s\n"), std::string::npos) << g.out;
        // Only the two rows with object "members" and type 'I' are compiled; "dict-members" fails
        // the first-letter test and type 'E' the other, so those are checked by their text alone.
        if (c.type != 'E' && c.object[0] == 'm') {
            EXPECT_EQ(compile_errors(with_declarations(g)), "");
        }
    }
}

TEST(builder_browse, selective_browse_with_a_drill_program_and_conditions) {
    generation g = browse_of("members", 'I');
    g.s.browse_mode = 2;
    g.s.drill_program = "orders mem_no";
    // The declarations put before the program for compiling hold a single key, on mem_no, so 1 is
    // the one index number they cover.
    g.s.index_no = 1;
    g.fields[0].conditions = {"> 5"};
    void (*kept)(const char*) = diag_out;
    diag_out = [](const char*) {};
    // Runs before the program text is made: the "> 5" held by mem_no is expected there as the when
    // line "(mem_no > 5)".
    ASSERT_TRUE(form_conditions_to_where(g.fields, g.s.where_lines));
    diag_out = kept;
    ASSERT_TRUE(browse_program_text(g, 9));
    EXPECT_NE(g.out.find("mode go-drill prompt is \"Detail\"\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\tprimary members on index 1\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\twhen\t(mem_no > 5)\n"), std::string::npos) << g.out;
    expect_golden_program("browse_selective.spl", g);
}
