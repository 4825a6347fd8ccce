// The XML side of the report writer: the XML report file (prolog, report_info, the basic and the
// full body shape), its stylesheets, and the XML mode with the viewer hand-over.
//
// A report context that writes XML holds one xml_doc. The report writer fills its inputs
// (file, title, geometry, colours, clause flags) and keeps its page and line counters in it;
// the functions below write the file through the xml_doc's own buffered writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/xml_text.h"  // xml_escape
#include "reports/print_attr.h"

constexpr int XML_PATH_MAX = 260;

// Flags of an xml_doc (clauses the report writer sets, run state this writer keeps).
enum : uint32_t {
    XMLF_STALE = 0x0001,           // stylesheet out of date
    XMLF_VIEWED = 0x0002,          // shown in the viewer while written
    XMLF_TRANSIENT = 0x0004,       // files removed when the view ends
    XMLF_VIEW_OWNER = 0x0008,      // holds the process's viewing flag until it closes
    XMLF_LINE_OPEN = 0x0010,       // a basic-shape line element is open
    XMLF_DEFER_OPEN = 0x0020,      // a section's opening is deferred to its first value
    XMLF_PAGE_PENDING = 0x0040,    // basic shape: a page element is due before the next line
    XMLF_FULL = 0x0080,            // FULL-XML report
    XMLF_CUSTOM_XSL = 0x0100,      // a custom stylesheet is in use
    XMLF_HEADER_RUNNING = 0x0200,  // the page header procedure runs
    XMLF_FOOTER_RUNNING = 0x0400,  // a footer or header procedure runs (no automatic page end)
    XMLF_NO_XML = 0x1000,          // clauses the mode choice reads
    XMLF_SPOOL_ONLY = 0x2000,
    XMLF_TO_SCREEN = 0x4000,
    XMLF_DIRECT = 0x8000,
};

// Open page region of the basic shape.
enum xml_region : uint8_t { XR_NONE, XR_PAGE_HEADER, XR_DETAIL, XR_PAGE_DETAIL };

// Kinds of the words of a drill-down text.
enum : uint8_t { DW_OTHER_FIELD = 1, DW_LITERAL = 10, DW_SELF = 11 };

// One drill-down description per field name of a report.
struct drill_spec {
    drill_spec* next = nullptr;
    char field[40] = {};   // the field's name
    char text[80] = {};    // the drill-down text, leading blanks dropped
    int word_count = 0;    // up to five
    char words[5][80] = {};
    uint8_t kinds[5] = {};
    char ref_field[40] = {};  // the other field named by the last %...% word
    char ref_value[80] = {};  // its current value, trailing blanks dropped
    int drill_number = 0;     // within its section (full shape)
};

// Splits a drill-down text into the spec's words (at most four, then a final self word when
// none names the field and fewer than four were found). is_field tells whether a %name% word
// names a field of the program (null: every such word does).
void drill_spec_parse(drill_spec* spec, const char* field, const char* text,
                      bool (*is_field)(const char* name));

struct report_section;

// The XML state of one report.
struct xml_doc {
    // Set by the report writer before xml_open_report.
    int fd = -1;
    char path[XML_PATH_MAX + 1] = {};  // spool or named file
    char title[80] = {};               // at most 79 characters
    char form_type[30] = {};
    int width = 132, length = 0, depth = -1, margin = 0;
    int default_font = 0;
    uint16_t fg = 0, bg = 0;  // report colours (15-bit)
    uint32_t flags = 0;
    drill_spec* drills = nullptr;  // the report's drill specs (owned by the report writer)

    // Counters the report writer and this writer share.
    int page_number = 1, page_count = 1, line = 1;
    int real_length = 0, real_width = 0;

    // Kept by this writer.
    xml_region region = XR_NONE;
    char cur_section[200] = {};
    char open_path[200] = {};
    report_section* sections = nullptr;
    unsigned long tag_counter = 0;
    int drills_in_xsl = 0;   // drill specs the stylesheet was written with
    uint32_t last_view = 0;  // time of the last viewer update, 0 = not started

    // The buffered writer.
    char* buf = nullptr;
    size_t used = 0;
    bool write_failed = false;
};

// ---- the file ----

// Opens the XML body on the report's open file: the basic stylesheet (basic shape), the prolog,
// report_info, the section "/detail" (full shape), then the custom stylesheet lookup.
// 0, or -1 (stylesheet or file could not be written; errno tells why).
int xml_open_report(xml_doc* doc);

// Writes the report_info block; keeps real_length and real_width at 0.
int write_report_info(xml_doc* doc);

// Basic shape: writes one print line (chars[0..width), attrs and drills per column) as a line
// element left open, and clears the three buffers. drills may be null.
int xml_line(xml_doc* doc, char* chars, uint16_t* attrs, drill_spec** drills);
// Basic shape: ends n lines (closes the open line element, or writes an empty one); each raises
// real_length to the page's line number and then advances line.
int xml_end_lines(xml_doc* doc, int n);
// Basic shape: a page end on a page that is not empty, after the caller has set line back to 1
// and raised page_number and page_count: the page element is written before the next line.
void xml_basic_newpage(xml_doc* doc);

// Full shape. xml_newline advances the section's line and (outside hidden sections) the page's
// line; xml_page_break closes every section element and writes the page element.
int xml_print_line(xml_doc* doc, const char* section, const char* field, const char* text,
                   int length, uint16_t attr, int column, uint16_t fg, uint16_t bg,
                   drill_spec* drill);
int xml_newline(xml_doc* doc, int count, bool skip_to);
int xml_page_break(xml_doc* doc, bool soft);
int xml_set_section(xml_doc* doc, const char* path, int hide, uint16_t fg, uint16_t bg,
                    const char* style_class);
int xml_open_path(xml_doc* doc, const char* path, bool page_break);
int xml_check_page_break(xml_doc* doc);
void free_sections(xml_doc* doc);

// Finishes the body ("</report>"), rewrites a stale stylesheet, flushes and frees the buffer,
// patches report_info and ends the view. The caller closes the file afterwards.
int xml_close_report(xml_doc* doc);
// Patches the report_info placeholders in the first 2048 bytes of the file.
void xml_patch_info(xml_doc* doc);

// ---- the writer ----

// Text through the character writer (control characters replaced), buffered.
int xml_puts(xml_doc* doc, const char* text);
int xml_putc(xml_doc* doc, int c);
// Text escaped for element content (see xml_escape), buffered.
int xml_puts_escaped(xml_doc* doc, const char* text, size_t length);
// Writes what is buffered; 0, or -1 on a short write.
int xml_flush(xml_doc* doc);

// Maps a tag, field or section component to an XML name: every character that is not a name
// character becomes '_', and '_' goes in front when the result does not start with a name-start
// character. Result: the length written (out is NUL-terminated).
size_t xml_name(const char* name, char* out, size_t size);

// ---- stylesheets ----

int xml_open_stylesheet(xml_doc* doc);
int xml_full_stylesheet(xml_doc* doc);
// The stylesheet's path: the spool path with ".xsl" for its extension.
void xml_stylesheet_path(const xml_doc* doc, char* out, size_t size);
// Copies a custom stylesheet named after `name` over the report's stylesheet: 1 when one was
// found and copied, 0 none found, -1 found but the copy failed (the generated one is written).
int custom_xsl_copy(xml_doc* doc, const char* name);
uint32_t rgb15_to_rgb24(uint16_t colour);

// The two toggle image addresses of the full stylesheet.
extern const char* xsl_open_image;
extern const char* xsl_close_image;

// ---- mode and viewer ----

// TVXXMLREPORTS: 0 off, 1 spool, 2 view (files removed), 3 view (files kept, the default);
// 2 and 3 become 1 in batch mode.
int xml_report_mode();
// The choice made when a report is first opened: clears or sets XML, viewing and transient.
// Result: true when the report is XML.
bool xml_choose_mode(xml_doc* doc);
int xml_flush_check(xml_doc* doc, bool force);
int xml_view_start(xml_doc* doc);
int xml_view_end(xml_doc* doc);

// The viewer's three entries: by default those of the viewer library (reports/leafscope.h);
// another viewer may be installed instead. Without them (null, or a missing library) the
// viewer cannot be started (-1) and a viewed report becomes a plain XML spool file.
struct report_viewer_ops {
    int (*start)(const char* path, int pages);
    int (*set_pages)(const char* path, int pages, int reload);
    int (*end)(const char* path);
};
extern const report_viewer_ops* report_viewer;
// Set while a report of the process is viewed.
extern bool xml_viewing;
