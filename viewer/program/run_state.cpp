/*
 * Turns a start command line into run settings and a set of work file names, all held in the
 * global the_view. start_run is the entry: it unpacks a packed report first when the line ends
 * that way, then set_up_run reads the settings and builds the names from them. Errors travel as
 * text, and an empty text means success. The run id is made once, when the_view is constructed.
 */
#include "viewer/program/run_state.h"

#include "viewer/common/cmdline.h"
#include "viewer/program/attrs.h"
#include "viewer/program/packed_report.h"
#include "viewer/program/services.h"

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <cstring>
#include <strings.h>
#include <unistd.h>

viewer_hooks viewer_hooks_installed;
viewer_state the_view;

std::string make_run_id() {
    // mkstemp picks an unused name and fills in the six X. Just those six characters are kept, so
    // the file itself goes at once. When no file can be made, the process number serves instead.
    char name[] = "/tmp/tvxrunXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name);
        return std::string(name + std::strlen(name) - 6);
    }
    return std::to_string(std::abs(static_cast<int>(getpid())));
}

int locale_inch_units() {
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return 0;
    // 1 metric, 2 the US measures
    int system = static_cast<unsigned char>(*nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc));
    // The value was copied out before this, since the langinfo pointer belongs to the locale freed
    // here.
    freelocale(loc);
    return system == 2 ? 1 : 0;
}

viewer_state::viewer_state() : run_id(make_run_id()), inch_units(locale_inch_units()) {
    print_setting_init(print_settings, inch_units);
}

void set_up_run(const std::string& args, std::string& print_xsl, std::string& error) {
    viewer_state& v = the_view;
    getAttrs(args, print_xsl, error);
    if (!error.empty()) return;
    const std::string& w = v.work_folder;
    const std::string& r = v.run.report_name;
    const std::string& id = v.run_id;
    v.report_stem = v.run.report_base;
    if (v.run.engine_mode) {
        v.page_html = w + "/" + r + "html.html";
        v.page_xml = w + "/" + r + ".xml";
        v.print_html = w + "/" + r + "prthtml.html";
    } else if (v.run.print_job) {
        v.page_html.clear();
        // With folder /w, report sales and id Ab12Cd this gives /w/salesxmlSolAb12Cd.xml. Engine
        // mode leaves the id out of its names.
        v.page_xml = w + "/" + r + "xmlSol" + id + ".xml";
        v.print_html = w + "/" + id + "printSols.html";
    } else {
        v.page_html = w + "/" + r + id + "html.html";
        v.page_xml = w + "/" + r + "xml" + id + ".xml";
        v.print_html = w + "/" + r + id + "prthtml.html";
    }
}

bool is_packed_report_start(const std::string& cmdline) {
    return cmdline.size() > 5 && strcasecmp(cmdline.c_str() + cmdline.size() - 5, ".tqr\"") == 0;
}

int print_page_option(int option, long long size, bool local_port_ok) {
    // Up to 10240 bytes the answer is 0 whatever the option. At 10241 bytes option 2 without the
    // local port falls back to 1.
    if (size <= 10240) return 0;
    if (option == 2) return local_port_ok ? 2 : 1;
    return option == 1 ? 1 : 0;
}

bool start_run(const std::string& args, std::string& print_xsl) {
    std::string error;
    if (is_packed_report_start(args)) {
        std::string unpacked;
        ProcessTqr(args, unpacked, error);
        if (error.empty()) set_up_run(cmdline_argument_text(unpacked), print_xsl, error);
    } else {
        set_up_run(args, print_xsl, error);
    }
    if (error.empty()) return true;
    show_viewer_message(error, viewer_caption, 0x10);
    return false;
}
