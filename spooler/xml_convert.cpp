// XML report conversion through the viewer's transformer and text layout.
#include "spooler/xml_convert.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/catalogue.h"
#include "spooler/messages.h"
#include "viewer/program/html_text.h"
#include "viewer/program/xslt.h"

namespace {

// A new empty file beside the report named after its base with the suffix (made 0600, never
// an existing name): its path, empty when it cannot be made.
std::string temporary_beside(const std::string& base, const char* suffix) {
    std::string name = base + "XXXXXX" + suffix;
    int fd = mkstemps(name.data(), int(std::char_traits<char>::length(suffix)));
    if (fd < 0) return "";
    ::close(fd);
    return name;
}

std::string report_base(const std::string& path) {
    size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

void failed(const std::string& report, const std::string& why) {
    char text[800];
    std::snprintf(text, sizeof text, "%s '%s' (%s)", msg_text(SM_CANT_SEND), report.c_str(), why.c_str());
    spool_msg(text);
}

}  // namespace

std::string xml_conversion_file(const std::string& report_path, bool html) {
    const std::string base = report_base(report_path);
    const std::string page = temporary_beside(base, ".tmphtm");
    if (page.empty()) return failed(report_path, "no temporary file"), "";
    std::string error;
    {
        xslt_platform platform;
        transform_plain(report_path, base + ".xsl", page, error);
    }
    if (!error.empty()) {
        ::unlink(page.c_str());
        return failed(report_path, error), "";
    }
    if (html) return page;
    const std::string text = temporary_beside(base, ".tmptxt");
    if (!text.empty()) convert_page_to_text(page, text, error);
    ::unlink(page.c_str());
    if (text.empty() || !error.empty()) {
        if (!text.empty()) ::unlink(text.c_str());
        return failed(report_path, text.empty() ? "no temporary file" : error), "";
    }
    return text;
}
