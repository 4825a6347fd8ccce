// A whole session on a real dictionary: a new SELECT built from the dictionary's objects, an
// alias given in the OBJECTS and FIELDS screen and fields taken under it, a WHERE condition, a
// subtotal with its break field, the order, the report width and the output format; the file
// written equals the golden one, and the real tvxquery runs it over fixture rows to the golden
// page.
#include <fstream>

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/key_script.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/golden.h"
#include "tests/tools/tvxquery/query_dict.h"
#include "tests/tools/tvxquerydef/qd_fixture.h"
#include "tools/tvxquerydef/querydef.h"
#include "tests/support/argv.h"
#include "tests/support/user_lines.h"

namespace {

class real_dict_session : public query_runner, protected qd_recording {
protected:
    scoped_env edit{"EDIT", nullptr};

    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(fill_customers(3, "Baker"), 0);
        ASSERT_EQ(fill_orders(), 0);
        // A user who may add and change queries.
        std::string users = test_user_lines(9, 'N', 7);
        root.write("lib/tvxuser", users);
        start();
        qd_install_dictionaries();
        qd.end_process = [](int code) -> void { throw qd_ended{code}; };
        qd.pick_objects = qd_pick_new_objects;
    }
    void TearDown() override {
        stop();
        query_runner::TearDown();
    }
    int run_tool(std::vector<std::string> args) { return run_querydef_main(std::move(args)); }
    // Runs the tool with the arguments on the key script, which it must use up, ending with 0.
    void run_session(const std::string& keys, std::vector<std::string> args) {
        play(keys);
        EXPECT_EQ(run_tool(std::move(args)), 0) << log();
        EXPECT_EQ(gui.script_left(), 0u) << log();
    }
};

TEST_F(real_dict_session, NewSelectWithAliasSubtotalAndFormatRunsToTheGoldenPage) {
    std::string error;
    ASSERT_TRUE(key_script_parse(
        "\"a\" \"byregion\" Enter Enter \"Orders by region\" Enter\n"   // Add
        "Enter\n"                                                      // kind: SELECT
        "Enter Enter Enter Enter Enter Esc Esc\n"                      // cust: custno cname region
        "Esc\n"                                                        // WHERE lines
        "\"s\" \"a\" Down Down Down Down Enter \"o\" F4 Esc\n"          // Fields, Alias: o = orders
        "Down Right Enter \"n\" Enter Enter Enter\n"                   // o.ordno, with the alias
        "Down Down Enter \"n\" Enter Enter Enter Esc\n"                // o.amount
        "\"w\" \"c\" \"cust.custno = o.custno\" F4 \"a\"\n"              // Where: Correct, Accept
        "\"m\" Enter Enter Enter Enter Enter Enter Enter\n"             // custno: Modify-Field
        "\"y\" Enter Left Down Down Enter Esc\n"                       //   subtotal on region
        "\"o\" Left Down Down Enter Enter Esc\n"                       // Order-by region
        "\"r\" \"w\" \"60\" Enter Enter \"o\" Enter Esc\n"              // width 60, list format
        "Esc \"y\" Esc\n",                                             // save, leave
        gui, &error))
        << error;
    EXPECT_EQ(run_tool({"-s", work.string()}), 0) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
    EXPECT_TRUE(log().find("OBJECTS") != std::string::npos) << log();
    std::string text = read_file((work / "byregion.enq").string());
    expect_folder_golden("byregion.enq", text);
    // The real runner and list formatter over the fixture rows.
    expect_folder_golden("byregion.htm", page_from("byregion", "<PRE>"));
}

// The WHERE-conditions wizard on a real dictionary: two alternatives, the first of two
// conditions, written into the definition as the golden lines; the runner's rows are golden.
TEST_F(real_dict_session, WizardWritesTheGoldenWhereLines) {
    root.write("work/custs.enq",
               "// customers\nselect\n\tcust.custno\n\tcust.cname\n\tcust.region\nfrom\n\tcust\norder by custno \n");
    std::string error;
    ASSERT_TRUE(key_script_parse(
        "\"w\" \"w\"\n"                                   // Where, Wizard
        // Correct on an empty cell runs the condition builder: Relationship, the relation,
        // Literal Value and the value.
        "Down Down \"c\" \"r\" \"e\" \"v\" \"AB\" Enter\n"       // Criteria1: region = "AB"
        "Up Up \"c\" \"r\" \"r\" \"v\" \"1\" Enter\n"          //   and custno > 1
        "Right \"c\" \"r\" \"e\" \"v\" \"2\" Enter\n"          // Criteria2: custno = 2
        "\"a\"\n"                                          // Accept
        "Esc \"y\"\n",                                      // leave, save
        gui, &error))
        << error;
    EXPECT_EQ(run_tool({(work / "custs.enq").string()}), 0) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
    EXPECT_TRUE(log().find("WHERE CONDITIONS WIZARD") != std::string::npos) << log();
    std::string text = read_file((work / "custs.enq").string());
    expect_folder_golden("custs.enq", text);
    child_result r = run({"-e", "custs"});
    ASSERT_EQ(r.code, 0) << r.out << r.err << text;
    expect_folder_golden("custs.rows", r.out);
}

// The keys of an indexed object, and an object without documentation, from the object list.
TEST_F(real_dict_session, KeysAndDocumentationWindows) {
    root.write("work/custs.enq", "// customers\nselect\n\tcust.custno\nfrom\n\tcust\n");
    run_session("\"s\" \"o\" \"k\" Enter Enter \"d\" Enter Esc Esc Esc",
                {(work / "custs.enq").string()});
    for (const char* shown : {"'Index no.'", "'custno", "'region", "No documentation for object"})
        EXPECT_TRUE(logged(shown)) << shown << "\n" << log();
}

// The panel under the lists: the dictionary names, or the dictionary's record of the object or
// field: a signed 4-digit number is Total 4, Decs 0, Signed Y.
TEST_F(real_dict_session, InformationPanelShowsTheRecords) {
    ASSERT_EQ(qd.open_dicts(), 0);
    scr_window* w = win_create(scr_root, 0, 23, SCR_NOMINAL_COLS, 0, 0);
    ASSERT_NE(w, nullptr);
    info_panel(w, 0, false, "cust");
    info_panel(w, 0, true, "cust");
    info_panel(w, 1, true, "custno");
    win_delete(w);
    qd.close_dicts();
    for (const char* shown : {"Global dictionary :", "'      Object Name:'", "row=17 col=23 '/data/cust",
                              "row=19 col=72 '24", "'       Field Name:'", "row=20 col=34 'Numeric",
                              "row=20 col=45 '4", "row=20 col=62 'Y'"})
        EXPECT_TRUE(logged(shown)) << shown << "\n" << log();
}

// FIELDS IN OBJECT highlights the key fields of an indexed object: those of its keys in order.
TEST_F(real_dict_session, KeyFieldsOfAnIndexedObject) {
    ASSERT_EQ(qd.open_dicts(), 0);
    EXPECT_EQ(load_key_fields("cust"), (std::vector<std::string>{"custno", "region"}));
    EXPECT_EQ(load_key_fields("item"), (std::vector<std::string>{"ordno", "seq"}));
    EXPECT_TRUE(load_key_fields("memo").empty());  // not indexed
    qd.close_dicts();
}

}  // namespace
