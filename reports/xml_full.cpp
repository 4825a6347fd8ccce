// The full body shape: a tree of section elements holding one element per printed item.
#include "foundation/hooks.h"
#include "reports/xml_private.h"

int xml_print_line(xml_doc*, const char*, const char*, const char*, int, uint16_t, int, uint16_t, uint16_t,
                   drill_spec*) {
    fatal_msg("xml_print_line: not built yet");
}
int xml_newline(xml_doc*, int, bool) { fatal_msg("xml_newline: not built yet"); }
int xml_page_break(xml_doc*, bool) { fatal_msg("xml_page_break: not built yet"); }
int xml_set_section(xml_doc*, const char*, int, uint16_t, uint16_t, const char*) {
    fatal_msg("xml_set_section: not built yet");
}
int xml_open_path(xml_doc*, const char*, bool) { fatal_msg("xml_open_path: not built yet"); }
int xml_check_page_break(xml_doc*) { fatal_msg("xml_check_page_break: not built yet"); }
void free_sections(xml_doc* doc) { doc->sections = nullptr; }
