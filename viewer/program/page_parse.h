// Pages cut out of a report by parsing it: every element open at a page boundary is closed at
// the end of the page file and opened again at the start of the next, so the page files are
// well-formed even when the page markers sit inside nested elements. A sibling handler extracts
// page ranges for the spreadsheet export.
#pragma once

#include "viewer/common/strbuf.h"
#include "viewer/program/page_index.h"
#include "viewer/program/sax.h"

#include <string>
#include <vector>

// Writes page files while the parser passes the page markers.
class page_writer_handler : public viewer_handler {
public:
    enum { off = 0, one_page = 2, display_range = 3, print_range = 6 };
    page_writer_handler() : viewer_handler(flagged) {}
    void startElement(const XMLCh* const name, xercesc::AttributeList& attrs) override;
    void endElement(const XMLCh* const name) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void flush();
    // The page of a one-page handler whose parse ended before the page did.
    void end_flush();

    int mode = off;
    std::vector<std::string> names, open_tags, content;
    const std::string* head = nullptr;
    const std::string* info = nullptr;
    int active = 0, skip_line_break = 0, page_counter = 0, first_page = 0, last_page = 0;
    std::string current_element;

private:
    void write_page(std::FILE* f, bool with_opening);
    std::string target() const;
};

// The start tag of an element as the handlers rebuild it: escaped name and attribute values.
std::string rebuild_start_tag(const XMLCh* name, xercesc::AttributeList& attrs);

// Parses the context's report ("<path>.xml" in engine mode, else the run's report) with the
// handler; raises the parse and handler errors as TalvexXMLException.
void parse_report_and_raise(page_context& c, viewer_handler& h);

// Cuts pages first..last in the given mode; the page counter reached. Exceptions pass.
int create_pages_by_parse(page_context& c, int load_info, int mode, int first, int last);
int create_pages_with_handler(page_context& c, page_writer_handler& h, int load_info, int mode, int first, int last);
void page_writer_end_flush(page_writer_handler& h);

// Writes pages first..last of an xml file into output, after the prefix text; mode 101 leaves
// out the page header blocks. Failure only in error.
int export_page_extract(const std::string& xml, const std::string& output, const std::string* prefix, int first,
                        int last, int mode, std::string& error);
