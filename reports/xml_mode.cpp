// XML report mode (TVXXMLREPORTS) and the hand-over of a growing report to the viewer.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "foundation/date.h"
#include "reports/leafscope.h"
#include "reports/xml_private.h"
#include "screen/state.h"

namespace {
// The viewer is driven through the viewer library unless another viewer is installed.
const report_viewer_ops library_viewer{viewer_start, viewer_set_pages, viewer_end};
}  // namespace

const report_viewer_ops* report_viewer = &library_viewer;
bool xml_viewing = false;

namespace {
int mode_now = 3;

int view_start(const char* path, int pages) {
    return report_viewer && report_viewer->start ? report_viewer->start(path, pages) : -1;
}
int view_set_pages(const char* path, int pages, int reload) {
    return report_viewer && report_viewer->set_pages ? report_viewer->set_pages(path, pages, reload) : -1;
}
int view_end(const char* path) {
    return report_viewer && report_viewer->end ? report_viewer->end(path) : -1;
}

// Writes the stylesheet of the report's shape when it is out of date: true when written.
bool refresh_stylesheet(xml_doc* doc) {
    if ((doc->flags & XMLF_CUSTOM_XSL) || !(doc->flags & XMLF_STALE)) return false;
    int rc = (doc->flags & XMLF_FULL) ? xml_full_stylesheet(doc) : xml_open_stylesheet(doc);
    return rc == 0;
}
}  // namespace

// Bit 1 of the result means the files are kept and bit 2 that they are viewed; xml_choose_mode
// tests these bits, so 3 is both. "View-Only" is lowered and gives 2, while an unset, empty or
// unknown value stays at 3.
int xml_report_mode() {
    const char* v = std::getenv("TVXXMLREPORTS");
    char low[30] = {};
    if (v)
        for (int i = 0; i < 29 && v[i]; i++) low[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(v[i])));
    int mode = 3;
    if (!std::strcmp(low, "no") || !std::strcmp(low, "false")) mode = 0;
    else if (!std::strcmp(low, "spool") || !std::strcmp(low, "spool-only")) mode = 1;
    else if (!std::strcmp(low, "view") || !std::strcmp(low, "view-only")) mode = 2;
    if (batch_mode && mode >= 2) mode = 1;
    mode_now = mode;
    return mode;
}

bool xml_choose_mode(xml_doc* doc) {
    int mode = xml_report_mode();
    doc->last_view = 0;
    if (mode == 0 || (doc->flags & XMLF_NO_XML)) {
        doc->flags |= XMLF_NO_XML;
        doc->flags &= ~(XMLF_FULL | XMLF_VIEWED | XMLF_TRANSIENT);
        return false;
    }
    // XMLF_TO_SCREEN asks for the viewer even in mode 1, whose bit 2 is clear. Without it, a
    // direct or spool-only report stays out of the viewer.
    bool view = (doc->flags & XMLF_TO_SCREEN) ||
                ((mode & 2) && !(doc->flags & (XMLF_DIRECT | XMLF_SPOOL_ONLY)));
    // One report is viewed at a time: while xml_viewing is set, a further report is spooled and
    // keeps its files, since transient is set for viewed reports alone.
    if (batch_mode || xml_viewing) view = false;
    doc->flags &= ~(XMLF_VIEWED | XMLF_TRANSIENT | XMLF_VIEW_OWNER);
    if (view) {
        xml_viewing = true;
        doc->flags |= XMLF_VIEWED | XMLF_VIEW_OWNER;
        if (!(mode & 1)) doc->flags |= XMLF_TRANSIENT;
    }
    return true;
}

int xml_view_start(xml_doc* doc) {
    doc->last_view = time_now_local();
    // 0 stands for "not started", so a clock reading of 0 is stored as 1.
    if (!doc->last_view) doc->last_view = 1;
    // The stylesheet and the buffered XML are written before the viewer gets the path; otherwise
    // it would open files that lag behind page_count.
    refresh_stylesheet(doc);
    xml_flush(doc);
    return view_start(doc->path, doc->page_count);
}

int xml_flush_check(xml_doc* doc, bool force) {
    // The view starts with the second page. A report that ends on its first page is started by
    // xml_view_end instead.
    if (!doc->last_view) {
        if (doc->page_count > 1 && xml_view_start(doc) < 0) {
            doc->flags &= ~XMLF_VIEWED;
            doc->last_view = 0;
            return -1;
        }
        return 0;
    }
    uint32_t now = time_now_local();
    // With last_view at 100, a reading of 109 returns here and 110 goes on. The difference is
    // unsigned, so a clock set back wraps to a large number and updates at once.
    if (now - doc->last_view <= 9 && !force) return 0;
    doc->last_view = now ? now : 1;
    bool reload = refresh_stylesheet(doc);
    xml_flush(doc);
    bool custom = doc->flags & XMLF_CUSTOM_XSL;
    return view_set_pages(doc->path, doc->page_count, !custom && (reload || force));
}

int xml_view_end(xml_doc* doc) {
    if (!doc->last_view && doc->page_count >= 1) {
        int rc = xml_view_start(doc);
        if (rc < 0) {
            doc->last_view = 0;
            return rc;
        }
    }
    if (doc->last_view) {
        xml_flush_check(doc, true);
        view_end(doc->path);
    }
    if (doc->flags & XMLF_TRANSIENT) {
        // The longest path, 260 characters, with ".xsl" and the NUL needs 265 of these 268 bytes.
        char xsl[XML_PATH_MAX + 8];
        xml_stylesheet_path(doc, xsl, sizeof xsl);
        unlink(doc->path);
        unlink(xsl);
        doc->path[0] = 0;
    }
    return 0;
}
