// The full body shape: a tree of section elements holding one element per printed item; the
// layout of every item is kept for the full stylesheet.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/hooks.h"
#include "foundation/user.h"
#include "reports/xml_private.h"
#include "screen/msg.h"
#include "screen/popup.h"

namespace {

// A path in stored form: one leading '\', '\' separators, no trailing separator, at most 199.
std::string stored_path(const char* path) {
    while ((path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\')) path++;
    // For example, "//detail/totals/" becomes "\detail\totals", and an empty path becomes a single
    // separator. Sections are compared by exact text, so a path has to pass through here before it
    // is looked up.
    std::string p(path, strnlen(path, 199));
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.empty() || p[0] != '\\') p.insert(p.begin(), '\\');
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    // Adding the leading separator can bring a path of 199 characters to 200, hence the second
    // cut.
    if (p.size() > 199) p.resize(199);
    return p;
}

// The slash form of a stored path, used in messages.
std::string shown_path(const char* path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Returns null for an unknown path and never creates a section. A hit is moved to the front of the
// list, so the list order changes during lookups; the parent and child links do not.
report_section* section_lookup(xml_doc* doc, const std::string& path) {
    report_section* prev = nullptr;
    for (report_section* r = doc->sections; r; prev = r, r = r->next) {
        if (path != r->path) continue;
        if (prev) {  // the most recently used goes to the front
            prev->next = r->next;
            r->next = doc->sections;
            doc->sections = r;
        }
        return r;
    }
    return nullptr;
}

// Finds the section of the stored path, creating it (and its missing parents first).
report_section* section_find(xml_doc* doc, const std::string& path) {
    if (report_section* r = section_lookup(doc, path)) return r;
    report_section* parent = nullptr;
    // The recursion ends at a top-level path, whose only separator is at position 0. For
    // "\detail\totals" the parent "\detail" is found or created first.
    size_t cut = path.rfind('\\');
    if (cut != std::string::npos && cut > 0) parent = section_find(doc, path.substr(0, cut));
    report_section* r = new report_section;
    std::snprintf(r->path, sizeof r->path, "%s", path.c_str());
    if (parent) {
        r->parent = parent;
        // A child created under a hidden section, or under one inside a hidden section, is marked
        // as well, so a test on the section alone is enough.
        if (parent->flags & (SF_HIDDEN | SF_IN_HIDDEN)) r->flags |= SF_IN_HIDDEN;
        r->start_line = parent->cur_line - 1;
        r->next_sibling = parent->first_child;
        parent->first_child = r;
    }
    r->next = doc->sections;
    doc->sections = r;
    // A new section changes the layout, so the stylesheet no longer matches.
    doc->flags |= XMLF_STALE;
    return r;
}

// Whether `a` is `b` or one of its ancestors (component-wise).
bool is_ancestor(const char* a, const char* b) {
    // The character after the common part must end the path or be a separator. So "\det" is not
    // taken for an ancestor of "\detail", while a path does count as its own ancestor.
    size_t n = std::strlen(a);
    return std::strncmp(a, b, n) == 0 && (b[n] == 0 || b[n] == '\\');
}

// Returns the layout entry of a line, inserting it if needed. The list is kept in ascending line
// order, and walking the links themselves lets an insert at the head work like any other.
section_line* line_find(xml_doc* doc, report_section* sec, int number) {
    section_line** at = &sec->lines;
    while (*at && (*at)->number < number) at = &(*at)->next;
    if (*at && (*at)->number == number) return *at;
    section_line* l = new section_line;
    l->number = number;
    l->next = *at;
    *at = l;
    if (number > sec->max_line) sec->max_line = number;
    doc->flags |= XMLF_STALE;
    return l;
}

// The section element name of one path component.
std::string component_name(const std::string& comp) {
    // Start and end tags both take their names from here, which keeps them matching.
    std::string s;
    xml_append_name(s, comp.c_str());
    return s;
}

// Empty components are dropped, so an empty path gives an empty list. xml_open_path relies on this
// to close everything when it is given "".
std::vector<std::string> components(const char* path) {
    std::vector<std::string> v;
    std::string c;
    for (const char* p = path;; p++) {
        if (*p == '\\' || !*p) {
            if (!c.empty()) v.push_back(c);
            c.clear();
            if (!*p) break;
        } else {
            c += *p;
        }
    }
    return v;
}

report_section* current_section(xml_doc* doc) {
    // Falls back to detail when no section is set, and creates the section if it does not exist.
    return section_find(doc, stored_path(doc->cur_section[0] ? doc->cur_section : "\\detail"));
}

}  // namespace

int xml_set_section(xml_doc* doc, const char* path, int hide, uint16_t fg, uint16_t bg,
                    const char* style_class) {
    // Makes the section current without writing its start tag; that waits until something is
    // printed in it. Zero for hide or a color leaves the earlier setting, and the first style
    // class given is kept.
    std::string p = stored_path(path);
    report_section* sec = section_find(doc, p);
    // Replaces the section's own hide settings but keeps the mark inherited from its parent.
    if (hide) sec->flags = static_cast<uint8_t>((sec->flags & SF_IN_HIDDEN) | (hide & (SF_HIDDEN | SF_CAN_HIDE)));
    if (fg) sec->fg = fg;
    if (bg) sec->bg = bg;
    if (style_class && *style_class && !sec->style_class[0])
        std::snprintf(sec->style_class, sizeof sec->style_class, "%s", style_class);
    std::snprintf(doc->cur_section, sizeof doc->cur_section, "%s", p.c_str());
    // Going back to an unwritten section that encloses the open one closes the inner elements at
    // once. While XMLF_DEFER_OPEN is set this is left to a later print; xml_newline clears that
    // flag.
    if (sec->written == 0 && !(doc->flags & XMLF_DEFER_OPEN) && doc->open_path[0] &&
        is_ancestor(sec->path, doc->open_path) && std::strcmp(sec->path, doc->open_path) != 0)
        xml_open_path(doc, sec->path, false);
    // A hidden section gives -1, others the highest line number known in their layout.
    return (sec->flags & (SF_HIDDEN | SF_IN_HIDDEN)) ? -1 : sec->max_line;
}

int xml_open_path(xml_doc* doc, const char* path, bool page_break) {
    // Moves from the open path to the wanted one with the fewest tags. From "\detail\items" to
    // "\detail\totals" it closes items, opens totals and leaves detail open.
    std::vector<std::string> open = components(doc->open_path);
    std::vector<std::string> want = components(path);
    size_t same = 0;
    while (same < open.size() && same < want.size() && open[same] == want[same]) same++;
    std::string s;
    // Closes from the innermost element outward. The test comes before the decrement, so the
    // unsigned index cannot run below zero.
    for (size_t i = open.size(); i-- > same;) {
        s += "</" + component_name(open[i]) + ">\r\n";
        std::string p;
        for (size_t k = 0; k <= i; k++) p += "\\" + open[k];
        if (report_section* r = section_lookup(doc, p)) {
            r->cur_line = 1;
            r->written = 0;
            if (page_break) r->broken = true;
        }
    }
    for (size_t i = same; i < want.size(); i++) {
        char tag[32];
        // The counter rises with each start tag, so repeated elements of the same section carry
        // different tag numbers.
        std::snprintf(tag, sizeof tag, "%lu", ++doc->tag_counter);
        s += "<" + component_name(want[i]) + " tag=\"" + tag + "\">\r\n";
    }
    std::string now;
    for (const std::string& c : want) now += "\\" + c;
    std::snprintf(doc->open_path, sizeof doc->open_path, "%s", now.c_str());
    return xml_write(doc, s);
}

int xml_print_line(xml_doc* doc, const char* section, const char* field, const char* text, int length,
                   uint16_t attr, int column, uint16_t fg, uint16_t bg, drill_spec* drill) {
    if (doc->fd < 0) return -1;
    // Prints one item: the first time, its place is stored in the layout; after that only its
    // value goes into the body. A null or empty section name means the current section.
    report_section* sec = section_find(doc, stored_path(section && *section ? section : doc->cur_section));
    if (std::strcmp(doc->open_path, sec->path) != 0 && xml_open_path(doc, sec->path, false) < 0) return -1;
    // written is 0 when nothing has been printed on the line, 1 once an item was handled, and 2
    // once a value is in the file. xml_newline ends the text line only for 2.
    if (sec->written == 0) sec->written = 1;
    section_line* ln = line_find(doc, sec, sec->cur_line);
    section_field** at = &ln->fields;
    section_field* f = nullptr;
    for (section_field* g = ln->fields; g; g = g->next)
        if (!std::strcmp(g->field, field)) f = g;
    // A name may stand at one column only within a line. A second column is skipped, with one
    // message per field however often it recurs.
    if (f && f->column != column) {
        if (!f->reported) {
            f->reported = true;
            msg_printf_flush("Field '%s' occurs multiple times in XML print line", field);
        }
        return 0;
    }
    if (f) {
        // The stored width only grows, to the longest value seen, and each growth makes the
        // stylesheet stale.
        if (length > f->width) {
            f->width = length;
            doc->flags |= XMLF_STALE;
        }
    } else {
        f = new section_field;
        std::snprintf(f->field, sizeof f->field, "%s", field);
        std::string name = field;
        char buf[160];
        if (!name.compare(0, 5, "expr_") || !name.compare(0, 5, "text_")) {
            std::snprintf(buf, sizeof buf, "ln%d_%s", sec->cur_line, field);
            name = buf;
        } else {
            // Other names get the number of earlier entries of the same name on other lines. The
            // first "amount" keeps its name and the next becomes "amount_1".
            int k = 0;
            for (section_line* l = sec->lines; l; l = l->next) {
                if (l == ln) continue;
                for (section_field* g = l->fields; g; g = g->next)
                    if (!std::strcmp(g->field, field)) k++;
            }
            if (k) {
                std::snprintf(buf, sizeof buf, "%s_%d", field, k);
                name = buf;
            }
        }
        std::replace(name.begin(), name.end(), '-', '_');
        xml_name(name.c_str(), f->element, sizeof f->element);
        f->column = column;
        f->width = length;
        f->attr = attr;
        f->fg = fg;
        f->bg = bg;
        f->drill = drill;
        // Static text is kept in the layout, escaped and with its blanks made no-break, and is not
        // repeated in the body.
        if (attr & PA_STATIC) {
            std::string esc;
            xml_append_escaped(esc, text, static_cast<size_t>(std::min(length, 1099)));
            for (char c : esc) {
                if (c == ' ') f->static_text += "&#160;";
                else f->static_text += c;
            }
        }
        while (*at && (*at)->column <= column) at = &(*at)->next;
        // Fields stay in column order; one at an equal column goes after those already there.
        f->next = *at;
        *at = f;
        doc->flags |= XMLF_STALE;
    }
    if (attr & PA_STATIC) return 0;
    int from = 0, to = length;
    // Padding is cut on the side opposite the alignment: leading blanks for right-aligned items,
    // trailing ones for the rest. A right-aligned "   42" is written as "42".
    if (attr & PA_RIGHT)
        while (from < to && text[from] == ' ') from++;
    else
        while (to > from && text[to - 1] == ' ') to--;
    // A blank value writes no element, but its place in the layout has already been recorded.
    if (from == to) return 0;
    std::string s = "<" + std::string(f->element) + ">";
    xml_append_escaped(s, text + from, static_cast<size_t>(std::min(to - from, 1060)));
    s += "</" + std::string(f->element) + ">";
    sec->written = 2;
    if (drill) {
        bool other = false;
        for (int w = 0; w < drill->word_count; w++) other |= drill->kinds[w] == DW_OTHER_FIELD;
        if (other) {
            // The number is given once per spec, counted within the section, and kept for later
            // lines. Drill 7 gives the element xtra_drill_07.
            if (!drill->drill_number) {
                drill->drill_number = ++sec->drill_count;
                doc->flags |= XMLF_STALE;
            }
            char tag[24];
            std::snprintf(tag, sizeof tag, "xtra_drill_%02d", drill->drill_number % 100);
            s += std::string("<") + tag + ">";
            xml_append_escaped(s, drill->ref_value);
            s += std::string("</") + tag + ">";
        }
    }
    return xml_write(doc, s);
}

int xml_newline(xml_doc* doc, int count, bool skip_to) {
    // Without skip_to, count is the number of lines to advance; with it, count is the line to go
    // to.
    report_section* sec = current_section(doc);
    int rc = 0;
    if (sec->written == 2 && xml_write(doc, "\r\n", 2) < 0) rc = -1;
    sec->written = 0;
    bool hidden = sec->flags & (SF_HIDDEN | SF_IN_HIDDEN);
    if (!skip_to) {
        // Hidden sections and a running footer are exempt from the limit, and a depth of 0 means
        // no limit.
        if (!hidden && doc->depth > 0 && sec->cur_line > doc->depth && !(doc->flags & XMLF_FOOTER_RUNNING)) {
            msg_printf("FATAL: Section '%s' has too many lines for report!", shown_path(sec->path).c_str());
            tidy_up(-1);
        }
        sec->cur_line += count;
        if (!hidden) doc->line += count;
        for (int l = sec->max_line + 1; l < sec->cur_line; l++) line_find(doc, sec, l);
    } else {
        sec->cur_line = count;
        line_find(doc, sec, count);
        if (xml_open_path(doc, "", false) < 0) rc = -1;
        std::string s;
        while (doc->line < count) {
            s += "<br/>";
            doc->line++;
        }
        s += "\r\n";
        if (xml_write(doc, s) < 0) rc = -1;
    }
    doc->flags &= ~XMLF_DEFER_OPEN;
    // doc->line is the next line to print, so the last one used is one less.
    if (doc->line - 1 > doc->real_length) doc->real_length = doc->line - 1;
    return rc;
}

int xml_page_break(xml_doc* doc, bool soft) {
    // The elements are closed with page_break set, which marks the sections the break cut through
    // for xml_check_page_break.
    if (xml_open_path(doc, "", true) < 0) return -1;
    return xml_write(doc, soft ? "<soft_page/>\r\n" : "<page/>\r\n");
}

int xml_check_page_break(xml_doc* doc) {
    // Closes what is still open, then writes the stylesheet from the collected layout. It has to
    // run before free_sections.
    int rc = xml_open_path(doc, "", false);
    xml_full_stylesheet(doc);
    if (security_level == 9) {
        for (report_section* r = doc->sections; r; r = r->next) {
            // Only sections that have lines of their own and were cut by a page break are
            // reported; the page footer is left out.
            if (!r->broken || !r->lines || !std::strcmp(r->path, "\\page_footer")) continue;
            std::string text = shown_path(r->path) + ((r->flags & (SF_HIDDEN | SF_IN_HIDDEN))
                                                          ? ": Page break in hidden section"
                                                          : ": Page break in non-empty (parent) section");
            msg_box("XML Report Warning", text.c_str());
        }
    }
    return rc;
}

void free_sections(xml_doc* doc) {
    // The list in doc->sections owns each section, and the parent, child and sibling links own
    // nothing. Each next pointer is read before its node is deleted. Drill specs are not freed
    // here.
    for (report_section* r = doc->sections; r;) {
        for (section_line* l = r->lines; l;) {
            for (section_field* f = l->fields; f;) {
                section_field* nf = f->next;
                delete f;
                f = nf;
            }
            section_line* nl = l->next;
            delete l;
            l = nl;
        }
        report_section* nr = r->next;
        delete r;
        r = nr;
    }
    doc->sections = nullptr;
    // Clears the open path too, so that no later call tries to close elements of sections that are
    // gone.
    doc->open_path[0] = 0;
}
