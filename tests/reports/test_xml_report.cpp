/*
 * Drives the XML writer on a real file in a temporary directory, so that a test can inspect the
 * report and its stylesheet. The line buffers are filled first and reach the writer only when a
 * line, a page or the report ends. Settings that the opening reads, such as flags, title or form
 * type, must be in the document before open().
 */
#include "tests/reports/test_xml_report.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "tests/reports/test_xml_check.h"

void xml_test_report::open(const std::string& name, int width, int length, bool full) {
    std::string path = (dir.path() / name).string();
    std::snprintf(doc.path, sizeof doc.path, "%s", path.c_str());
    doc.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    doc.width = width;
    doc.length = length;
    if (full) doc.flags |= XMLF_FULL;
    chars.assign(static_cast<size_t>(width) + 2, ' ');
    attrs.assign(static_cast<size_t>(width) + 2, static_cast<uint16_t>(doc.default_font));
    drills.assign(static_cast<size_t>(width) + 2, nullptr);
    xml_open_report(&doc);
}

void xml_test_report::print(int column, const std::string& text, uint16_t attr, drill_spec* drill) {
    // Text past the report's width is dropped: at width 40, "abc" at column 39 fills cells 38 and
    // 39 and loses the 'c'.
    for (size_t i = 0; i < text.size() && column - 1 + static_cast<int>(i) < doc.width; i++) {
        size_t c = static_cast<size_t>(column - 1) + i;
        chars[c] = text[i];
        attrs[c] = static_cast<uint16_t>(attr | doc.default_font);
        drills[c] = drill;
    }
    pending = true;
}

void xml_test_report::line_end() {
    if (pending) xml_line(&doc, chars.data(), attrs.data(), drills.data());
    pending = false;
    xml_end_lines(&doc, 1);
}

void xml_test_report::page() {
    // Pending text is written before the counters move, so it stays on the page that ends.
    if (pending) line_end();
    doc.line = 1;
    doc.page_number++;
    doc.page_count++;
    xml_basic_newpage(&doc);
}

void xml_test_report::close() {
    if (pending) line_end();
    xml_close_report(&doc);
    ::close(doc.fd);
    doc.fd = -1;
}

std::string xml_test_report::xsl_path() const {
    char p[XML_PATH_MAX + 8];
    xml_stylesheet_path(&doc, p, sizeof p);
    return p;
}

std::string xml_test_report::check() const {
    std::string e = xml_parse_errors(xml_path());
    if (!e.empty()) return "xml: " + e;
    e = xml_parse_errors(xsl_path());
    if (!e.empty()) return "xsl: " + e;
    e = xml_transform(xml_path(), xsl_path(), (dir.path() / "out.html").string());
    if (!e.empty()) return "transform: " + e;
    return "";
}
