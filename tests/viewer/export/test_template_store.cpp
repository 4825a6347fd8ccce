// The template store over the file-backed registry: the value layout of a list, items with ';'
// and '\' and items too long for one value, and both models saved and loaded again.
#include "export_fixture.h"
#include "viewer/common/util.h"
#include "viewer/export/template_store.h"

namespace {
// The tests write template lists and whole models, then check them from two sides: the raw
// registry values, and what a fresh vector or model reads back. Each list is a key below the
// template root and the template's name, with values named 0, 1, 2 and so on. The raw reader here
// stops at the first number that is missing and, unlike read_template_list, has no upper limit, so
// it shows what was really stored. Models are saved under their template_name and loaded into a
// second object, so that nothing can survive from the first.
std::vector<std::string> stored_values(const std::string& name, const std::string& list) {
    std::vector<std::string> v;
    std::string key = template_root() + "\\" + name + "\\" + list, t;
    for (int i = 0; read_reg_string(ks_root::current_user, key, std::to_string(i), t) == 0; ++i) v.push_back(t);
    return v;
}
}  // namespace

TEST_F(export_run, list_values_keep_the_layout_of_plain_items) {
    std::string msg;
    // Sizes chosen around the packing of items: two of 300 with their ';' make 602 characters and
    // need separate values, while two of 200 make 402 and share one.
    std::vector<std::string> three(3, std::string(300, 'x')), two(2, std::string(200, 'y'));
    ASSERT_EQ(write_template_list("t", "Columns", three, msg), 0);
    EXPECT_EQ(stored_values("t", "Columns"), (std::vector<std::string>{three[0] + ";", three[1] + ";", three[2] + ";"}));
    ASSERT_EQ(write_template_list("t", "Positions", two, msg), 0);
    EXPECT_EQ(stored_values("t", "Positions"), (std::vector<std::string>{two[0] + ";" + two[1] + ";"}));
    // An empty list removes the key left by the write before it, so no old values remain to be
    // read.
    ASSERT_EQ(write_template_list("t", "Positions", {}, msg), 0);
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, template_root() + "\\t\\Positions"));
    // Filled beforehand to show that reading a missing list clears the vector instead of leaving
    // it as it was.
    std::vector<std::string> back{"old"};
    read_template_list("t", "Positions", back);
    EXPECT_TRUE(back.empty());
}

TEST_F(export_run, items_with_separators_and_long_items_come_back_whole) {
    std::string long_item;
    // Gives 1320 characters with a ';' and a backslash in every piece, so the item must be split
    // over several values and some splits can fall near a separator.
    for (int i = 0; i < 130; ++i) long_item += "<part;" + std::to_string(i) + "\\>";
    // "c:\dir\" ends in a backslash that would stand right before the closing ';', and "x\;y"
    // holds the two characters together; both would be cut wrongly if the separator were not told
    // apart from the text. The 520 backslashes are too long for one value even before anything is
    // added.
    std::vector<std::string> items = {"a;b", "c:\\dir\\", "x\\;y", "\\+", "plain", long_item, std::string(501, 'z'),
                                      std::string(520, '\\'), "tail"};
    std::string msg;
    ASSERT_EQ(write_template_list("t", "Sections", items, msg), 0) << msg;
    for (const std::string& v : stored_values("t", "Sections")) EXPECT_LT(v.size(), 512u);
    std::vector<std::string> back;
    read_template_list("t", "Sections", back);
    EXPECT_EQ(back, items);
    // A short item without ';' keeps its bytes.
    ASSERT_EQ(write_template_list("t", "Sections", {"c:\\dir\\x"}, msg), 0);
    EXPECT_EQ(stored_values("t", "Sections"), std::vector<std::string>{"c:\\dir\\x;"});
}

TEST_F(export_run, basic_template_round_trip) {
    basic_export& m = open_basic();
    std::string msg;
    basic_export_load_pages(m, msg);
    ASSERT_EQ(msg, "");
    lay_out_orders(m);
    // Added after the "A12" that lay_out_orders brings in. Its ';' must not turn it into two
    // exclusions.
    m.add_exclusion("Sub;total");
    m.formatted = 0;
    m.remove_blank_lines = 0;
    m.template_name = "layout";
    // Set by hand so that the check after saving shows that save_template clears it.
    m.modified = 1;
    m.save_template(msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(m.modified, 0);
    EXPECT_EQ(enum_template_names(), std::vector<std::string>{"layout"});

    basic_export n;
    n.template_name = "layout";
    n.load_template(msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(n.breaks, m.breaks);
    EXPECT_EQ(n.heading_flags, m.heading_flags);
    EXPECT_EQ(n.exclusions, (std::vector<std::string>{"A12", "Sub;total"}));
    EXPECT_EQ(n.formatted, 0);
    EXPECT_EQ(n.remove_blank_lines, 0);
    // Left untouched while the two other flags were set to 0, so a mix-up of the stored flags
    // would show.
    EXPECT_EQ(n.remove_options_selected, 1);
    ASSERT_EQ(n.records.size(), 1u);
    EXPECT_EQ(n.records[0].text, "Customer:");
    // "Customer:" takes positions 0 to 8 and a blank follows, so the merged text begins at 10 and
    // its 12 characters end before 22.
    EXPECT_EQ(n.records[0].col, std::vector<int>{10});
    EXPECT_EQ(n.records[0].len, std::vector<int>{12});
    ASSERT_EQ(n.columns.list.size(), m.columns.list.size());
    EXPECT_EQ(n.columns.undefined, 0);
    EXPECT_EQ(n.columns.list[4].type, 1);
    EXPECT_EQ(n.columns.list[1].sub_lines, m.columns.list[1].sub_lines);
}

TEST_F(export_run, empty_basic_template_stores_the_empty_forms) {
    basic_export m;
    std::string msg;
    // Without a name the basic model reports an error, whereas the full model silently writes
    // nothing.
    m.save_template(msg);
    EXPECT_EQ(msg, "Can't find template name.");
    m.template_name = "empty";
    m.save_template(msg);
    ASSERT_EQ(msg, "");
    // The marker item heads the exclusions and is stored even when there are none; 11 is its
    // length with the ';'. Loading must not return it as an exclusion.
    EXPECT_EQ(stored_values("empty", "Sections")[0].substr(0, 11), "EXCLUDESTR;");
    // A model without columns still stores one item of two blanks, so the key exists, unlike after
    // writing an empty list.
    EXPECT_EQ(stored_values("empty", "Columns"), std::vector<std::string>{"  ;"});
    basic_export n;
    n.template_name = "empty";
    n.load_template(msg);
    EXPECT_TRUE(n.exclusions.empty());
    EXPECT_TRUE(n.records.empty());
}

TEST_F(export_run, full_template_round_trip) {
    full_export m;
    m.selected.add(column_path_from_text("<qty><line><order><report>"));
    // The ';' inside a name has to survive the list's own separator.
    m.selected.add(column_path_from_text("<a;b><order><report>"));
    m.merge = 1;
    m.field_names = 0;
    std::string msg;
    m.save_template(msg);  // no name: nothing written, no message
    EXPECT_EQ(msg, "");
    EXPECT_TRUE(enum_template_names().empty());
    m.template_name = "cols";
    m.save_template(msg);
    ASSERT_EQ(msg, "");
    full_export n;
    n.template_name = "cols";
    n.load_template(msg);
    ASSERT_EQ(n.selected.size(), 2);
    EXPECT_EQ(column_path_text(*n.selected.get(0)), "<qty><line><order><report>");
    EXPECT_EQ(column_path_text(*n.selected.get(1)), "<a;b><order><report>");
    EXPECT_EQ(n.merge, 1);
    EXPECT_EQ(n.field_names, 0);
    EXPECT_EQ(n.formatted, 1);
}

TEST(column_entries, a_column_is_refused_only_when_the_whole_entry_is_listed) {
    // Entries have a blank after every name. The second one repeats <report>, so that a shorter
    // entry can be its exact beginning and must still not be found.
    std::vector<std::string> listed = {"<qty> <line> <order> <report> ", "<Item> <line> <order> <report> <report> "};
    struct {
        std::string text;
        int found;
    } cases[] = {
        {"<qty> <line> <order> <report> ", 0},
        {"<QTY> <Line> <order> <report> ", 0},          // case-blind
        {"<item> <line> <order> <report> ", -1},        // the beginning of a listed entry
        {"<item> <line> <order> <report> <report> ", 1},
        {"<qty> <line> ", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(find_column_entry(listed, c.text), c.found) << c.text;
    // The path is given without blanks; the entry text made from it must have them, or the lookup
    // in the list would fail.
    strbuf p = column_path_from_text("<qty><line><order><report>");
    EXPECT_EQ(column_entry_text(p), listed[0]);
}

TEST_F(export_run, only_the_values_numbered_below_one_hundred_are_read) {
    std::vector<std::string> items;
    // At 300 characters each item fills a value of its own, so item and value numbers agree. The
    // changing letter tells neighbours apart: item 99 is made of 'v', since 99 % 26 is 21.
    for (int i = 0; i < 120; ++i) items.push_back(std::string(300, static_cast<char>('a' + i % 26)));
    std::string msg;
    ASSERT_EQ(write_template_list("t", "Columns", items, msg), 0);
    // Writing has no such limit: all 120 values are stored, and the last 20 are passed over on
    // reading.
    EXPECT_EQ(stored_values("t", "Columns").size(), 120u);
    std::vector<std::string> back;
    read_template_list("t", "Columns", back);
    ASSERT_EQ(back.size(), 100u);
    EXPECT_EQ(back[99], items[99]);
}
