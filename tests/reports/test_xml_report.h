// A report written the way the report writer drives the XML writer, for the tests.
#pragma once

#include <string>
#include <vector>

#include "reports/xml_report.h"
#include "tests/support/support.h"
#include "tests/support/text_search.h"

struct xml_test_report {
    temp_dir dir;
    xml_doc doc;
    std::vector<char> chars;
    std::vector<uint16_t> attrs;
    std::vector<drill_spec*> drills;
    bool pending = false;

    // Opens <dir>/<name> (a FULL-XML report with full set).
    void open(const std::string& name, int width, int length, bool full = false);
    // Basic shape: places text at a 1-based column with an attribute word and a drill spec.
    void print(int column, const std::string& text, uint16_t attr = 0, drill_spec* drill = nullptr);
    // Basic shape: writes the pending line and ends it (SKIP 1).
    void line_end();
    // Basic shape: a page end (as the report writer's newpage on a page that is not empty).
    void page();
    void close();
    std::string xml_path() const { return doc.path; }
    std::string xsl_path() const;
    std::string xml() const { return read_file(doc.path); }
    std::string xsl() const { return read_file(xsl_path()); }
    // Parses both files and transforms the report with its stylesheet: empty when all is well.
    std::string check() const;
};

