#include "viewer/program/print_preview.h"

#include "viewer/program/page_create.h"
#include "viewer/program/page_fit.h"
#include "viewer/program/page_index.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_font.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"

#include <unistd.h>

const char* const preview_busy_text =
    "Background xml printing job has not been finished. Please try print preview later.";

namespace {
std::string preview_printer;

std::string preview_xml() { return the_view.work_folder + "/" + the_view.run.report_name + "pview.xml"; }

// The stored settings for the printer and, when the page size is known, the print stylesheet
// rewritten with the font that fits them: the stylesheet to use (the print stylesheet itself
// when nothing was rewritten).
std::string prepare_sheet(const std::string& print_xsl, const std::string& printer, print_setting& s) {
    viewer_state& v = the_view;
    std::string key;
    const bool loaded = load_print_setting(v.run.report_title, printer, v.stylesheet_width, s, key) != -1;
    const int columns = v.run.real_width, lines = v.run.real_length;
    printer_metrics m;
    if (columns <= 0 || lines <= 0 || get_printer_metrics(printer, m) != 0) return print_xsl;
    int fit = loaded ? s.page_fit : 2;
    if (fit != 1 && fit != 2) return print_xsl;
    const page_margins pm{s.orientation, s.unit, s.left, s.right, s.top, s.bottom};
    font_fit f;
    if (fit == 1) {
        f = fit_font_to_page(m, pm, columns, lines);
    } else {
        load_print_fonts();
        f = choose_print_font(m, pm, columns, lines, v.print_font_size, v.print_line_height);
    }
    std::string sheet;
    if (make_preview_font_xsl(print_xsl, sheet, s.font_name, f.size, f.line_height) != 0 || sheet.empty())
        return print_xsl;
    return sheet;
}

void build(const std::string& input, bool cut, const std::string& report, int first, int last,
           const std::string& print_xsl, const std::string& printer, const std::string& html, print_setting& layout,
           std::string& error) {
    error.clear();
    print_setting s = the_view.print_settings;
    const std::string sheet = prepare_sheet(print_xsl, printer, s);
    std::string source = input;
    if (cut) {
        source = preview_xml();
        buildXmlPages(1, report, source, first, last, error);
    }
    if (error.empty()) transform_to_html(source, sheet, html, error);
    if (sheet != print_xsl) ::unlink(sheet.c_str());
    if (source == preview_xml()) ::unlink(source.c_str());
    if (!error.empty()) return;
    // The layout is handed over under the print mutex, as a print run's is.
    if (lock_print_mutex(500) != 1) return void(error = preview_busy_text);
    layout = s;
    layout.printer = printer;
    unlock_print_mutex();
}
}  // namespace

void pview_range_build(const std::string& report, const std::string& print_xsl, const std::string& printer,
                       const std::string& html, int first, int last, print_setting& layout, std::string& error) {
    const bool whole = first == 1 && last == the_view.run.page_count;
    build(report, !whole, report, first, last, print_xsl, printer, html, layout, error);
}

void pview_file_set(const std::string& printer) {
    if (!printer.empty()) preview_printer = printer;
}

void pview_file_build(const std::string& received, const std::string& print_xsl, const std::string& html,
                      print_setting& layout, std::string& error) {
    error.clear();
    const std::string xml = preview_xml();
    copy_file_text(received, xml, error);
    if (!error.empty()) {
        show_viewer_message(error, viewer_caption, 0x10);
        return;
    }
    build(xml, false, xml, 0, 0, print_xsl, preview_printer, html, layout, error);
}
