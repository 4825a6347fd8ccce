// File browse, selective browse and query by form on scripted keys: the browse programs are
// compiled by the real compiler and started through a stand-in engine; the query goes to a
// stand-in query runner that keeps a copy of its definition.
#include <chrono>
#include <thread>

#include "tests/tools/tvxbuilder/builder_site.h"

namespace {

// The engine is started without waiting: its record may come a moment after the generator ends.
std::string wait_for_line(const builder_site& site, const std::string& part) {
    std::string log = site.tools_log();
    for (int i = 0; i < 200 && !contains(log, part); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = site.tools_log();
    }
    return log;
}

}  // namespace

// -b: one object; its browse program compiles and is started; the work files are removed.
TEST(builder_qbf, file_browse_compiles_and_starts_the_program) {
    builder_site site;
    site.stand_in_tools({"tvxrun"});
    builder_run r = site.run_ok({"-b"}, "Enter Esc");
    EXPECT_FALSE(contains(r.log, "Errors found")) << r.log;
    std::string log = wait_for_line(site, "tvxrun ");
    EXPECT_TRUE(log.rfind("tvxrun ", 0) == 0 && contains(log, ".spl\n")) << log;
}

// -B name: all fields of the object, no drill program, conditions on both fields (the second
// joined with "or"); the program is kept under the name and compiled.
TEST(builder_qbf, selective_browse_keeps_a_program_with_the_conditions) {
    builder_site site;
    site.stand_in_tools({"tvxrun"});
    std::string name = site.top.str() + "/sel";
    builder_run r = site.run_ok({"-B", name + ".spl"},
                                "Enter \"y\" Enter Enter Enter \"> 5\" Enter Enter \"o\" \"abc\" Enter Enter Esc Esc");
    EXPECT_TRUE(contains(r.log, "FORM CONDITIONS")) << r.log;
    std::string program = read_file(name + ".spl");
    EXPECT_TRUE(contains(program, "\twhen\t(mem_no > 5) or (pattern (mem_name , \"abc\"))\n")) << program;
    EXPECT_TRUE(fs::exists(name + ".op6")) << r.log;
    EXPECT_EQ(wait_for_line(site, "tvxrun "), "tvxrun " + name + ".spl\n");
}

// -q: the fields of the named object, a condition on the first; the query definition handed to
// the query runner.
TEST(builder_qbf, query_by_form_runs_a_select) {
    builder_site site;
    site.stand_in_tools({"tvxquery"});
    std::string copy = site.top.str() + "/query.enq";
    fs::path runner = fs::path(site.root) / "bin" / "tvxquery";
    fs::remove(runner);
    site.stand_in(runner, "cp \"$2\" '" + copy + "'");
    builder_run r = site.run_ok({"-q", "members"}, "Enter Enter PgDn Enter \"= 7\" Enter Enter Down Esc");
    EXPECT_EQ(read_file(copy), "select\n\tmem_no\n\tmem_name\nfrom\n\tmembers\n\twhere\t(mem_no = 7)\n");
    EXPECT_TRUE(site.tools_log().rfind("tvxquery -d ", 0) == 0) << site.tools_log();
}

// -q with an object the dictionary does not hold ends with -1.
TEST(builder_qbf, query_by_form_of_an_unknown_object_ends_with_minus_one) {
    builder_site site;
    builder_run r = site.run({"-q", "nosuch"}, "Enter");
    EXPECT_EQ(r.result.code, 255);
    EXPECT_TRUE(contains(r.log, "Can't access object")) << r.log;
}
