// The report manager and the view mode.
#include "spooler/tvxspooler/manager.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "reports/leafscope.h"
#include "screen/state.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"

int view_xml_report() {
    close_report();
    std::string path = report_dir;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += current_report.name;
    if (viewer_start(path.c_str(), 1) != 0) return 0;
    viewer_set_pages(path.c_str(), int(current_report.pages), 0);
    viewer_end(path.c_str());
    return 1;
}

int report_manager(int, char**, bool) {
    spool_msg("The interactive report manager is not available in this build");
    return 0;
}

int view_report(bool) {
    report_entry* e = reports ? report_at(reports->current) : nullptr;
    if (!e || stat_report(e->file_name, 1, 1) < 0) return -1;
    if (current_report.is_xml) return view_xml_report();
    return -1;
}
