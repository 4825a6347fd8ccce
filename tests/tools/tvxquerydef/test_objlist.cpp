// The dictionary object list and FIELDS IN OBJECT, played from key scripts: a new query's
// objects and fields chosen from the tests' dictionary, aliases given and taken away, and the
// commands this build does not have answered with the internal-error message.
#include "qd_fixture.h"

namespace {

int test_object_names(std::vector<std::string>* names) {
    for (auto& [name, fields] : test_objects()) names->push_back(name);  // cust, orders, s, t
    return 0;
}

class objlist : public qd_test {
protected:
    void SetUp() override {
        qd_test::SetUp();
        qd.object_names = test_object_names;
        qd.pick_objects = qd_pick_new_objects;
    }
    std::string from_list() const {
        std::string s;
        for (const from_obj* o = qd.q.objects; o; o = o->next) s += o->name + (o->object.empty() ? "" : "=" + o->object) + " ";
        return s;
    }
    std::string selected() const {
        std::string s;
        for (const sel_field* f = qd.q.fields; f; f = f->next)
            if (f->flags & SF_SELECTED) s += f->name + "#" + std::to_string(f->occurrence) + " ";
        return s;
    }
};

// A new SELECT: cust viewed and two of its fields taken, orders taken whole, t viewed and left
// without a field (so it leaves the FROM list again); the file written equals the golden one.
TEST_F(objlist, NewSelectFromTheDictionaryWritesTheGoldenFile) {
    play("\"a\" \"neworders\" Enter Enter \"Orders by customer\" Enter\n"  // Add
         "Enter\n"                                                      // kind: SELECT
         "Enter Enter\n"                      // cust: Select all fields? No
         "Enter Enter Esc\n"                  // FIELDS IN OBJECT: custname, region
         "Down Enter \"y\"\n"                // orders: all fields (Yes)
         "Esc\n"                              // WHERE lines
         "Esc \"y\"\n"                        // leave, save: Yes
         "Esc\n");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(gui.script_left(), 0u) << log();
    EXPECT_TRUE(logged("OBJECTS IN DICTIONARY")) << log();
    EXPECT_TRUE(logged("FIELDS IN OBJECT")) << log();
    EXPECT_EQ(read_file((work / "neworders.enq").string()),
              read_file(std::string(TVX_TEST_DATA) + "/golden/neworders.enq"))
        << log();
}

// Viewing an object and leaving without a field takes it out of the FROM list again; a field
// taken and given back likewise.
TEST_F(objlist, ViewingWithoutAFieldLeavesTheFromList) {
    load("select\n\tcust.custname\nfrom\n\tcust\n");
    play("Down Enter Enter Up Enter Esc Esc");  // orders: ordno on, then off again
    EXPECT_EQ(pick_objects_loop(0, 0, 0, false), 1);
    EXPECT_EQ(from_list(), "cust ");
    EXPECT_EQ(selected(), "custname#1 ");
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// Aliases: two given to cust, then every line deleted takes them all away again.
TEST_F(objlist, AliasWindowAddsAndRemovesAliases) {
    load("select\n\tcust.custname\nfrom\n\tcust\n");
    play("Enter \"c1\" Enter \"c2\" F4 Esc");
    pick_objects_loop(0, 0, 0, true);
    EXPECT_EQ(from_list(), "cust c1=cust c2=cust ");
    EXPECT_TRUE(logged("Alias for cust")) << log();
    EXPECT_TRUE(logged("Select an object, and assign the aliases")) << log();
    gui.calls.clear();
    play("Enter Delete Delete Enter Delete Delete F4 Esc");
    pick_objects_loop(0, 0, 0, true);
    EXPECT_EQ(from_list(), "cust ") << log();
}

// Find moves to the first object not before the text; the keys and documentation windows say
// when the dictionary files do not hold the object (the tests' dictionary is not in files).
TEST_F(objlist, FindAndObjectsTheDictionaryFilesDoNotHold) {
    load("select\n\tcust.custname\nfrom\n\tcust\n");
    play("\"f\" \"s\" Enter Enter Enter Esc \"k\" Enter \"d\" Enter Esc");  // find s, view it, take x
    pick_objects_loop(0, 0, 0, false);
    EXPECT_EQ(from_list(), "cust s ");
    EXPECT_EQ(selected(), "custname#1 x#1 ");
    EXPECT_TRUE(logged("Can't access object 's'")) << log();
}

// The keys and documentation windows of an object, and the validation and documentation windows
// of a field in FIELDS IN OBJECT, read the dictionary files by name: each says which object or
// field they do not hold.
TEST_F(objlist, InformationWindowsNameWhatTheDictionaryFilesDoNotHold) {
    // The keys on the object list (Enter opens FIELDS IN OBJECT on custname) and the one message
    // they give.
    const char* const object = "Can't access object 'cust'";
    const char* const field = "Can't access field 'custname'";
    const std::pair<const char*, const char*> cases[] = {{"\"k\" Enter Esc", object},
                                                         {"\"d\" Enter Esc", object},
                                                         {"Enter \"v\" Enter Esc Esc", field},
                                                         {"Enter \"d\" Enter Esc Esc", field}};
    for (const auto& [keys, message] : cases) {
        load("select\n\tcust.custname\nfrom\n\tcust\n");
        gui.calls.clear();
        play(keys);
        pick_objects_loop(0, 0, 0, false);
        for (const char* m : {object, field}) EXPECT_EQ(logged(m), m == message) << keys << ": " << m << "\n" << log();
        EXPECT_EQ(gui.script_left(), 0u) << keys << "\n" << log();
    }
}

// A DELETE query takes the last object chosen with all its fields: only its fields are selected.
TEST_F(objlist, DeleteTakesOnlyTheLastObjectsFields) {
    load("delete from cust\n");
    play("\"f\" \"t\" Enter Enter");
    pick_objects_loop(0, 0, 0, false);
    EXPECT_EQ(from_list(), "t ");
    EXPECT_EQ(selected(), "a#1 b#1 c#1 ");
}

class output_format : public qd_test {};

// The output format chosen from the Report menu is written; Escape in the Excel name keeps the
// previous format; blanks choose Excel without a file.
TEST_F(output_format, ChoiceIsWritten) {
    struct {
        const char* keys;
        const char* line;
        const char* absent;
    } cases[] = {{"Down Down Down Enter", "format is lotus", "excel"},
                 {"Down Down Enter", "format is external", "excel"},
                 {"Down Enter \"book.xls\" Enter", "format is excel \"book.xls\"", "lotus"},
                 {"Down Enter Esc", "\tcust\n", "excel"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        top.write("queries/sales.enq", "// q\nselect\n\tcust.custname\nfrom\n\tcust\n");
        gui.calls.clear();
        play(std::string("\"s\" \"r\" \"o\" ") + c.keys + " Esc Esc \"y\" Esc");
        run({"-s", work.string()});
        std::string text = read_file((work / "sales.enq").string());
        EXPECT_NE(text.find(c.line), std::string::npos) << text << log();
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        qd_reset_state();
        qd.dict = test_dictionary();
        qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    }
}

class distinct : public qd_test {};

// Y makes the query select distinct records; Escape leaves the setting as it was.
TEST_F(distinct, AnswerSetsTheFlag) {
    top.write("queries/sales.enq", "// q\nselect\n\tcust.custname\nfrom\n\tcust\n");
    play("\"s\" \"x\" \"d\" \"y\" Enter Esc Esc \"y\" Esc");
    run({"-s", work.string()});
    EXPECT_NE(read_file((work / "sales.enq").string()).find("distinct"), std::string::npos) << log();
    EXPECT_TRUE(logged("Select only unique records (Y/N) ?"));
}

}  // namespace
