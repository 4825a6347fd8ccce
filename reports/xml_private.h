// What the XML report files share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/xml_text.h"  // cp1252_code_point, xml_append_escaped
#include "reports/xml_report.h"

// The buffered writer's size: it is written out when full and at every hand-over and close.
constexpr size_t XML_BUF_SIZE = 65536;

// Appends a name mapped by xml_name.
void xml_append_name(std::string& s, const char* name);

// "#rrggbb" of a 15-bit colour.
std::string colour_text(uint16_t colour);

// The style tags of an attribute word (underline, bold, italic, subscript, superscript):
// opened in that order and closed in the reverse.
void xml_open_styles(std::string& s, uint16_t attr);
void xml_close_styles(std::string& s, uint16_t attr);

// Writes raw bytes through the buffer (no substitution); 0 or -1.
int xml_write(xml_doc* doc, const char* data, size_t length);
inline int xml_write(xml_doc* doc, const std::string& s) { return xml_write(doc, s.data(), s.size()); }

// The engine's working directory, taken once per run.
const char* xml_data_dir();

// The title as a lookup name of custom files: its first 59 characters.
std::string lookup_title(const xml_doc* doc);

// A file's directory part with its trailing '/', or "" when it has none.
std::string dir_of(const char* path);

// ---- full shape ----

struct section_field {
    section_field* next = nullptr;  // ascending column
    char field[40] = {};
    char element[128] = {};
    int column = 0, width = 0;
    uint16_t attr = 0, fg = 0, bg = 0;
    drill_spec* drill = nullptr;
    std::string static_text;  // escaped, blanks as &#160;
    bool reported = false;
};

struct section_line {
    section_line* next = nullptr;  // ascending line
    int number = 0;
    section_field* fields = nullptr;
};

enum : uint8_t { SF_HIDDEN = 1, SF_CAN_HIDE = 2, SF_IN_HIDDEN = 4 };

struct report_section {
    report_section* next = nullptr;
    report_section* parent = nullptr;
    report_section* first_child = nullptr;
    report_section* next_sibling = nullptr;
    char path[200] = {};  // lower case, '\' separators
    char style_class[40] = {};
    uint8_t flags = 0;
    int cur_line = 1;
    int written = 0;
    int max_line = 0;
    int start_line = 0;
    bool broken = false;
    uint16_t fg = 0, bg = 0;
    section_line* lines = nullptr;
    int drill_count = 0;
};
