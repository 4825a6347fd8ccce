/*
 * Holds the working state of two kinds of spreadsheet export and converts it to and from the
 * bracketed strings kept in templates. A save packs options, columns and positions into a
 * template_lists for the store; a load takes those lists apart by position, so the order written
 * and the order read must change together. The flag modified goes back to 0 when the store reports
 * success. The free functions below are the string halves of that path. write_range_file stands
 * apart: it joins a received page range into one complete report file.
 */
#include "viewer/export/model.h"

#include "viewer/export/template_store.h"
#include "viewer/program/page_rewrite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

void export_model::reset() {
    rebuild = modified = settings = 0;
    first_page = last_page = 0;
    template_name.clear();
}

void merge_header_record::add_field(int r, int c, int l) {
    // Removing first keeps one entry per row and column pair, and moves a replaced field to the
    // end: with fields (2,5) and (3,1), adding (2,5) again leaves (3,1), (2,5).
    remove_field(r, c);
    row.push_back(r);
    col.push_back(c);
    len.push_back(l);
    values.resize(col.size());
}

void merge_header_record::remove_field(int r, int c) {
    for (size_t i = 0; i < col.size(); ++i)
        if (row[i] == r && col[i] == c) {
            row.erase(row.begin() + static_cast<long>(i));
            col.erase(col.begin() + static_cast<long>(i));
            len.erase(len.begin() + static_cast<long>(i));
            // There may be fewer values than fields, so this list has its own bound; erasing at
            // the same index keeps each remaining value beside its field.
            if (i < values.size()) values.erase(values.begin() + static_cast<long>(i));
            return;
        }
}

basic_export::basic_export() { heading_flags.assign(100, "0"); }

void basic_export::reset() {
    export_model::reset();
    for (const std::string* p : {&final_text, &range_xml, &page_text})
        if (!p->empty()) std::remove(p->c_str());
    heading_lines.clear();
    heading_width = heading_count = 0;
    heading_flags.assign(100, "0");
    selected_headings.clear();
    selected_count = selected_width = 0;
    sample_lines.clear();
    sample_width = sample_count = 0;
    breaks.clear();
    exclusions.clear();
    records.clear();
    header_text.clear();
    columns.clear();
    drop_blank_first = 1;
}

int basic_export::add_record(const merge_header_record& r) {
    // Equality looks at text and column alone, so a record with other fields but the same text and
    // position is refused, and the stored one keeps its fields.
    if (std::find(records.begin(), records.end(), r) != records.end()) return -1;
    records.push_back(r);
    records.back().values.resize(r.col.size());
    return 0;
}

void basic_export::add_exclusion(const std::string& s) {
    if (!s.empty() && std::find(exclusions.begin(), exclusions.end(), s) == exclusions.end()) exclusions.push_back(s);
}

void basic_export::save_template(std::string& message) {
    template_lists l;
    // The positions matter: 0 is the exclusion string, 1 to 4 are the option flags in the order
    // load_template reads them back.
    l.sections = {exclusion_string(exclusions), formatted ? "1" : "0", remove_options_selected ? "1" : "0",
                  remove_blank_lines ? "1" : "0", drop_blank_first ? "1" : "0"};
    // Two blanks stand for no records; they hold no bracket group, so parsing them yields an empty
    // list.
    l.columns = {records.empty() ? std::string("  ") : merged_header_string(records)};
    l.positions = breaks;
    l.report_header = heading_flags;
    if (save_template_lists(template_name, l, &columns, message) == 0) modified = 0;
}

void basic_export::load_template(std::string& message) {
    message.clear();
    if (template_name.empty()) {
        breaks.clear();
        heading_flags.assign(100, "0");
        exclusions.clear();
        records.clear();
        columns.clear();
        modified = 0;
        return;
    }
    template_lists l;
    // A failed load leaves before the lists below are replaced and before modified is cleared.
    if (load_template_lists(template_name, l, &columns, message) != 0) return;
    if (l.sections.size() > 2) {
        std::vector<std::string> ex;
        if (parse_exclusion_string(l.sections[0], ex)) exclusions = ex;
        // A list of three entries passes the size test, so the flags at 3 and 4 need this check of
        // the index and read as off when absent.
        auto flag = [&](size_t i) { return i < l.sections.size() && !l.sections[i].empty() && l.sections[i][0] == '1'; };
        formatted = flag(1);
        remove_options_selected = flag(2);
        remove_blank_lines = flag(3);
        drop_blank_first = flag(4);
    }
    if (!l.columns.empty())
        for (const merge_header_record& r : parse_merged_header_string(l.columns[0])) add_record(r);
    breaks = l.positions;
    // Starting from 100 zeros keeps the length fixed: a shorter stored list leaves the rest off,
    // and entries past the hundredth are ignored.
    heading_flags.assign(100, "0");
    for (size_t j = 0; j < l.report_header.size() && j < heading_flags.size(); ++j)
        if (!l.report_header[j].empty() && l.report_header[j][0] == '1') heading_flags[j].assign(1, '1');
    modified = 0;
}

void full_export::reset() {
    export_model::reset();
    if (!range_xml.empty()) std::remove(range_xml.c_str());
    all_columns.clear();
    sections.clear();
    selected.clear();
    grouped.clear();
    rows = 0;
}

void full_export::save_template(std::string& message) {
    message.clear();
    if (template_name.empty()) return;
    template_lists l;
    l.sections = {std::to_string(merge), std::to_string(field_names), std::to_string(formatted)};
    for (int i = 0; i < selected.size(); ++i) l.columns.push_back(column_path_text(*selected.get(i)));
    if (save_template_lists(template_name, l, nullptr, message) == 0) modified = 0;
}

void full_export::load_template(std::string& message) {
    message.clear();
    if (template_name.empty()) {
        selected.clear();
        modified = 0;
        return;
    }
    template_lists l;
    if (load_template_lists(template_name, l, nullptr, message) != 0) return;
    int* opts[] = {&merge, &field_names, &formatted};
    for (size_t i = 0; i < 3 && i < l.sections.size(); ++i)
        if (!l.sections[i].empty()) *opts[i] = std::atoi(l.sections[i].c_str());
    selected.clear();
    for (const std::string& c : l.columns) {
        strbuf p = column_path_from_text(c);
        if (p.size() > 0) selected.add(p);
    }
    modified = 0;
}

std::string column_path_text(const strbuf& path) {
    std::string out;
    for (const std::string& s : path.items()) out += "<" + s + ">";
    return out;
}

strbuf column_path_from_text(const std::string& text) {
    strbuf p;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        size_t end = text.find('>', at + 1);
        // An unterminated last group is dropped here, unlike in bracket_groups, which keeps it.
        if (end == std::string::npos) break;
        if (end > at + 1) p.push(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return p;
}

// Nested pairs flatten into the outer group: a, then b in its own brackets, then c, all inside one
// outer pair, give the single group abc. Empty groups are kept, since parse_merged_header_string
// finds its parts by position.
std::vector<std::string> bracket_groups(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        std::string g;
        int depth = 1;
        for (++i; i < text.size(); ++i) {
            char c = text[i];
            if (c == '<') {
                ++depth;
                continue;
            }
            // Lowers the depth for a closing bracket and leaves at the outermost one; an inner one
            // falls through and is kept out of the text by the next line.
            if (c == '>' && --depth == 0) break;
            if (c != '>') g += c;
        }
        out.push_back(g);
        if (i < text.size()) ++i;
    }
    return out;
}

std::string exclusion_string(const std::vector<std::string>& exclusions) {
    std::string out = "EXCLUDESTR";
    for (const std::string& e : exclusions)
        if (!e.empty()) out += "<" + e + ">";
    return out;
}

bool parse_exclusion_string(const std::string& item, std::vector<std::string>& out) {
    static const std::string tag = "EXCLUDESTR";
    out.clear();
    // The size test also turns away the bare tag, which is what exclusion_string gives for an
    // empty list.
    if (item.size() <= tag.size() || item.compare(0, tag.size(), tag) != 0) return false;
    for (const std::string& g : bracket_groups(item.substr(tag.size())))
        if (!g.empty()) out.push_back(g);
    return !out.empty();
}

// A record with text Name, column 4 and one field at row 2, column 10, length 5 becomes the groups
// STATICTEXT, Name, 4, ROW, 2, COL, 10, LEN, 5. Records follow each other with no separator; the
// next STATICTEXT group marks the border.
std::string merged_header_string(const std::vector<merge_header_record>& records) {
    std::string out;
    auto item = [&](const std::string& s) { out += "<" + s + ">"; };
    for (const merge_header_record& r : records) {
        item("STATICTEXT");
        item(r.text);
        item(std::to_string(r.column));
        item("ROW");
        for (int v : r.row) item(std::to_string(v));
        item("COL");
        for (int v : r.col) item(std::to_string(v));
        item("LEN");
        for (int v : r.len) item(std::to_string(v));
    }
    return out;
}

std::vector<merge_header_record> parse_merged_header_string(const std::string& item) {
    static const std::string cut = "<STATICTEXT>";
    std::vector<merge_header_record> out;
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        // Searching from at + 1 passes over the tag the current piece starts with. Characters
        // ahead of the first tag make a piece of their own, which the name test below drops.
        size_t next = item.find(cut, at + 1);
        if (at == 0 && item.compare(0, cut.size(), cut) != 0) next = item.find(cut);
        pieces.push_back(item.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next;
    }
    for (const std::string& p : pieces) {
        std::vector<std::string> g = bracket_groups(p);
        if (g.size() <= 2 || g[0] != "STATICTEXT") continue;
        merge_header_record r;
        r.text = g[1];
        r.column = std::max(0, std::atoi(g[2].c_str()));
        std::vector<int>* list = nullptr;
        std::vector<int> row, col, len;
        for (size_t i = 3; i < g.size(); ++i) {
            // A marker switches the list that the following numbers go to; numbers ahead of the
            // first marker are dropped.
            if (g[i] == "ROW") list = &r.row;
            else if (g[i] == "COL") list = &r.col;
            else if (g[i] == "LEN") list = &r.len;
            else if (list) list->push_back(std::atoi(g[i].c_str()));
        }
        // A field exists where all three lists have an entry: 3 rows, 2 columns and 3 lengths
        // leave 2 fields.
        size_t n = std::min({r.row.size(), r.col.size(), r.len.size()});
        r.row.resize(n);
        r.col.resize(n);
        r.len.resize(n);
        r.values.resize(n);
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    return out;
}

std::string column_entry_text(const strbuf& path) {
    std::string out;
    for (const std::string& s : path.items()) out += "<" + s + "> ";
    return out;
}

int find_column_entry(const std::vector<std::string>& entries, const std::string& text) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::string t = lower(text);
    for (size_t i = 0; i < entries.size(); ++i)
        if (lower(entries[i]) == t) return static_cast<int>(i);
    return -1;
}

bool write_range_file(const std::string& head, const std::string& source, const std::string& range,
                      std::string& message) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        message = "Can't read " + source + ".";
        return false;
    }
    std::stringstream body;
    body << in.rdbuf();
    in.close();
    std::FILE* out = create_own_file(range);
    if (!out) {
        message = "Can't create " + range + ".";
        return false;
    }
    std::string text = head + body.str() + "</report>\n";
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    // Reached only once the target was opened, so a failure above leaves the received file in
    // place.
    std::remove(source.c_str());
    return true;
}
