/*
 * Exports chosen report columns grouped by the section they belong to. One path extracts the page
 * range and reads its section tree and columns, so that a choice can be made; the other extracts
 * if necessary and writes the data for the columns already selected. Both share the page-range XML
 * and the rebuild flag, so loading after a successful read goes straight to the split. A non-empty
 * message stops the steps that follow.
 */
#include "viewer/export/full.h"

#include "viewer/export/readers.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/run_state.h"
#include "viewer/common/text_util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {


void fill_head(full_export& m, const std::string& from) {
    std::string t;
    read_report_info_head(from, t);
    m.header_text.clear();
    m.header_text.append(t);
}

// The page range into the page-range XML: from the report, or from a received file.
void extract(full_export& m, const std::string* received, std::string& message) {
    if (!m.header_text.text() || m.header_text.text()->empty()) fill_head(m, the_view.run.xml_path);
    std::string head = *m.header_text.text();
    // The old range file goes first, so that a failed extraction cannot leave earlier pages behind
    // to be read as the new ones.
    std::remove(m.range_xml.c_str());
    if (!received) {
        export_page_extract(the_view.run.xml_path, m.range_xml, &head, m.first_page, m.last_page, 102, message);
        return;
    }
    write_range_file(head, *received, m.range_xml, message);
}

void read(full_export& m, const std::string* received, std::string& message) {
    message.clear();
    if (!m.rebuild) return;
    extract(m, received, message);
    if (!message.empty()) return;
    // Emptied before the tree is read, so entries of an earlier range do not mix with the new
    // ones.
    m.sections.clear();
    m.all_columns.clear();
    getXmlTree(m.range_xml, m.sections, m.all_columns, message);
    if (!message.empty()) return;
    m.load_template(message);
    m.rebuild = 0;
}

void load(full_export& m, const std::string* received, std::string& message) {
    message.clear();
    if (m.rebuild) {
        extract(m, received, message);
        if (message.empty()) m.load_template(message);
        if (!message.empty()) return;
    }
    // Runs even when the range file is current, because the selected columns may have changed
    // since the last split.
    full_export_split(m, message);
    if (message.empty()) m.rebuild = 0;
}

}  // namespace

void full_export_set_paths(full_export& m) {
    std::string s = the_view.work_folder + "/" + the_view.run.report_name;
    if (!the_view.run.engine_mode) s += the_view.run_id;
    // The basic export builds the same name for its range file, so within one run the two exports
    // write to the same path.
    m.range_xml = s + "Excel.xml";
    m.data_file = s + "Excel.txt";
}

void full_export_read_pages(full_export& m, std::string& message) { read(m, nullptr, message); }
void full_export_read_xml(full_export& m, const std::string& xml, std::string& message) { read(m, &xml, message); }
void full_export_load_pages(full_export& m, std::string& message) { load(m, nullptr, message); }
void full_export_load_xml(full_export& m, const std::string& xml, std::string& message) { load(m, &xml, message); }

void full_export_split(full_export& m, std::string& message) {
    message.clear();
    m.grouped.clear();
    m.rows = 0;
    m.page_header_names.clear();
    for (int i = 0; i < m.selected.size(); ++i) {
        const strbuf& p = *m.selected.get(i);
        // An entry holds the column name, then its section, then the section's parents; without a
        // section it cannot be grouped.
        if (p.size() < 2) continue;
        strbuf parents;
        for (int k = 2; k < p.size(); ++k) parents.push(*p.get(k));
        // Name and parents together identify a section, so equally named sections under different
        // parents stay apart, while a column selected twice is kept once.
        int s = m.grouped.find(*p.get(1), parents);
        if (s < 0) {
            m.grouped.add(*p.get(1), parents);
            s = m.grouped.size() - 1;
        }
        m.grouped.get(s)->columns.push_unique(*p.get(0));
    }
    if (m.merge == 1) {
        // Sections under the page header give the page-header columns.
        for (int s = 0; s < m.grouped.size();) {
            export_section* sec = m.grouped.get(s);
            strbuf p = section_top_down(*sec);
            if (p.size() >= 2 && equal_nocase(*p.get(0), "report") && equal_nocase(*p.get(1), "page_header")) {
                for (const std::string& c : sec->columns.items())
                    if (std::find(m.page_header_names.begin(), m.page_header_names.end(), c) == m.page_header_names.end())
                        m.page_header_names.push_back(c);
                // The index stays put after a removal, since the next section has moved into this
                // place.
                m.grouped.remove(s);
                continue;
            }
            ++s;
        }
        // Must come before the new names are added: it deletes the files of the previous split and
        // empties the list that names them.
        full_export_remove_files(m);
        std::string base = m.data_file;
        if (base.size() > 3 && base.compare(base.size() - 4, 4, ".txt") == 0) base.resize(base.size() - 4);
        // File j belongs to grouped section j, so the page-header sections must already be gone.
        // "aExcel.txt" leads to "aExcel-0.txt", "aExcel-1.txt" and so on.
        for (int j = 0; j < m.grouped.size(); ++j) m.section_files.push_back(base + "-" + std::to_string(j) + ".txt");
        // The section paths: the first three levels of each section, each path listed once and
        // none that begins with another.
        strbuf_list paths;
        for (int j = 0; j < m.grouped.size(); ++j) {
            strbuf full = section_top_down(*m.grouped.get(j)), p;
            for (int k = 0; k < full.size() && k < 3; ++k) p.push(*full.get(k));
            bool covered = false;
            for (int i = 0; i < paths.size() && !covered; ++i) {
                int c = p.compare_prefix(*paths.get(i));
                covered = c == 0 || c == 1;
            }
            if (covered) continue;
            // A shorter path replaces the longer ones it covers: after a/b/c, adding a/b leaves
            // just a/b. Going backwards keeps the indexes still to be visited valid.
            for (int i = paths.size() - 1; i >= 0; --i)
                if (p.compare_prefix(*paths.get(i)) == -2) paths.remove(i);
            paths.add(p);
        }
        getDataForWindow(m.field_names, m.range_xml, m.data_file, m.section_files, paths, m.grouped,
                         m.page_header_names, message);
        return;
    }
    // Only this single-file form sets the row count; with merging it stays 0.
    m.rows = getDataForWindow(m.field_names, m.range_xml, m.data_file, m.grouped, message);
}

void full_export_remove_files(full_export& m) {
    // Files that do not exist are passed over silently. The data file's name is kept for the next
    // split, while the section names are dropped.
    if (!m.data_file.empty()) std::remove(m.data_file.c_str());
    for (const std::string& f : m.section_files) std::remove(f.c_str());
    m.section_files.clear();
}
