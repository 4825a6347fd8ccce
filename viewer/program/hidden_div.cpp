#include "viewer/program/hidden_div.h"

#include "viewer/common/text_util.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/sax.h"

#include <cstdio>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include <xercesc/sax/AttributeList.hpp>

using namespace xercesc;

namespace {
// The display property set to none in a style value.
bool hides(std::string value) {
    to_lower_ascii(value);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (value.size() <= 11 || !ends_with_nocase(value, "none")) return false;
    trim_leading_spaces(value);
    return value.compare(0, 7, "display") == 0;
}

bool is_div(const std::string& name) { return strcasecmp(name.c_str(), "div") == 0; }

class hidden_div_filter_handler : public viewer_handler {
public:
    hidden_div_filter_handler() { escape_messages = false; }
    void startElement(const XMLCh* const name, AttributeList& attrs) override {
        last_event = 1;
        std::string n = xml_escaped(name);
        if (is_div(n)) {
            if (hidden_depth > 0) ++hidden_depth;
            else
                for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
                    if (strcasecmp(xml_escaped(attrs.getName(i)).c_str(), "style") == 0 &&
                        hides(xml_escaped(attrs.getValue(i))))
                        hidden_depth = 1;
        }
        if (hidden_depth > 0) return;
        out.push_back(rebuild_start_tag(name, attrs));
        last_started = n;
    }
    void endElement(const XMLCh* const name) override {
        std::string n = xml_escaped(name);
        int previous = last_event;
        last_event = 2;
        if (hidden_depth > 0) {
            if (is_div(n)) --hidden_depth;
            return;
        }
        if (previous == 1 && strcasecmp(last_started.c_str(), n.c_str()) == 0 && !out.empty()) {
            std::string& tag = out.back();
            tag.insert(tag.size() - 1, "/");
            return;
        }
        out.push_back("</" + n + ">");
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        last_event = 3;
        if (hidden_depth == 0) out.push_back(xml_escaped(chars, length));
    }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
        if (hidden_depth == 0) out.push_back(xml_escaped(chars, length));
    }

    std::vector<std::string> out;
    int last_event = 0, hidden_depth = 0;
    std::string last_started;
};
}  // namespace

void write_without_hidden_divs(const std::string& input, const std::string& output, std::string& error) {
    error.clear();
    guarded_parse(error, "Find error in creating xml pages.", [&] {
        hidden_div_filter_handler h;
        parse_request req;
        req.path = input;
        parse_plain(req, h);
        ::unlink(output.c_str());
        if (!h.error_text.empty()) {
            error = h.error_text.substr(0, 1004);
            return;
        }
        std::FILE* f = std::fopen(output.c_str(), "w+b");
        if (!f) {
            error = "Can't create file " + output + ".";
            return;
        }
        std::fputs("<?xml version=\"1.0\"?>\n", f);
        for (const std::string& piece : h.out) std::fwrite(piece.data(), 1, piece.size(), f);
        std::fclose(f);
    });
}
