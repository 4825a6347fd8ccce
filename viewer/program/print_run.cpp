#include "viewer/program/print_run.h"

#include "viewer/program/page_create.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_setting.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/tqr.h"

#include <unistd.h>

print_job_files the_split_print;
port_print_job the_port_print;
std::string pending_print_request;

namespace {
bool split_into(print_job_files& job, int pages) {
    job.files.clear();
    job.index = -1;
    return split_html_pages(the_view.print_html, job.files, pages) == 0 && !job.files.empty();
}
}  // namespace

bool prepare_print_run(const std::string& print_xsl, std::string& error, int& box_type) {
    viewer_state& v = the_view;
    box_type = 0x10;
    if (lock_print_mutex_wait(error) != 0) return false;
    const run_settings& r = v.run;
    if (!print_xsl.empty()) {
        make_print_html_with(print_xsl, 1, r.print_range.first, r.print_range.last, error);
        ::unlink(print_xsl.c_str());
    } else {
        make_print_html(1, r.print_range.first, r.print_range.last, error);
    }
    if (!v.xsl_copy.empty()) ::unlink(v.xsl_copy.c_str());
    if (!error.empty()) return false;
    print_setting& ps = v.print_settings;
    print_setting_set_page_option(ps, get_page_option());
    print_setting_set_pages_per_job(ps, get_pages_per_job());
    print_setting_set_monitor_flag(ps, get_monitor_flag());
    const int pages = ps.pages_per_job > 0 ? ps.pages_per_job : 20;
    long long size = get_file_size(v.print_html);
    bool split_ok = true;
    if (size > 10240 && ps.page_option == 2) {
        std::string port_error;
        the_port_print.addLocalPrinter(ps.printer, port_error);
        if (port_error.empty() && !the_port_print.local_printer.empty()) {
            split_ok = split_into(the_port_print, pages);
        } else {
            ps.page_option = 1;
            split_ok = split_into(the_split_print, pages);
        }
    } else if (size > 10240 && ps.page_option == 1) {
        split_ok = split_into(the_split_print, pages);
    } else {
        ps.page_option = 0;
    }
    if (!split_ok) {
        box_type = 0;
        error = "Can't split the report(" + r.report_title + ")";
        return false;
    }
    return true;
}

int start_print_job() {
    viewer_state& v = the_view;
    print_setting& ps = v.print_settings;
    const int n = next_print_file_number();
    const std::string xml = print_range_file(n, ".xml"), xsl = print_range_file(n, ".xsl");
    std::string source = v.report_stem + ".xml", error;
    int first = ps.first_page, last = ps.last_page;
    if (!(first == 1 && last == v.run.page_count)) {
        createXMLPages(1, v.report_stem, page_writer_handler::display_range, first, last, error);
        if (!error.empty()) return show_viewer_message(error, viewer_caption, 0x10), -1;
        source = display_page_xml();
        last = last - first + 1;
    }
    copy_text_file(xml, source, error);
    if (!error.empty()) {
        ::unlink(xml.c_str());
        return show_viewer_message(error, viewer_caption, 0x10), -1;
    }
    copy_text_file(xsl, v.xsl_copy, error);
    if (!error.empty()) {
        ::unlink(xml.c_str());
        ::unlink(xsl.c_str());
        return show_viewer_message(error, viewer_caption, 0x10), -1;
    }
    const std::string line = print_command_line(xml, xsl, 1, last);
    print_setting_set_busy(ps, "ON");
    if (!ps.printer.empty()) v.last_printer = ps.printer;
    int rc = -1;
    if (viewer_hooks_installed.start_print)
        rc = viewer_hooks_installed.start_print(line, get_report_queue_flag() == 1, error);
    else
        error = "Can't start the print process.";
    print_setting_set_busy(ps, "");
    if (rc != 0) {
        ::unlink(xml.c_str());
        ::unlink(xsl.c_str());
        show_viewer_message(error, viewer_caption, 0);
        return -1;
    }
    return 0;
}
