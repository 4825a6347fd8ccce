/*
 * Turns a range of report pages into a text file in which each cell stands between angle brackets.
 * The chosen pages are first written to a page-range XML; from it come the heading lines, the
 * sample lines of the first page and the text of the whole range, each by way of a stylesheet run
 * and a text conversion. The final step combines the chosen headings, the column breaks and the
 * filtered page text. The rebuild flag decides whether the working files are made again, and an
 * empty message means success and lets the next step run.
 */
#include "viewer/export/basic.h"

#include "viewer/program/html_text.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/run_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Common start of the working file names. Outside engine mode the run id is added, which keeps the
// files of different runs in one folder apart.
std::string stem() {
    std::string s = the_view.work_folder + "/" + the_view.run.report_name;
    return the_view.run.engine_mode ? s : s + the_view.run_id;
}
std::string scratch_xml() { return stem() + "xlsscratch.xml"; }
std::string scratch_html() { return stem() + "xlsscratch.html"; }

// Lines of a text file as the line reader gives them: at most 511 characters each, the line
// end kept; a longer line comes in pieces.
bool read_lines(const std::string& path, std::vector<std::string>& out) {
    // With the 512-byte buffer, a line of 600 characters plus LF arrives as two entries, of 511
    // and 90 characters; just the second holds the line end.
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out.emplace_back(buf);
    std::fclose(f);
    return true;
}

// The same without its empty lines, in place of what out held.
bool read_filled_lines(const std::string& path, std::vector<std::string>& out) {
    out.clear();
    if (!read_lines(path, out)) return false;
    out.erase(std::remove_if(out.begin(), out.end(), [](const std::string& l) { return l.empty(); }), out.end());
    return true;
}

// The page XML transformed with the report's stylesheet and converted to text.
void page_to_text(const std::string& xml, const std::string& text, std::string& message) {
    transform_to_html(xml, the_view.run.xsl_path, scratch_html(), message);
    if (message.empty()) convert_page_to_text(scratch_html(), text, message);
}

void head_text(basic_export& m, const std::string& from) {
    std::string t;
    read_report_info_head(from, t);
    m.header_text.clear();
    m.header_text.append(t);
}

void load_from_range(basic_export& m, std::string& message) {
    // A private copy of the header text, because text() may be null and the extraction calls below
    // take a pointer to a string.
    std::string head = m.header_text.text() ? *m.header_text.text() : std::string();
    // The report's page header: heading lines.
    createXmlReportHeader(m.range_xml, scratch_xml(), message);
    // A report without a usable page header is not an error: the heading data is emptied, the
    // message dropped and the load goes on.
    if (!message.empty()) {
        message.clear();
        m.heading_lines.clear();
        m.heading_count = m.heading_width = 0;
    } else {
        // The final text file serves as scratch space here. The heading lines must be read from it
        // now, since the first page's text overwrites it next, and load_sample_lines picks its
        // headings from the lines loaded here.
        page_to_text(scratch_xml(), m.final_text, message);
        if (message.empty()) loadHeaderFile(m, message);
        if (!message.empty()) return;
    }
    // The first page: sample lines.
    export_page_extract(m.range_xml, scratch_xml(), &head, 1, 1, 101, message);
    if (message.empty()) page_to_text(scratch_xml(), m.final_text, message);
    if (message.empty()) load_sample_lines(m, message);
    if (!message.empty()) return;
    // Every page: the page text.
    export_page_extract(m.range_xml, scratch_xml(), &head, 1, m.last_page - m.first_page + 1, 101, message);
    if (message.empty()) page_to_text(scratch_xml(), m.page_text, message);
    // Cleared only after every step has succeeded, so a failed load is done in full again on the
    // next call.
    if (message.empty()) m.rebuild = 0;
}

}  // namespace

std::string without_line_end(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

bool only_blank(const std::string& s, size_t n) {
    for (size_t i = 0; i < n && i < s.size(); ++i)
        if (s[i] != ' ' && s[i] != '\n' && s[i] != '\r') return false;
    return true;
}

void basic_export_set_paths(basic_export& m) {
    m.final_text = stem() + "txt.txt";
    m.range_xml = stem() + "Excel.xml";
    m.page_text = stem() + "Exclude.txt";
}

void basic_export_load_pages(basic_export& m, std::string& message) {
    message.clear();
    if (!m.rebuild) return;
    // The head is read from the report only when none is held, so one already set survives a
    // reload.
    if (!m.header_text.text() || m.header_text.text()->empty()) head_text(m, the_view.run.xml_path);
    std::string head = *m.header_text.text();
    export_page_extract(the_view.run.xml_path, m.range_xml, &head, m.first_page, m.last_page, 100, message);
    if (message.empty()) load_from_range(m, message);
}

void basic_export_load_xml(basic_export& m, const std::string& xml, std::string& message) {
    message.clear();
    if (!m.rebuild) return;
    if (!m.header_text.text() || m.header_text.text()->empty()) head_text(m, the_view.run.xml_path);
    if (!write_range_file(*m.header_text.text(), xml, m.range_xml, message)) return;
    // The range file was written with the report's head; from here on the head is the one read
    // back from that file.
    head_text(m, m.range_xml);
    load_from_range(m, message);
}

void basic_export_prepare_pages(basic_export& m, std::string& message) {
    // Forces a fresh load even if an earlier one succeeded; calling basic_export_load_pages
    // directly would reuse the files.
    m.rebuild = 1;
    basic_export_load_pages(m, message);
    if (message.empty()) createFinalTxtFileForExcel(m, message);
}

void basic_export_prepare_xml(basic_export& m, const std::string& xml, std::string& message) {
    m.rebuild = 1;
    basic_export_load_xml(m, xml, message);
    if (message.empty()) createFinalTxtFileForExcel(m, message);
}

void loadHeaderFile(basic_export& m, std::string& message) {
    if (!read_filled_lines(m.final_text, m.heading_lines)) {
        message = "Can't read file (" + m.final_text + "). (Method:loadHeaderFile)";
        return;
    }
    // Widths and lines include the line end, because the reader keeps it: "Name\n" counts as 5.
    m.heading_width = 0;
    for (const std::string& l : m.heading_lines)
        m.heading_width = std::max(m.heading_width, static_cast<int>(l.size()));
    m.heading_count = static_cast<int>(m.heading_lines.size());
}

void load_sample_lines(basic_export& m, std::string& message) {
    if (!read_filled_lines(m.final_text, m.sample_lines)) {
        message = "Can't read " + m.final_text + ".";
        return;
    }
    select_heading_lines(m);
}

void select_heading_lines(basic_export& m) {
    m.selected_headings.clear();
    m.selected_width = 0;
    // Flags and heading lines are matched by index, and only the exact text "1" selects. A
    // selected flag beyond the last heading line ends the search.
    for (size_t i = 0; i < m.heading_flags.size(); ++i) {
        if (m.heading_flags[i] != "1") continue;
        if (i >= m.heading_lines.size() || m.heading_lines[i].empty()) break;
        m.selected_headings.push_back(m.heading_lines[i]);
        m.selected_width = std::max(m.selected_width, static_cast<int>(m.heading_lines[i].size()));
    }
    m.selected_count = static_cast<int>(m.selected_headings.size());
    int w = 0;
    for (const std::string& l : m.sample_lines) w = std::max(w, static_cast<int>(l.size()));
    m.sample_count = static_cast<int>(m.sample_lines.size());
    // The sample area is made at least as wide as the widest selected heading, so that both fit
    // the same width.
    m.sample_width = std::max(w, m.selected_width);
}

std::vector<int> sorted_breaks(const std::vector<std::string>& breaks) {
    std::vector<int> b;
    // A text that does not start with a number becomes break 0, which cuts after the first
    // character.
    for (const std::string& s : breaks) b.push_back(std::atoi(s.c_str()));
    std::sort(b.begin(), b.end());
    return b;
}

std::vector<std::string> cut_at_breaks(const std::string& line, const std::vector<int>& breaks) {
    std::vector<std::string> pieces;
    size_t at = 0;
    for (int b : breaks) {
        if (b < 0) continue;
        // A break is the index of the last character of its piece, hence the + 1. "ABCDEFGH" with
        // breaks 2 and 5 gives "ABC", "DEF" and "GH". Breaks past the line's end, and repeated
        // breaks, give empty pieces, so the piece count does not depend on the line's length.
        size_t end = std::min(line.size(), static_cast<size_t>(b) + 1);
        pieces.push_back(end > at ? line.substr(at, end - at) : std::string());
        at = std::max(at, end);
    }
    pieces.push_back(at < line.size() ? line.substr(at) : std::string());
    return pieces;
}

void build_display_columns(basic_export& m) {
    // An existing column layout is left alone; defaults are built only while the columns are
    // marked undefined.
    if (!m.columns.undefined) return;
    m.columns.list.clear();
    std::vector<std::string> merged;
    // Each field taken from a merge header line gets a leading column with a blank name, matching
    // the values written in front of the data rows.
    for (const merge_header_record& r : m.records)
        if (!r.text.empty()) merged.insert(merged.end(), r.col.size(), " ");
    std::vector<int> breaks = sorted_breaks(m.breaks);
    for (const std::string& h : m.selected_headings) {
        std::string line = without_line_end(h);
        if (line.empty()) continue;
        // Negative breaks yield no piece, so the list is padded to one more than the number of
        // breaks. Column i then collects its name from every selected heading, one sub-line per
        // heading.
        std::vector<std::string> pieces = cut_at_breaks(line, breaks);
        while (pieces.size() < breaks.size() + 1) pieces.emplace_back();
        std::vector<std::string> names = merged;
        names.insert(names.end(), pieces.begin(), pieces.end());
        for (size_t i = 0; i < names.size(); ++i) {
            std::string n = names[i];
            // Leading blanks go, trailing ones stay; a name that was all blanks becomes a single
            // blank instead of an empty text.
            n.erase(0, n.find_first_not_of(' ') == std::string::npos ? n.size() : n.find_first_not_of(' '));
            if (n.empty()) n.assign(1, ' ');
            if (i >= m.columns.list.size()) m.columns.list.emplace_back();
            m.columns.list[i].sub_lines.push_back(n);
        }
    }
    m.columns.undefined = 0;
}

void createFinalTxtFileForExcel(basic_export& m, std::string& message) {
    message.clear();
    // Until now the file held the first page's text. The sample lines were loaded from it earlier,
    // so it can be replaced by the real output.
    std::remove(m.final_text.c_str());
    std::FILE* out = create_own_file(m.final_text);
    if (!out) {
        message = "Can't create " + m.final_text + ". (createFinalTxtFileForExcel method)";
        return;
    }
    build_display_columns(m);
    std::string text;
    // One output row per selected heading: columns "Item" and "Qty" give "<Item><Qty>". A column
    // with fewer sub-lines gives "<>", which keeps the cell count equal in all heading rows.
    for (size_t i = 0; i < m.selected_headings.size(); ++i) {
        for (const display_column& c : m.columns.list)
            text += "<" + (i < c.sub_lines.size() ? c.sub_lines[i] : std::string()) + ">";
        text += "\n";
    }
    std::vector<std::string> lines;
    if (!read_lines(m.page_text, lines)) {
        std::fclose(out);
        message = "Can't create " + m.page_text + ". (createFinalTxtFileForExcel method)";
        return;
    }
    int first_break = m.breaks.empty() ? 0 : std::atoi(m.breaks[0].c_str());
    // Rows that come before the first merge header line get one blank for each field.
    for (merge_header_record& r : m.records) r.values.assign(r.col.size(), " ");
    std::vector<bool> met(m.records.size(), false);
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '\f') continue;
        bool excluded = false;
        for (const std::string& e : m.exclusions)
            if (!e.empty() && line.find(e) != std::string::npos) excluded = true;
        if (excluded) continue;
        if (m.remove_blank_lines && (line[0] == '\f' || line[0] == '\n' || line[0] == '\r' || only_blank(line, line.size())))
            continue;
        if (m.drop_blank_first && first_break > 0 && only_blank(line, static_cast<size_t>(first_break))) continue;
        bool header = false;
        for (size_t k = 0; k < m.records.size() && !header; ++k) {
            merge_header_record& r = m.records[k];
            size_t at = line.find(r.text);
            // The header text must have its first occurrence exactly at the record's column. The
            // empty text is ruled out because find would report it at position 0 of any line.
            if (r.text.empty() || at == std::string::npos || at != static_cast<size_t>(r.column)) continue;
            header = true;
            met[k] = true;
            std::string body = without_line_end(line);
            for (size_t f = 0; f < r.col.size(); ++f) {
                size_t c = static_cast<size_t>(std::max(0, r.col[f]));
                // The values stay in the record and are repeated on the rows below until the next
                // matching header line. With text "Dept:" at column 0 and a field at column 6 of
                // length 2, "Dept: 42" stores "42", and a following "Bolt" becomes "<42><Bolt>". A
                // field beyond the line's end is empty.
                r.values[f] = c < body.size() ? body.substr(c, static_cast<size_t>(std::max(0, r.len[f]))) : std::string();
            }
        }
        // The header line itself is not written; only its values live on.
        if (header) continue;
        for (const merge_header_record& r : m.records)
            for (const std::string& v : r.values) text += "<" + v + ">";
        std::string body = line;
        if (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        text += "<" + body + ">\n";
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}
