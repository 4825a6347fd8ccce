// The two-mode string buffer, the list of lists and the export sections.
#include "viewer/common/strbuf.h"

#include <gtest/gtest.h>

namespace {
strbuf list_of(std::initializer_list<const char*> items) {
    strbuf b;
    for (const char* i : items) b.push(i);
    return b;
}
}  // namespace

TEST(viewer_strbuf, text_mode_grows_by_what_is_needed_plus_1024) {
    // A buffer built with this name works in text mode. Until something is really appended, text()
    // is null and not an empty string; an empty text or a NUL character does not count.
    strbuf t("string1");
    EXPECT_EQ(t.text(), nullptr);
    EXPECT_EQ(t.size(), 0);
    t.append("");
    t.append_char('\0');
    EXPECT_EQ(t.text(), nullptr);
    t.append("abc");
    // Three characters and their terminator make 4, and 1024 are added as room for later appends.
    EXPECT_EQ(t.capacity(), 4 + 1024);
    t.append_char('d');
    EXPECT_EQ(*t.text(), "abcd");
    t.push("x");  // wrong mode: nothing
    EXPECT_EQ(t.size(), 4);
}

TEST(viewer_strbuf, list_mode_operations) {
    strbuf l("string2");
    // Fifty-one items have the indexes 0 to 50, so 51 is the first one outside, and it gives null
    // just as -1 does.
    for (int i = 0; i < 51; ++i) l.push(std::to_string(i));
    EXPECT_EQ(l.capacity(), 100);
    EXPECT_EQ(*l.get(49), "49");
    EXPECT_EQ(l.get(51), nullptr);
    EXPECT_EQ(l.get(-1), nullptr);
    strbuf s;
    // Setting an index past the end fills the gap with empty strings: items 0 to 4 are created and
    // the size becomes 6. Setting it again replaces the item.
    s.set(5, "five");
    EXPECT_EQ(s.size(), 6);
    EXPECT_EQ(*s.get(0), "");
    s.set(5, "5");
    EXPECT_EQ(*s.get(5), "5");
    s.remove(0);
    EXPECT_EQ(s.size(), 5);
    s.pop();
    EXPECT_EQ(s.size(), 4);
    strbuf f = list_of({"Abc", "def"});
    EXPECT_EQ(f.find("abc"), -1);
    EXPECT_EQ(f.find_nocase("abc"), 0);
    EXPECT_EQ(f.find_nocase(""), -1);
    // This search runs the other way round: it looks for an item that occurs within the given
    // text.
    EXPECT_EQ(f.find_contained("xxdefxx"), 1);
    f.push_unique("def");
    EXPECT_EQ(f.size(), 2);
    strbuf r;
    r.push_all_reversed(f);
    EXPECT_EQ(*r.get(0), "def");
    // The result tells the cases apart: -2 when the left list ends first, 1 when it goes on past
    // the right one, -1 when an item differs.
    EXPECT_EQ(list_of({"a", "b"}).compare_prefix(list_of({"a", "b", "c"})), -2);
    EXPECT_EQ(list_of({"a", "b", "c"}).compare_prefix(list_of({"a", "b"})), 1);
    EXPECT_EQ(list_of({"a", "x"}).compare_prefix(list_of({"a", "b"})), -1);
    // Zero means equal, as with strcmp.
    EXPECT_EQ(list_of({"a"}).equal(list_of({"a"})), 0);
    strbuf_list ll;
    // An empty list is not added, and the second equal list is not either, which leaves one.
    ll.add(strbuf());
    ll.add_unique(list_of({"a"}));
    ll.add_unique(list_of({"a"}));
    EXPECT_EQ(ll.size(), 1);
    EXPECT_EQ(ll.find(list_of({"a"})), 0);
}

TEST(viewer_strbuf, export_sections_cells_and_rows) {
    export_section_table t;
    strbuf path = list_of({"report"});
    t.add_unique("order", path);
    // A section is identified by its name and path together, so the repeated call adds nothing.
    t.add_unique("order", path);
    t.add_unique("line", path);
    ASSERT_EQ(t.size(), 2);
    export_section* order = t.get(0);
    export_section* line = t.get(1);
    order->columns.push("no");
    line->columns.push("item");
    line->columns.push("qty");
    EXPECT_EQ(line->set_cell(1, "qty", "3"), 0);  // padded before the value
    // A row begins with its own number and the cells follow in column order, so "qty" is at index
    // 2 and the skipped "item" is empty.
    EXPECT_EQ(line->rows.get(0)->items(), (std::vector<std::string>{"1", "", "3"}));
    EXPECT_EQ(line->set_cell(1, "qty", "0"), 0);  // appended to the value there
    EXPECT_EQ(*line->rows.get(0)->get(2), "30");
    EXPECT_EQ(line->set_cell(1, "none", "x"), -1);
    // Row numbers start at 1.
    EXPECT_EQ(line->set_cell(0, "qty", "x"), -1);
    // The list runs from the inside out: the column, its section, then the section's path. Without
    // the path no section is found.
    strbuf for_order = list_of({"no", "order", "report"});
    EXPECT_EQ(t.find_by_row(for_order), 0);
    EXPECT_EQ(t.find_by_row(list_of({"no", "order"})), -1);
    // The "line" section already has row 1 while "order" does not, so the answer is 2. Once
    // "order" has a row 1 of its own, the same call gives 1.
    EXPECT_EQ(t.next_row(1, for_order), 2);  // another section has row 1
    order->set_cell(1, "no", "A1");
    EXPECT_EQ(t.next_row(1, for_order), 1);
    EXPECT_EQ(t.find("line", path), 1);
}
