// A report painted over the query runner's dictionary, saved, and run by the real tvxquery and
// tvxreportfmt: the painted items print where they were placed.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/tvxquery/query_dict.h"
#include "tests/support/user_lines.h"
#include "tests/tools/tvxrptdesign/rpt_fixture.h"
#include "frontend/names.h"
#include "screen/keys.h"

namespace {

class painted_report : public query_runner {
protected:
    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(fill_customers(2, "Baker"), 0);
        ASSERT_EQ(fill_query_object("orders", {{{"ordno", "10"}, {"custno", "1"}, {"amount", "12.50"}},
                                               {{"ordno", "11"}, {"custno", "2"}, {"amount", "7.25"}}}),
                  0);
        close_dictionaries();
    }
    // The painter on the keys, in the work folder with the fixture's install root.
    child_result paint(const std::string& file, const std::string& keys, std::string* log) {
        scoped_env x("DISPLAY", nullptr);
        scoped_env w("WAYLAND_DISPLAY", nullptr);
        scoped_env q("QT_QPA_PLATFORM", nullptr);
        scoped_env e("EDIT", nullptr);
        keyed_run r =
            run_on_keys(std::string(TVX_BIN_DIR) + "/tvxrptdesign", "tvxrptdesign", work.string(), {file}, keys + "\n");
        *log = r.log;
        return r.result;
    }
    // The painter on the keys, which must end with 0; the calls it recorded.
    std::string painted(const std::string& file, const std::string& keys) {
        std::string log;
        child_result p = paint(file, keys, &log);
        EXPECT_EQ(p.code, 0) << p.err << log;
        return log;
    }
    // A query of one field and a report that prints it; a source file's procedure that prints one.
    const std::string one_field_query = "select cust.cname from cust\nformat is rpt\ndetail\nprint cname\n";
    const std::string one_print_procedure = "procedure p\n  report 'T'\n  print cname\nend-procedure\n";
    // Writes the text as `file` in the work folder and paints it on the keys: the file as saved,
    // the calls the painter recorded in *log.
    std::string painted_text(const std::string& file, const std::string& text, const std::string& keys,
                             std::string* log) {
        write_query(file, text);
        *log = painted(file, keys);
        return read_file((work / file).string());
    }
    void golden(const std::string& name, const std::string& got) {
        std::string path = std::string(TVX_TEST_DATA) + "/data/paint/" + name;
        if (std::getenv("RPT_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << got;
        EXPECT_EQ(got, read_file(path));
    }
};

// The amount (a field of the dictionary: its width comes from there) is added beside the
// customer's name, and "by region" is typed after the heading; the saved report prints them.
TEST_F(painted_report, PaintedItemsPrintWhereTheyWerePlaced) {
    write_query("q.enq",
                "// orders\n"
                "select cust.region cust.cname orders.amount from cust orders\n"
                "where cust.custno = orders.custno\n"
                "order by region cname\n"
                "format is rpt\n"
                "report header\n"
                "print \"Orders\"\n"
                "detail\n"
                "print cname col 4\n");
    std::string log = painted("q.enq",
                              "Down \"p\" \"lllllllllllllllllllllllll\" \"e\" \"amount\" Enter Enter Enter \"ZZ\" "
                              "Up \"p\" \"lllllll\" \"i\" \"by region\" Enter \"ZZ\" Home");
    golden("painted_query.enq", read_file((work / "q.enq").string()));
    golden("painted_query.htm", page_from("q", "</TITLE>"));
}

// "f" on an empty row of a source file's procedure, Other field with a name the file and the
// dictionary lack, Y: the dictionary's fields that begin with its first four characters are
// listed; Enter chooses custno, which the expression dialog takes.
TEST_F(painted_report, SimilarNamesFromTheDictionary) {
    std::string log, saved = painted_text(
        "s.spl", one_print_procedure, "\"j\" \"f\" \"o\" \"custx\" Enter \"y\" Enter Enter Enter Enter Enter \"ZZ\"", &log);
    EXPECT_NE(log.find("FIELDS FROM - custx"), std::string::npos) << log;
    EXPECT_NE(log.find("'custno'"), std::string::npos) << log;
    EXPECT_EQ(saved, "procedure p\n  report 'T'\n  print cname\n\tprint custno in col 1\nend-procedure\n");
}

// In a query definition the browser lists the dictionary's objects, then the chosen object's
// fields (the array field once per occurrence), with Select alone.
TEST_F(painted_report, ObjectsAndTheirFields) {
    struct {
        const char* keys;
        const char* line;  // the print line added
    } cases[] = {
        {"\"j\" \"f\" Enter Down Enter Enter Enter Enter \"ZZ\"", "\tprint cname in col 1\n"},
        // stock is the sixth object; its second field is qty, of three occurrences.
        {"\"j\" \"f\" Down Down Down Down Down Enter Down Down Enter Enter Enter Enter \"ZZ\"",
         "\tprint qty[2] in col 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string log, saved = painted_text("o.enq", one_field_query, c.keys, &log);
        EXPECT_NE(log.find("OBJECTS IN DICTIONARY"), std::string::npos) << log;
        EXPECT_EQ(log.find("Other-field"), std::string::npos) << log;
        EXPECT_EQ(saved, one_field_query + c.line) << log;
    }
}

// The browser's mouse: a double click on an object lists its fields; there a click makes a
// field current (a plain click, or one the bar reports because it lands on none of its
// buttons) and a double click chooses it.
TEST_F(painted_report, ClicksInTheBrowser) {
    // Entries from row 2, column 2: stock (the sixth object) on row 7, qty[2] on row 4.
    const std::string scripts[] = {
        "\"j\" \"f\"" + mouse_key(KEY_TEXT_DBLCLICK, 7, 5) + mouse_key(KEY_MOUSE_POS, 4, 5) + "Enter Enter Enter Enter \"ZZ\"",
        "\"j\" \"f\"" + mouse_key(KEY_TEXT_DBLCLICK, 7, 5) + mouse_key(KEY_BUTTON, 4, 5) + "Enter Enter Enter Enter \"ZZ\"",
        "\"j\" \"f\"" + mouse_key(KEY_TEXT_DBLCLICK, 7, 5) + mouse_key(KEY_TEXT_DBLCLICK, 4, 5) + "Enter Enter Enter \"ZZ\"",
        // Clicks beside the entries move nothing: Down Down reaches qty[2] as before.
        "\"j\" \"f\"" + mouse_key(KEY_TEXT_DBLCLICK, 7, 39) + "Down Down Down Down Down Enter" + mouse_key(KEY_BUTTON, 15, 5) +
            "Down Down Enter Enter Enter Enter \"ZZ\"",
    };
    for (const std::string& keys : scripts) {
        SCOPED_TRACE(keys);
        std::string log, saved = painted_text("o.enq", one_field_query, keys, &log);
        EXPECT_EQ(saved, one_field_query + "\tprint qty[2] in col 1\n") << log;
    }
}

// An object of 30 fields lists 24 a page, in two columns of 12: a click on the page mark
// " --> " (row 0, column 75 on) scrolls by a column of 12 and the current entry with it, one
// on " <-- " (column 69 on) scrolls back; each mark works only while there is more that way.
TEST_F(painted_report, PageMarksScrollTheFieldList) {
    std::string prefix = (root.path() / "dict").string() + "/w_";
    dict_content c = query_test_dict();
    c.objects.push_back({"wide", 7, 120, "/data/wide", 'I'});
    for (int i = 1; i <= 30; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "w%02d", i);
        c.fields.push_back({name, 100 + i, 4, -1, 'A', 1, ""});
        c.members.push_back({7, 100 + i, 4 * (i - 1)});
    }
    ASSERT_EQ(c.make(prefix), 0);
    close_dictionaries();
    scoped_env dict_env("TVXDICT", prefix.c_str());
    auto click = [](int row, int col) { return mouse_key(KEY_MOUSE_POS, row, col); };
    const std::string fields = "\"j\" \"f\" Down Down Down Down Down Down Enter";  // wide, the seventh object
    const std::string after = " Enter Enter Enter Enter \"ZZ\"";
    struct {
        std::string keys;
        const char* field;  // the field printed
    } cases[] = {
        {fields + click(0, 76) + after, "w13"},
        {fields + " Down" + click(0, 79) + after, "w14"},
        // The second column already ends the list: a second scroll forward does nothing.
        {fields + click(0, 76) + click(0, 76) + after, "w13"},
        {fields + click(0, 76) + click(0, 70) + after, "w01"},
        // At the top " <-- " is not shown and scrolls nothing; a click beside the marks neither.
        {fields + click(0, 70) + click(0, 60) + " Down" + after, "w02"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.keys);
        std::string log, saved = painted_text("o.enq", one_field_query, k.keys, &log);
        EXPECT_NE(log.find(" --> "), std::string::npos) << log;
        EXPECT_EQ(saved, one_field_query + "\tprint " + k.field + " in col 1\n") << log;
    }
}

// Find on the object list of a source file's procedure moves to the first object whose name is
// not lower than the typed text ("or": orders); F4 lists its fields and the first is printed.
TEST_F(painted_report, FindMovesToTheTypedObject) {
    std::string log, saved = painted_text(
        "f.spl", one_print_procedure, "\"j\" \"f\" \"f\" \"or\" Enter End Enter Enter Enter Enter Enter \"ZZ\"", &log);
    EXPECT_NE(log.find("Object :"), std::string::npos) << log;
    EXPECT_NE(log.find("FIELDS IN OBJECT"), std::string::npos) << log;
    EXPECT_EQ(saved, "procedure p\n  report 'T'\n  print cname\n\tprint ordno in col 1\nend-procedure\n") << log;
}

// An object above the user's security level is not offered: with cust at level 5 and the user
// at level 3 the list starts with item, whose first field is printed.
TEST_F(painted_report, ObjectsAboveTheUsersLevelAreLeftOut) {
    std::string prefix = (root.path() / "dict").string() + "/s_";
    dict_content c = query_test_dict();
    c.objects[0].security = 5;
    ASSERT_EQ(c.make(prefix), 0);
    close_dictionaries();
    std::string users = test_user_lines(3);
    root.write("lib/tvxuser", users);
    scoped_env dict_env("TVXDICT", prefix.c_str());
    std::string log,
        saved = painted_text("o.enq", one_field_query, "\"j\" \"f\" Enter Enter Enter Enter Enter \"ZZ\"", &log);
    EXPECT_NE(log.find("OBJECTS IN DICTIONARY"), std::string::npos) << log;
    EXPECT_EQ(saved, one_field_query + "\tprint ordno in col 1\n") << log;
}

// Compile on a source file runs the real compiler on it: the operations table appears.
TEST_F(painted_report, CompileRunsTheCompiler) {
    write_query("two.spl", "procedure head_part\n  report 'T'\n  print 'Hello'\n  do tail_part\nend-procedure\n"
                           "procedure tail_part\n  print 'World'\nend-procedure\n");
    std::string log;
    child_result p = paint("two.spl", "\"c\" Home", &log);
    ASSERT_EQ(p.code, 0) << p.err << log;
    EXPECT_NE(log.find("'P head_part'"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(work / "two.op6")) << p.out << p.err;
}

// A name that the file does not define is looked up in the dictionary: the expression covers
// the dictionary field's width, not one digit.
TEST_F(painted_report, UnknownNamesComeFromTheDictionary) {
    ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
    {
        rpt_fixture f;
        f.open_text("d.enq", "select x from t\nformat is rpt\ndetail\nprint amount cname\n");
        ASSERT_EQ(f.lay_out(0), 1);
        ASSERT_EQ(rm.expr_slots, 2);
        EXPECT_EQ(rm.expr_items[0]->width, field_width('N', 0x2000 | 6 << 5 | 2, 0));
        EXPECT_EQ(rm.expr_items[1]->width, 20);
    }
    close_dictionaries();
}

}  // namespace
