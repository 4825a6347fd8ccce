// The HTML page reader: nodes, tag ids, attributes, entities and positioning styles.
#include "program_fixture.h"
#include "viewer/program/html_reader.h"

namespace {
struct seen {
    int kind, tag;
    std::string name, text;
};
std::vector<seen> read_all(const std::string& path) {
    html_reader r;
    EXPECT_EQ(r.open(path), 0);
    std::vector<seen> out;
    html_node n;
    for (r.next_node(n); n.kind != 0; r.next_node(n))
        out.push_back({n.kind, n.tag, n.name, n.text.text() ? *n.text.text() : std::string()});
    return out;
}
std::string decoded(const std::string& t) {
    std::string out;
    decode_entities(t, out, 511);
    return out;
}
}  // namespace

using htmlreader = viewer_run;

TEST_F(htmlreader, nodes_and_tag_ids) {
    std::string page = dir.write("p.html",
                                 "lead<br/><br><BR clear=all></DIV ><div a=1><!-- x --><!----><!-- a > b -->x"
                                 "<td>&nbsp;&AMP;&amp;lt;</td>trailing");
    std::vector<seen> got = read_all(page);
    std::vector<seen> want = {
        {2, 0, "", "lead"},
        {1, 999, "BR/", ""},  // a self-closing break is no break
        {1, tag_br, "BR", ""},
        {1, tag_br, "BR", ""},
        {3, 999, "DIV ", ""},  // a blank before '>' is part of an end tag's name
        {1, tag_div, "DIV", ""},
        {1, tag_comment, "", ""},
        {1, 999, "!----", ""},  // five characters: no comment
        {1, tag_comment, "", ""},
        {2, 0, "", " b -->x"},  // the comment ended at its '>'
        {1, tag_td, "TD", ""},
        {2, 0, "", " &AMP;&lt;"},
        {3, tag_td, "TD", ""},
    };  // the text after the last tag is not returned
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].tag, want[i].tag) << i;
        EXPECT_EQ(got[i].name, want[i].name) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
}

TEST_F(htmlreader, byte_255_is_an_ordinary_character) {
    std::vector<seen> got = read_all(dir.write("b.html", "a\xFF\xFF" "b<p>"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "a\xFF\xFF" "b");
    EXPECT_EQ(got[1].tag, tag_p);
}

TEST_F(htmlreader, attributes) {
    std::string page = dir.write("a.html", "<DIV id=x style=\"left:1ex; top:2ex\" empty='' bare = v>");
    html_reader r;
    ASSERT_EQ(r.open(page), 0);
    html_node n;
    r.next_node(n);
    ASSERT_EQ(n.kind, 1);
    // Blanks around '=' are not allowed: the name keeps its blank, the value ends at the
    // blank after '=' and the rest is a name of its own; empty values are one blank.
    EXPECT_EQ(n.attr_names.items(), (std::vector<std::string>{"id", "style", "empty", "bare ", "v"}));
    EXPECT_EQ(n.attr_values.items(), (std::vector<std::string>{"x", "left:1ex; top:2ex", " ", " ", " "}));
}

TEST_F(htmlreader, entities) {
    struct { const char* in; const char* out; } cases[] = {
        {"a&nbsp;b", "a b"},
        {"&Eacute;&eacute;&yuml;&Agrave;", "\xC9\xE9\xFF\xC0"},
        {"&EACUTE; &#233; &#153;", "&EACUTE; &#233; \x99"},
        {"&amp;nbsp;", "&nbsp;"},
        {"&verylongname;", "&verylongname;"},
        {"& word;", "& word;"},
        {"&lt;B&gt;", "<B>"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(decoded(c.in), c.out) << c.in;
    std::string out;
    decode_entities("abcdef", out, 3);
    EXPECT_EQ(out, "abc");
}

TEST_F(htmlreader, positioning_styles) {
    struct { const char* style; int left, width, top, align; const char* display; } cases[] = {
        {"LEFT:12EX; WIDTH:24EX; TEXT-ALIGN:right", 10, 20, -1, 1, ""},
        {"margin-left:6ex; left:24ex", 5, 0, -1, 1, ""},
        {"left: 6; top:12ex; text-align:left", 5, 0, 10, 2, ""},
        {"text-align: left", 0, 0, -1, 1, ""},
        {"top:;display:  none", 0, 0, -1, 1, "none"},
        {"top:-6ex", 0, 0, -1, 1, ""},
        {"left:abex", 0, 0, -1, 1, ""},
    };
    for (auto& c : cases) {
        position_style s = parse_position_style(c.style);
        EXPECT_EQ(s.left, c.left) << c.style;
        EXPECT_EQ(s.width, c.width) << c.style;
        EXPECT_EQ(s.top, c.top) << c.style;
        EXPECT_EQ(s.align, c.align) << c.style;
        EXPECT_EQ(s.display, c.display) << c.style;
        EXPECT_EQ(s.position, "absolute");
    }
    html_reader r;
    ASSERT_EQ(r.open(dir.write("s.html", "<div Style=\"left:12ex\"><div style =\"left:12ex\">")), 0);
    html_node n;
    r.next_node(n);
    EXPECT_EQ(node_style(&n).left, 10);
    r.next_node(n);
    EXPECT_EQ(node_style(&n).left, 0);  // "style " is not the style attribute
    EXPECT_EQ(node_style(nullptr).top, -1);
}
