/*
 * Picks a writer by the end of the target's name and puts its result into the target.
 * save_report_as starts from the report file, save_received_as from a file handed in with its
 * kind. Both clear the error first, and where html is built beforehand the copy follows only if
 * that step left the error empty.
 */
#include "viewer/program/save_as.h"

#include "viewer/program/page_create.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/tqr.h"

#include <strings.h>
#include <unistd.h>

namespace {
bool ends_with(const std::string& path, const char* end, size_t longer_than) {
    const size_t n = std::char_traits<char>::length(end);
    // The length test comes before the pointer arithmetic, so a shorter path is refused rather
    // than read from before its start. No dot is compared: a path ending in xhtml also counts as
    // html.
    return path.size() > longer_than && strcasecmp(path.c_str() + path.size() - n, end) == 0;
}
}  // namespace

int save_as_kind(const std::string& path) {
    if (ends_with(path, "html", 4)) return 6;
    if (ends_with(path, "htm", 3)) return 7;
    if (ends_with(path, "xml", 3)) return 8;
    if (ends_with(path, "txt", 3)) return 9;
    return 0;
}

void save_report_as(const std::string& target, std::string& error) {
    error.clear();
    viewer_state& v = the_view;
    switch (save_as_kind(target)) {
    case 6:
        transform_to_html(v.report_stem + ".xml", v.run.xsl_path, v.print_html, error);
        if (error.empty()) copy_text_file(target, v.print_html, error);
        return;
    case 7:
        create_print_pages(1, 1, v.run.page_count, error);
        if (error.empty()) copy_text_file(target, range_print_html(), error);
        return;
    case 8: return copy_text_file(target, v.report_stem + ".xml", error);
    case 9: return save_pages_as_text(target, 1, v.run.page_count, error);
    // A target with no known ending writes nothing and leaves the error empty, just as success
    // does.
    default: return;
    }
}

void save_received_as(int kind, const std::string& received, const std::string& target, std::string& error) {
    error.clear();
    viewer_state& v = the_view;
    if (kind == 6 || kind == 7) {
        create_print_html(received, error);
        if (error.empty()) copy_text_file(target, v.print_html, error);
    } else if (kind == 8) {
        copy_file_text(received, target, error);
        if (!error.empty()) ::unlink(received.c_str());
    } else if (kind == 9) {
        save_received_as_text(received, target, error);
    }
}
