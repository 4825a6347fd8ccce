// A small forgiving reader of the viewer's own HTML pages: start tags, end tags and text, the
// known tag names by number, a fixed table of named entities decoded to single 8-bit bytes,
// attributes split into names and values, and the absolute positioning of a style attribute.
#pragma once

#include "viewer/common/strbuf.h"
#include "viewer/common/util.h"

#include <string>

enum html_tag {
    tag_comment = 1, tag_dashes, tag_doctype, tag_body, tag_br, tag_div, tag_head, tag_html, tag_p, tag_style,
    tag_table, tag_td, tag_title, tag_tr, tag_a, tag_pre, tag_b, tag_u, tag_i, tag_center, tag_hr,
    tag_other = 999,
};

struct html_node {
    int kind = 0;  // 0 none (end of the page), 1 start tag (comments too), 2 text, 3 end tag
    int tag = 0;
    std::string name;  // upper-cased; empty for comments and text
    strbuf attr_names{"string2"}, attr_values{"string2"};
    strbuf text{"string1"};
    void clear();
};

struct position_style {
    int left = 0, width = 0;
    int top = -1;   // -1 not given
    int align = 1;  // 2 left-aligned, 1 any other
    std::string display;
    std::string position = "absolute";
};

int html_tag_id(const std::string& upper_name);

class html_reader {
public:
    int open(const std::string& path) { last_ = 0; return in_.open(path); }
    void close() { in_.close(); }
    // Clears the node and fills it with the next node; kind 0 at the end of the page.
    void next_node(html_node& node);

private:
    byte_reader in_;
    int last_ = 0;  // the last character read
};

position_style node_style(const html_node* node);
position_style parse_position_style(const std::string& style);
// Decodes the table's entities; the output is cut to `maximum` bytes.
void decode_entities(const std::string& text, std::string& out, size_t maximum);
