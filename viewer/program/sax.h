// SAX parsing of report, page and search files: the viewer's exception, the handler base with
// its error callbacks, the parse drivers, the repair of a cut-off file and the page counter.
// Files come from outside: external DTDs and entity resolution are off.
#pragma once

#include <exception>
#include <string>

#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/HandlerBase.hpp>

class TalvexXMLException : public std::exception {
public:
    explicit TalvexXMLException(const char* text = nullptr);
    explicit TalvexXMLException(const std::string& text) : TalvexXMLException(text.c_str()) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;  // at most 1023 characters
};

// The parser's UTF-16 text as 8-bit text, XML-escaped.
std::string xml_escaped(const XMLCh* text);
std::string xml_escaped(const XMLCh* text, XMLSize_t length);
// Appends more to text only when the text stays within 1023 characters.
void append_limited(std::string& text, const std::string& more);

// Reads every outside entity and DTD as one blank, so that no other file or address is opened;
// the XSLT transformation uses it too.
xercesc::EntityResolver& no_outside_entities();

struct parse_request {
    std::string path;
    std::string error;
};

// Base of every handler. The plain layout records every warning and error; the flagged one
// records only while `collect` is set and then raises the error flag.
class viewer_handler : public xercesc::HandlerBase {
public:
    enum layout { plain, flagged, flagged_text_only };
    explicit viewer_handler(layout l = plain) : layout_(l) {}
    void warning(const xercesc::SAXParseException& e) override { record("\nWarning at (file ", e); }
    void error(const xercesc::SAXParseException& e) override { record("\nError at (file ", e); }
    void fatalError(const xercesc::SAXParseException& e) override { record("\nFatal Error at (file ", e); }

    int collect = 1;
    int error_flag = 0;
    std::string error_text;
    bool escape_messages = true;  // off for the hidden-division filter

private:
    void record(const char* heading, const xercesc::SAXParseException& e);
    layout layout_;
};

struct parse_options {
    bool namespaces = false;
    bool schema = false;
    int scheme = 2;  // Val_Auto
};

// Parses the request's path: a library exception is appended to the request's error text and
// raised as TalvexXMLException; so is an error the handler recorded (not in parse_plain).
void parse_and_raise(parse_request& req, viewer_handler& h, const parse_options& o = parse_options());
void parse_plain(parse_request& req, viewer_handler& h, const parse_options& o = parse_options());

// The guard of an operation that gives its caller an error text: the exception's message cut
// to 1004 characters, or `other` for any other exception.
template <class F>
void guarded_parse(std::string& error, const char* other, F&& body) {
    try {
        body();
    } catch (const TalvexXMLException& e) {
        error = std::string(e.what()).substr(0, 1004);
    } catch (...) {
        error = other;
    }
}

// Appends the closing tags of the elements left open where the file ends.
void close_open_elements(const std::string& path, std::string& error);
// The pages of a report (page and soft_page markers outside report_info, plus one for the end
// of the report); reads its title, width and real size into the run state. -1 on a failed parse.
int count_report_pages(const std::string& path, std::string& error);

// The Xerces-C platform, initialised for as long as an object lives (nested objects are fine).
struct xml_platform {
    xml_platform();
    ~xml_platform();
};
