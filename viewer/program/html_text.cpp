#include "viewer/program/html_text.h"

#include "viewer/program/html_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
bool is_mark_at(const std::string& s, size_t i) {
    if (s[i] != '<' || i + 2 >= s.size()) return false;
    char c = s[i + 1];
    return (c == 'B' || c == 'b' || c == 'U' || c == 'u' || c == 'I' || c == 'i') && s[i + 2] == '>';
}

int visible_length(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (is_mark_at(s, i)) {
            i += 2;
            continue;
        }
        ++n;
    }
    return n;
}

// The byte position after `count` visible characters from `from`, collecting the marks passed.
size_t skip_visible(const std::string& s, size_t from, int count, std::string* marks) {
    size_t i = from;
    while (i < s.size() && count > 0) {
        if (is_mark_at(s, i)) {
            if (marks) *marks += s.substr(i, 3);
            i += 3;
            continue;
        }
        ++i;
        --count;
    }
    return i;
}

class converter {
public:
    int fd = -1;
    std::vector<std::string> rows;
    int current_row = 0;
    int table_left = 0, running = 0;
    int bold = 0, underline = 0, italic = 0;
    bool body_seen = false;
    int hidden = 0;
    std::vector<html_node> stack;
    html_node previous, before;
    html_reader reader;
    std::string error;

    std::string open_marks() const {
        return std::string(bold > 0 ? "<B>" : "") + (underline > 0 ? "<U>" : "") + (italic > 0 ? "<I>" : "");
    }
    std::string close_marks() const {
        return std::string(bold > 0 ? "<b>" : "") + (underline > 0 ? "<u>" : "") + (italic > 0 ? "<i>" : "");
    }
    std::string& row(int r) {
        if (rows.size() <= static_cast<size_t>(r)) rows.resize(r + 1);
        return rows[r];
    }

    void place_text(int r, const std::string& text, int column) {
        if (r < 0 || text.empty()) return;
        std::string placed = open_marks() + text + close_marks();
        if (column < 0) column = 0;
        std::string existing = static_cast<size_t>(r) < rows.size() ? rows[r] : std::string();
        int k = visible_length(existing), len = visible_length(text);
        std::string out;
        if (existing.empty()) {
            out = std::string(column, ' ') + placed;
        } else if (column + len < k) {
            size_t a = skip_visible(existing, 0, column, nullptr);
            std::string marks;
            size_t b = skip_visible(existing, a, len, &marks);
            out = existing.substr(0, a) + placed + marks + existing.substr(b);
        } else if (k < column) {
            out = existing + std::string(column - k, ' ') + placed;
        } else {
            out = existing.substr(0, skip_visible(existing, 0, column, nullptr)) + placed;
        }
        row(r) = out;
    }

    // Writes every row and empties the grid; false when a write failed.
    bool write_rows() {
        bool ok = true;
        for (const std::string& r : rows) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) {
                if (r.compare(i, 6, "&nbsp;") == 0) {
                    line += ' ';
                    i += 5;
                } else if (is_mark_at(r, i)) {
                    i += 2;
                } else if (r.compare(i, 4, "<br>") == 0) {
                    line += '\f';
                    i += 3;
                } else {
                    line += r[i];
                }
            }
            line += '\n';
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                if (ok && error.empty()) error = "Write failed.";
                ok = false;
            }
        }
        rows.clear();
        current_row = 0;
        return ok;
    }

    void shift(const html_node& n) {
        before = previous;
        previous = n;
    }

    void positioned(const std::string& t, const position_style& s) {
        int r = s.top >= 0 ? s.top : current_row;
        int len = static_cast<int>(t.size());
        int col = s.align != 2 && len < s.width ? s.left + s.width - len : s.left;
        place_text(r, t, col);
    }

    void cell(const std::string& t, const position_style& s) {
        int r = s.top >= 0 ? s.top : current_row;
        int col;
        if (s.align == 2) {
            col = running > s.width ? running - s.width : running;
        } else {
            int len = static_cast<int>(t.size());
            col = running - len > 0 ? running - len : running;
        }
        place_text(r, t, col);
    }

    void place_block(const std::string& text, const position_style& s) {
        size_t p = 0;
        while (p <= text.size()) {
            size_t nl = text.find('\n', p);
            std::string line = text.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
            if (!line.empty()) {
                int len = static_cast<int>(line.size());
                int col = s.align == 2 ? s.left : (len < s.width ? s.left + s.width - len : s.left);
                place_text(current_row, line, col);
            }
            if (nl == std::string::npos) break;
            ++current_row;
            p = nl + 1;
        }
    }

    // A preformatted block; false when the conversion must end.
    bool pre_block(const position_style& s) {
        std::string block;
        html_node prev, bef, n;
        bool first_text = true;
        for (;;) {
            reader.next_node(n);
            if (n.kind == 0) break;
            if (n.kind == 1) {
                if (n.tag == tag_b) ++bold;
                if (n.tag == tag_u) ++underline;
                if (n.tag == tag_i) ++italic;
                bef = prev;
                prev = n;
            } else if (n.kind == 3) {
                if (n.tag == tag_pre) break;
                if (n.tag == tag_b) --bold;
                if (n.tag == tag_u) --underline;
                if (n.tag == tag_i) --italic;
                if (n.tag == tag_center && prev.kind == 1 && prev.tag == tag_hr && bef.kind == 1 &&
                    bef.tag == tag_center) {
                    block += "\n<br>";
                    place_block(block, s);
                    block.clear();
                    if (!write_rows()) return false;
                }
            } else if (n.kind == 2) {
                std::string t = n.text.text() ? *n.text.text() : std::string();
                if (first_text && !t.empty() && t[0] == '\n') t.erase(0, 1);
                first_text = false;
                block += open_marks() + t + close_marks();
            }
        }
        place_block(block, s);
        return true;
    }

    void text_node(const std::string& t) {
        if (t.empty() || t == "\n" || t == "\r\n" || hidden > 0) return;
        switch (previous.tag) {
        case tag_div: positioned(t, node_style(&previous)); return;
        case tag_td: cell(t, node_style(&previous)); return;
        case tag_a: positioned(t, stack.empty() ? position_style() : node_style(&stack.back())); return;
        case tag_comment: case tag_doctype: case tag_body: case tag_head: case tag_html: case tag_p:
        case tag_style: case tag_table: case tag_title: case tag_tr:
            return;
        default:
            if (body_seen) row(current_row) = open_marks() + t + close_marks();
        }
    }

    // False when the conversion must end.
    bool run() {
        html_node n;
        for (;;) {
            reader.next_node(n);
            if (n.kind == 0) return true;
            if (n.kind == 1) {
                switch (n.tag) {
                case tag_body: body_seen = true; continue;
                case tag_pre:
                    if (!pre_block(node_style(&previous))) return false;
                    continue;
                case tag_b: ++bold; continue;
                case tag_u: ++underline; continue;
                case tag_i: ++italic; continue;
                default: break;
                }
                shift(n);
                if ((n.tag == tag_br || n.tag == tag_tr) && hidden == 0) ++current_row;
                if (n.tag == tag_tr) running = table_left;
                if (n.tag == tag_div || n.tag == tag_table || n.tag == tag_td) {
                    stack.push_back(n);
                    position_style s = node_style(&n);
                    if (n.tag == tag_div && (hidden > 0 || s.display == "none")) ++hidden;
                    if (n.tag == tag_table) table_left = running = s.left > 0 ? s.left : 0;
                    if (n.tag == tag_td && s.width > 0) running += s.width;
                }
            } else if (n.kind == 3) {
                if (n.tag == tag_b) { --bold; continue; }
                if (n.tag == tag_u) { --underline; continue; }
                if (n.tag == tag_i) { --italic; continue; }
                if (n.tag == tag_center) {
                    if (previous.kind == 1 && previous.tag == tag_hr && before.kind == 1 && before.tag == tag_center) {
                        place_text(current_row, "<br>", 0);
                        if (!write_rows()) return false;
                        previous.clear();
                        before.clear();
                    }
                    continue;
                }
                if (n.tag == tag_div && hidden > 0) --hidden;
                if (!stack.empty() && stack.back().tag == n.tag) stack.pop_back();
                before = previous;
                if (stack.empty()) previous.clear();
                else previous = stack.back();
            } else {
                text_node(n.text.text() ? *n.text.text() : std::string());
            }
        }
    }
};
}  // namespace

void convert_page_to_text(const std::string& page, const std::string& text_file, std::string& error) {
    error.clear();
    if (page.empty()) {
        error = "Can't find html file name";
        return;
    }
    converter c;
    if (c.reader.open(page) != 0) {
        error = "Can't open " + page + " to read.";
        return;
    }
    if (text_file.empty()) {
        error = "Can't find txt file name.";
        return;
    }
    ::unlink(text_file.c_str());
    c.fd = ::open(text_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (c.fd < 0) {
        error = "Can't open " + text_file + " to write.";
        return;
    }
    if (c.run()) c.write_rows();
    ::close(c.fd);
    error = c.error;
}
