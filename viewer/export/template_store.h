// Export templates in the current user's registry: under the report title's template root, one
// key per template with the lists "Sections", "Columns", "Positions", "ReportHeader" (values
// "0", "1", ... each holding items ended by ';') and the display columns under "DisplayColumn".
// Inside an item, ';' is written "\;", and a '\' that would otherwise be misread "\\"; an item
// too long for one value is stored in pieces, each but the last ending with the mark "\+".
#pragma once

#include "viewer/export/model.h"

#include <string>
#include <vector>

// The template root of the open report (set from its title).
const std::string& template_root();

std::vector<std::string> enum_template_names();
int write_template_list(const std::string& name, const std::string& list, const std::vector<std::string>& items,
                        std::string& message);
void read_template_list(const std::string& name, const std::string& list, std::vector<std::string>& items);

struct template_lists {
    std::vector<std::string> sections, columns, positions, report_header;
};
int save_template_lists(const std::string& name, const template_lists& l, const display_columns* dc,
                        std::string& message);
int load_template_lists(const std::string& name, template_lists& l, display_columns* dc, std::string& message);
void save_display_columns(const std::string& name, const display_columns& dc, std::string& message);
void load_display_columns(const std::string& name, display_columns& dc);

// The encoding of one list into value texts, and back (exposed for the tests).
std::vector<std::string> encode_template_values(const std::vector<std::string>& items);
std::vector<std::string> decode_template_values(const std::vector<std::string>& values);
