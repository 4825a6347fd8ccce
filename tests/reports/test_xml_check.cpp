/*
 * Parses report files with Xerces and transforms them with Xalan, giving each outcome as a string
 * in which empty means success, and compares written files with golden files. Both XML helpers
 * first call a shared start routine guarded by one static flag, so they work with or without the
 * test environment having run. The environment shuts the libraries down after the last test, when
 * the parsers and transformers, being locals of the helpers, are gone. Golden comparison first
 * blanks the working directory, which differs between runs. The tests at the end feed the helpers
 * broken input, to show that they do report it.
 */
#include "tests/reports/test_xml_check.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "tests/support/support.h"
#include "tests/support/golden.h"

namespace {

using xercesc::SAXParseException;

// The buffer from transcode belongs to the caller, so the text is copied into a string before
// release frees it.
std::string text_of(const XMLCh* s) {
    char* c = xercesc::XMLString::transcode(s);
    std::string r = c ? c : "";
    xercesc::XMLString::release(&c);
    return r;
}

// Collects parser messages without throwing. Errors and fatal errors both go through note, which
// keeps the earliest one, since later ones are often only consequences of it.
class first_error : public xercesc::ErrorHandler {
public:
    std::string first;
    void note(const SAXParseException& e) {
        if (first.empty())
            first = std::to_string(e.getLineNumber()) + ":" + std::to_string(e.getColumnNumber()) + ": " +
                    text_of(e.getMessage());
    }
    // Warnings leave the text empty, so a file that draws only warnings still counts as
    // well-formed.
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { note(e); }
    void fatalError(const SAXParseException& e) override { note(e); }
    // Nothing to clear here: xml_parse_errors makes a new handler for each file.
    void resetErrors() override {}
};

// Xerces and Xalan are set up once for the test program and torn down at its end.
class xml_libraries : public ::testing::Environment {
public:
    void SetUp() override { start(); }
    // The reverse order of start: Xalan is built on Xerces and must be terminated while Xerces is
    // still up.
    void TearDown() override {
        if (!started) return;
        xalanc::XalanTransformer::terminate();
        xercesc::XMLPlatformUtils::Terminate();
        started = false;
    }
    // Safe to call repeatedly; calls after the first return at once. Xerces has to be initialized
    // before Xalan.
    static void start() {
        if (started) return;
        xercesc::XMLPlatformUtils::Initialize();
        xalanc::XalanTransformer::initialize();
        started = true;
    }
    static bool started;
};
bool xml_libraries::started = false;
// Registration runs during static initialization, thus before the tests start. GoogleTest takes
// ownership of the object and deletes it, so it must not be deleted here; the variable exists only
// to make the call happen.
[[maybe_unused]] ::testing::Environment* const xml_env = ::testing::AddGlobalTestEnvironment(new xml_libraries);

}  // namespace

std::string xml_parse_errors(const std::string& path) {
    xml_libraries::start();
    std::string result;
    {
        xercesc::XercesDOMParser parser;
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        parser.setDoNamespaces(true);
        first_error handler;
        parser.setErrorHandler(&handler);
        // An exception must not pass for success: if the handler noted nothing before it was
        // thrown, a fixed word makes the result non-empty.
        try {
            parser.parse(path.c_str());
        } catch (...) {
            if (handler.first.empty()) handler.first = "exception";
        }
        result = handler.first;
        // Last fallback, for errors that the parser counted but that left no text in the handler.
        if (result.empty() && parser.getErrorCount()) result = "errors";
    }
    return result;
}

std::string xml_transform(const std::string& xml_path, const std::string& xsl_path, const std::string& out_path) {
    xml_libraries::start();
    xalanc::XalanTransformer t;
    int rc = t.transform(xml_path.c_str(), xsl_path.c_str(), out_path.c_str());
    // The error text is held by the transformer, so it is copied into a string before t is
    // destroyed.
    return rc == 0 ? std::string() : std::string(t.getLastError());
}

std::string xml_fixture(const std::string& name) { return std::string(TVX_XML_FIXTURES) + "/" + name; }

void expect_golden(const std::string& path, const std::string& golden_name) {
    std::string got = without_data_dir(read_file(path));
    expect_golden_file(xml_fixture(golden_name), got);
}

// Works on the first pair of tags only, and returns the text unchanged if either is missing or
// they stand in the wrong order. The 10 is the length of the opening tag: in the first case of the
// test below a is 3 and b is 28, so the 15 characters from position 13 are replaced.
std::string without_data_dir(const std::string& text) {
    std::string s = text;
    size_t a = s.find("<data_dir>");
    size_t b = s.find("</data_dir>");
    if (a != std::string::npos && b != std::string::npos && b > a) s.replace(a + 10, b - a - 10, "DATA_DIR");
    return s;
}

// The checks themselves: a report file that is not well-formed, or a stylesheet that does not
// transform, must be reported, or the tests built on them would pass over faults.
TEST(xml_check, parse_errors_name_the_first_fault_with_its_place) {
    temp_dir d;
    struct {
        const char* what;
        const char* text;
        const char* place;  // "line:column: " of the first error; null: well-formed
    } cases[] = {
        {"well-formed", "<?xml version=\"1.0\"?>\n<report><page n=\"1\">a &amp; b</page></report>\n", nullptr},
        {"a closing tag that does not match", "<report>\n<page>\n</report>\n", "3:"},
        {"an unknown entity", "<report>\n<page>a &bogus; b</page>\n</report>\n", "2:"},
        {"an attribute without quotes", "<report>\n\n<page n=1/>\n</report>\n", "3:"},
        {"text after the root", "<report/>\ntrailing\n", "2:"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string errors = xml_parse_errors(d.write("report.xml", c.text));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The cases give the line alone, which leaves the column and the parser's wording
        // free to vary.
        if (!c.place) EXPECT_EQ(errors, "");
        else EXPECT_EQ(errors.rfind(c.place, 0), 0u) << errors;
    }
    // A file that cannot be opened has to count as an error too, or a report that was never
    // written would pass as well-formed.
    EXPECT_NE(xml_parse_errors(d.str() + "/missing.xml"), "");
}

TEST(xml_check, transform_reports_a_stylesheet_that_cannot_run) {
    temp_dir d;
    std::string xml = d.write("report.xml", "<report><page>one</page></report>\n");
    std::string good = d.write("good.xsl",
                               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:output method=\"text\"/><xsl:template match=\"/\">"
                               "<xsl:value-of select=\"report/page\"/></xsl:template></xsl:stylesheet>\n");
    // The path expression ends in an open bracket, so the stylesheet is well-formed XML and fails
    // only as a stylesheet.
    std::string bad = d.write("bad.xsl",
                              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\"><xsl:value-of select=\"report/[\"/></xsl:template>"
                              "</xsl:stylesheet>\n");
    EXPECT_EQ(xml_transform(xml, good, d.str() + "/out.txt"), "");
    EXPECT_EQ(read_file(d.str() + "/out.txt"), "one");
    EXPECT_NE(xml_transform(xml, bad, d.str() + "/bad.txt"), "");
}

TEST(xml_check, the_data_folder_is_taken_out_of_a_compared_text) {
    EXPECT_EQ(without_data_dir("<a><data_dir>/tmp/run42/work</data_dir></a>"), "<a><data_dir>DATA_DIR</data_dir></a>");
    EXPECT_EQ(without_data_dir("<a>no folder</a>"), "<a>no folder</a>");
}
