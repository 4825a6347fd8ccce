#include "shell/viewer/leafscope/startup.h"

#include "viewer/program/page_create.h"
#include "viewer/program/print_run.h"
#include "viewer/program/run_state.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"

bool prepare_run(const std::string& args) {
    std::string print_xsl, error;
    if (!start_run(args, print_xsl)) return false;
    viewer_state& v = the_view;
    if (v.run.print_job) {
        int box = 0;
        if (prepare_print_run(print_xsl, error, box)) return true;
        show_viewer_message(error, viewer_caption, box);
        return false;
    }
    if (v.run.engine_mode) {
        if (!v.waiting_for_pages) create_report_html(error);
    } else {
        createFirstPageForWindow(1, v.run.report_base, 1, 1, error);
    }
    if (error.empty()) open_engine_channel(error);
    if (!error.empty()) {
        show_viewer_message(error, viewer_caption, 0x10);
        return false;
    }
    create_page_search();
    v.search->set_paths();
    return true;
}
