// The spreadsheet export's two models: the basic-report model (plain text cut into columns by
// the user) and the full-report model (tagged sections and columns picked from the report's
// tree), over one base with the page range, the template name and the edit flags; and the text
// forms they store in templates (exclusion string, merged-header string, column paths).
#pragma once

#include "viewer/common/strbuf.h"

#include <string>
#include <vector>

struct export_model {
    int rebuild = 0;   // the page data must be rebuilt before the next step
    int modified = 0;  // the settings differ from the loaded or last saved template
    int settings = 0;  // a page that produces settings has been shown
    int first_page = 0, last_page = 0;
    std::string template_name;

    virtual ~export_model() = default;
    virtual void reset();
    // Message empty on success.
    virtual void save_template(std::string& message) { message.clear(); }
    virtual void load_template(std::string& message) { message.clear(); }
};

// A static text of a header line and the fields taken from that line into every later row.
struct merge_header_record {
    std::string text;  // at most 511 characters
    int column = 0;    // 0-based position of the text in its line
    std::vector<int> row, col, len;  // one entry per field
    std::vector<std::string> values;  // the fields of the last header line seen
    bool operator==(const merge_header_record& o) const { return text == o.text && column == o.column; }
    int fields() const { return static_cast<int>(col.size()); }
    void add_field(int r, int c, int l);     // replaces a field with the same row and column
    void remove_field(int r, int c);
};

struct display_column {
    int selected = 1;
    int type = 0;  // 0 Default, 1 String
    std::vector<std::string> sub_lines;  // one per selected heading line; empty as " "
};

struct display_columns {
    std::vector<display_column> list;
    int undefined = 1;
    void clear() {
        list.clear();
        undefined = 1;
    }
};

struct basic_export : export_model {
    std::string final_text, range_xml, page_text;  // working files

    // Heading lines.
    std::vector<std::string> heading_lines;
    int heading_width = 0, heading_count = 0;
    std::vector<std::string> heading_flags;  // 100 of "0"/"1"
    std::vector<std::string> selected_headings;
    int selected_count = 0, selected_width = 0;

    // Column breaks over the sample lines.
    std::vector<std::string> sample_lines;
    int sample_width = 0, sample_count = 0;
    std::vector<std::string> breaks;  // decimal 0-based positions, in creation order

    // Line exclusion.
    std::vector<std::string> exclusions;

    // Merged header.
    std::vector<merge_header_record> records;

    strbuf header_text{"string1"};
    display_columns columns;

    int remove_options_selected = 1, formatted = 1, remove_blank_lines = 1, drop_blank_first = 1;

    basic_export();
    void reset() override;
    void save_template(std::string& message) override;
    void load_template(std::string& message) override;

    int add_record(const merge_header_record& r);  // 0 added, -1 an equal one is there
    void add_exclusion(const std::string& s);       // no duplicates, empty ignored
};

struct full_export : export_model {
    std::string range_xml, data_file;
    std::vector<std::string> section_files;
    strbuf_list all_columns;          // every column path of the report
    export_section_table sections;    // the report's section tree
    strbuf_list selected;             // the chosen column paths, in list order
    export_section_table grouped;     // the chosen columns by section
    int rows = 0;
    int merge = 0, field_names = 1, formatted = 1;
    strbuf header_text{"string1"};
    std::vector<std::string> page_header_names;  // "<name>" or "<name><value>"

    void reset() override;
    void save_template(std::string& message) override;
    void load_template(std::string& message) override;
};

// "<a><b>..." of a column path, and back (empty groups skipped).
std::string column_path_text(const strbuf& path);
strbuf column_path_from_text(const std::string& text);

// The bracket rule of stored strings: for each "<" the characters up to the matching ">" (an
// inner pair counted, its brackets not kept); an unterminated last group still counts.
std::vector<std::string> bracket_groups(const std::string& text);

std::string exclusion_string(const std::vector<std::string>& exclusions);
// The exclusion strings of a stored item; false when the item holds none.
bool parse_exclusion_string(const std::string& item, std::vector<std::string>& out);
std::string merged_header_string(const std::vector<merge_header_record>& records);
std::vector<merge_header_record> parse_merged_header_string(const std::string& item);

// The text of a column path in the column list of the full-report wizard: "<item> " per item.
std::string column_entry_text(const strbuf& path);
// The index of the list entry equal to text (ASCII letters compared case-blind), -1 for none:
// whole entries, so an entry that merely begins with the text does not count.
int find_column_entry(const std::vector<std::string>& entries, const std::string& text);

// The page-range file `range`: `head`, the body of the received file `source` and the report's
// end tag; the received file is removed. False with `message` set when either cannot be opened.
bool write_range_file(const std::string& head, const std::string& source, const std::string& range,
                      std::string& message);
