/*
 * Runs Xerces SAX parses and turns their failures into 8-bit text of limited length. The drivers
 * get their parser from make_parser, which binds one handler for both content and errors and
 * answers outside entities with a blank. Library exceptions are caught in the driver, while parse
 * errors arrive through the handler's callbacks, so a caller has to look at both. Two whole-file
 * jobs build on this: closing the tags of a cut-off file, and counting pages while header values
 * are copied into the_view.
 */
#include "viewer/program/sax.h"

#include "viewer/common/text_util.h"
#include "viewer/program/attrs.h"
#include "viewer/program/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLValidator.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

using namespace xercesc;

TalvexXMLException::TalvexXMLException(const char* text) {
    // A null text leaves the message empty, because a std::string must not be built from a null
    // pointer.
    if (text) message_ = std::string(text).substr(0, 1023);
}

std::string xml_escaped(const XMLCh* text, XMLSize_t length) {
    std::string out;
    if (text) escape_wide_text(std::u16string(text, length), out);
    return out;
}

std::string xml_escaped(const XMLCh* text) {
    if (!text) return std::string();
    return xml_escaped(text, std::char_traits<char16_t>::length(text));
}

namespace {
std::string unescaped(const XMLCh* text) {
    std::string out;
    // Characters up to 255 keep their value as one byte; anything above becomes a question mark.
    for (; text && *text; ++text) out += *text < 256 ? static_cast<char>(*text) : '?';
    return out;
}
}  // namespace

void append_limited(std::string& text, const std::string& more) {
    // A piece goes in whole or not at all. At 1020 characters a piece of 5 is dropped, yet a
    // newline after it still fits, so a long message can lose its middle and keep its end.
    if (text.size() + more.size() <= 1023) text += more;
}

void viewer_handler::record(const char* heading, const SAXParseException& e) {
    // Only the flagged layout heeds collect and raises error_flag; the other two record the text
    // and leave the flag at 0.
    if (layout_ == flagged && !collect) return;
    auto conv = [&](const XMLCh* t) { return escape_messages ? xml_escaped(t) : unescaped(t); };
    append_limited(error_text, heading);
    append_limited(error_text, conv(e.getSystemId()));
    append_limited(error_text, ", line ");
    append_limited(error_text, std::to_string(static_cast<long long>(e.getLineNumber())));
    append_limited(error_text, ", char ");
    append_limited(error_text, std::to_string(static_cast<long long>(e.getColumnNumber())));
    append_limited(error_text, "): ");
    append_limited(error_text, conv(e.getMessage()));
    append_limited(error_text, "\n");
    if (layout_ == flagged) error_flag = 1;
}

// Xerces counts these calls, so the Terminate of an inner object leaves the platform up for the
// outer one.
xml_platform::xml_platform() { XMLPlatformUtils::Initialize(); }
xml_platform::~xml_platform() { XMLPlatformUtils::Terminate(); }

namespace {
// Every outside entity and DTD reads as one blank: files that arrive from elsewhere never make
// the parser open another file or address.
class empty_resolver : public EntityResolver {
public:
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const system_id) override {
        static const XMLByte blank[1] = {' '};
        // The parser deletes the returned source. The last argument, false, keeps that source from
        // freeing the static byte.
        return new MemBufInputSource(blank, 1, system_id ? system_id : u"", false);
    }
};
empty_resolver blank_entities;

// The viewer's parser settings, with outside entities left unread.
std::unique_ptr<SAXParser> make_parser(viewer_handler& h, const parse_options& o) {
    auto p = std::make_unique<SAXParser>();
    p->setEntityResolver(&blank_entities);
    p->setValidationScheme(static_cast<SAXParser::ValSchemes>(o.scheme));
    p->setDoNamespaces(o.namespaces);
    p->setDoSchema(o.schema);
    p->setLoadExternalDTD(false);
    p->setDisableDefaultEntityResolution(true);
    p->setDocumentHandler(&h);
    p->setErrorHandler(&h);
    return p;
}

void run_parse(parse_request& req, viewer_handler& h, const parse_options& o, bool raise_on_handler) {
    // Declared before the parser so that it is destroyed after it: Xerces objects have to be gone
    // before the last Terminate.
    xml_platform platform;
    auto p = make_parser(h, o);
    try {
        p->parse(req.path.c_str());
    } catch (const XMLException& e) {
        std::string msg = xml_escaped(e.getMessage());
        append_limited(req.error, "\nError during parsing: \n");
        append_limited(req.error, msg);
        throw TalvexXMLException(msg);
    }
    // Reached when the library threw nothing. A handler that does not use the flagged layout keeps
    // its errors in error_text without an exception here.
    if (raise_on_handler && h.error_flag) throw TalvexXMLException(h.error_text.substr(0, 1023));
}

// Keeps the names of the open elements.
class element_stack_handler : public viewer_handler {
public:
    void startElement(const XMLCh* const name, AttributeList&) override { stack.push_back(xml_escaped(name)); }
    void endElement(const XMLCh* const name) override {
        if (stack.empty()) return;
        // Lower-cased copies are compared, while the stack keeps each name as written, since
        // close_open_elements prints it in the closing tag. An end tag that does not match the top
        // is ignored.
        std::string a = stack.back(), b = xml_escaped(name);
        to_lower_ascii(a);
        to_lower_ascii(b);
        if (a == b) stack.pop_back();
    }
    std::vector<std::string> stack;
};

// Counts the page markers and reads the values of report_info.
class report_info_handler : public viewer_handler {
public:
    void startElement(const XMLCh* const name, AttributeList&) override {
        std::string n = xml_escaped(name);
        to_lower_ascii(n);
        if (n == "report_info") inside = true;
        // Markers inside report_info do not count. A report with two soft_page markers gives 2
        // here and 1 more at the end of report, so 3 pages.
        if (!inside && (n == "page" || n == "soft_page")) ++count;
        if (inside && !n.empty()) current = n, text.clear();
    }
    void endElement(const XMLCh* const name) override {
        std::string n = xml_escaped(name);
        to_lower_ascii(n);
        // Cleared so that text between elements is not taken for the value of the element just
        // closed.
        current.clear();
        text.clear();
        if (n == "report_info") inside = false;
        if (n == "report") ++count;
    }
    void fatalError(const SAXParseException& e) override {
        if (fatal.empty()) fatal = xml_escaped(e.getMessage());
    }
    std::string fatal;
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        if (!inside) return;
        // the parser may hand one element's text over in pieces
        text += xml_escaped(chars, length);
        // The value is set again from the whole text so far: a width arriving as 12 and then 50 is
        // first set to 12, then to 1250.
        const std::string& t = text;
        if (current == "title") set_report_title(t);
        else if (current == "width") the_view.stylesheet_width = std::atoi(t.c_str());
        else if (current == "real_width") the_view.run.real_width = std::atoi(t.c_str());
        else if (current == "real_length") the_view.run.real_length = std::atoi(t.c_str());
    }
    bool inside = false;
    int count = 0;
    std::string current, text;
};
}  // namespace

EntityResolver& no_outside_entities() { return blank_entities; }

void parse_and_raise(parse_request& req, viewer_handler& h, const parse_options& o) { run_parse(req, h, o, true); }

void parse_plain(parse_request& req, viewer_handler& h, const parse_options& o) { run_parse(req, h, o, false); }

namespace {

// Parses the file with the handler and the default options; false when the parser threw, with
// its message in failure.
bool parse_file(const std::string& path, viewer_handler& h, std::string& failure) {
    xml_platform platform;
    auto p = make_parser(h, parse_options());
    try {
        p->parse(path.c_str());
    } catch (const XMLException& e) {
        failure = xml_escaped(e.getMessage());
        return false;
    }
    return true;
}

}  // namespace

void close_open_elements(const std::string& path, std::string& error) {
    element_stack_handler h;
    std::string ignored;
    // A cut-off file is expected to end in a parse error, so the result is not looked at; what
    // matters is the stack left behind.
    parse_file(path, h, ignored);
    if (h.stack.empty()) return;
    FILE* f = std::fopen(path.c_str(), "a+");
    if (!f) {
        error = "Can't open " + path + ".";
        return;
    }
    // Innermost element first: with report and page still open, page is closed before report.
    for (auto it = h.stack.rbegin(); it != h.stack.rend(); ++it)
        if (!it->empty()) std::fprintf(f, "</%s>", it->c_str());
    std::fclose(f);
}

int count_report_pages(const std::string& path, std::string& error) {
    report_info_handler h;
    std::string thrown;
    bool parsed = parse_file(path, h, thrown);
    // This parser reports a file it cannot read or a damaged one as a fatal error rather than
    // by an exception: the count is refused the same way.
    if (!parsed || !h.fatal.empty()) {
        append_limited(error, "\nError during parseing: \n");
        append_limited(error, parsed ? h.fatal : thrown);
        return -1;
    }
    return h.count;
}
