/*
 * Makes the xml page files and the html shown in the window or printed, by cutting pages out of a
 * report and running them through a stylesheet. Most window requests try buildXmlPages or
 * buildXmlPagesDuringRun first and fall back to parsing the report when that fails. Display uses
 * the zoom stylesheet and printing the report's own or a given one. The functions share the_view,
 * whose folder, report name and run id form the file names, so each step finds its input where the
 * previous one put it.
 */
#include "viewer/program/page_create.h"

#include "viewer/program/hidden_div.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/run_state.h"
#include "viewer/program/sax.h"
#include "viewer/program/search.h"
#include "viewer/program/xslt.h"
#include "viewer/program/zoom.h"

#include <cstdio>
#include <unistd.h>

namespace {
void wait_one_second() { ::sleep(1); }

const std::string& W() { return the_view.work_folder; }
const std::string& R() { return the_view.run.report_name; }
const std::string& I() { return the_view.run_id; }
std::string in_work(const std::string& name) { return W() + "/" + name; }

void raise_page_count(int p) {
    // The count is only ever raised here, so going back to page 3 after page 10 leaves it at 10.
    if (the_view.run.page_count < p) the_view.run.page_count = p;
}

// Up to six attempts one second apart: the zoom stylesheet for the report's width, then the
// transformation of the page file into the display html. 0 done, -1 with the last error.
int transform_with_retries(const std::string& xml, const std::string& html, std::string& error) {
    // The stylesheet is restored on each attempt because the transformation reads it from
    // the_view.zoom.path. The error is cleared each time, so a later success wipes out earlier
    // failures. With the default wait, six failures cost five seconds, as there is no wait after
    // the last.
    for (int attempt = 1;; ++attempt) {
        error.clear();
        zoom_sheet_restore(the_view.stylesheet_width, error);
        if (error.empty()) transform_to_html(xml, the_view.zoom.path, html, error);
        if (error.empty()) return 0;
        if (attempt == 6) return -1;
        page_retry_wait();
    }
}
}  // namespace

// The retry loops wait through this pointer, so the delay can be replaced without touching them.
void (*page_retry_wait)() = wait_one_second;

// With report "sales" and run id "77" this is salesxml77.xml in the work folder, and the display
// html is sales77html.html. Names that contain the run id keep viewers of the same report apart;
// those without it, such as saleshtml.html, are the same for every run using that folder.
std::string display_page_xml() { return in_work(R() + "xml" + I() + ".xml"); }
std::string display_html() { return in_work(R() + I() + "html.html"); }
std::string range_print_html() { return in_work(R() + I() + "prthtml.html"); }
std::string engine_page_html() { return in_work(R() + "html.html"); }
std::string engine_print_html() { return in_work(R() + "prthtml.html"); }
std::string print_subset_xml() { return in_work(R() + "xmlSol" + I() + ".xml"); }
std::string print_job_html() { return in_work(I() + "printSols.html"); }
std::string none_stylesheet() { return in_work(R() + "none.xsl"); }

void transform_to_html(const std::string& xml, const std::string& xsl, const std::string& html, std::string& error) {
    transform_plain(xml, xsl, html, error);
    // For report kind 1 the html is changed in place, and just after a successful transformation,
    // since otherwise there may be no complete file to work on.
    if (error.empty() && the_view.report_kind == 1) removeEquals(html, error);
}

namespace {
int pages_by_parse(int load_info, const std::string& report, int mode, int first, int last, std::string& error,
                   const std::string& other) {
    error.clear();
    int reached = 0;
    // No exception leaves this function: a parser exception becomes its own text, cut to 1004
    // characters, and anything else becomes the caller's text. In both cases 0 is returned,
    // because the assignment to reached did not take place.
    try {
        page_context c;
        c.report_path = report;
        reached = create_pages_by_parse(c, load_info, mode, first, last);
    } catch (const TalvexXMLException& e) {
        error = std::string(e.what()).substr(0, 1004);
    } catch (...) {
        error = other;
    }
    return reached;
}
}  // namespace

int createXMLPages(int load_info, const std::string& report, int mode, int first, int last, std::string& error) {
    return pages_by_parse(load_info, report, mode, first, last, error,
                          "Find error in " + report + ".xml  Method(createXMLPages).");
}

int create_range_pages(int load_info, const std::string& report, int mode, int first, int last, std::string& error) {
    return pages_by_parse(load_info, report, mode, first, last, error, "Find error in creating xml pages.");
}

void parservoid(const std::string& path, std::string& error) {
    error.clear();
    try {
        page_writer_handler h;
        parse_request req;
        req.path = path;
        parse_and_raise(req, h);
    } catch (const TalvexXMLException& e) {
        error = std::string(e.what()).substr(0, 1004);
        // An exception with an empty text still has to count as a failure, and callers recognise
        // failure by a non-empty error, so a general text is put in.
        if (error.empty()) error = "Find error in file " + path + ". Method(parservoid)";
    } catch (...) {
        error = "Find error in file " + path + ". Method(parservoid)";
    }
}

void createXmlWithHeader(const std::string& page_file, std::string& header_copy, std::string& error) {
    error.clear();
    // The name is worked out before any check, so the caller has it on failure too. page5.xml
    // gives page5tmp.xml; a name without the extension just gains tmp.xml.
    header_copy = page_file;
    if (header_copy.size() >= 4 && header_copy.compare(header_copy.size() - 4, 4, ".xml") == 0)
        header_copy.erase(header_copy.size() - 4);
    header_copy += "tmp.xml";
    if (page_file.empty()) return void(error = "Can't find fromFile. Method(createXmlWithHeader)");
    std::FILE* in = std::fopen(page_file.c_str(), "rb");
    if (!in) return void(error = "Can't create " + page_file + ".");
    // the copy is made beside a file the engine wrote, perhaps in a shared folder
    std::FILE* out = create_own_file(header_copy);
    if (!out) {
        std::fclose(in);
        return void(error = "Can't create " + header_copy + ".");
    }
    const run_settings& r = the_view.run;
    // A page file lacks the start of the report, so the opening is built from the report head and
    // info text of the run, either of which may be absent and then counts as empty.
    std::string opening = page_file_opening(r.report_head.text() ? *r.report_head.text() : std::string(),
                                            r.report_info_text.text() ? *r.report_info_text.text() : std::string());
    std::fwrite(opening.data(), 1, opening.size(), out);
    char piece[512];
    while (std::fgets(piece, sizeof piece, in)) std::fputs(piece, out);
    std::fclose(in);
    // The copy must be closed before close_open_elements gets its path, or text still in the
    // stream's buffer would be missing from the file. That call supplies the end of the document
    // as the opening supplied its start.
    std::fclose(out);
    close_open_elements(header_copy, error);
}

void create_display_html(const std::string& page_file, std::string& error) {
    std::string copy;
    createXmlWithHeader(page_file, copy, error);
    if (!error.empty()) return;
    transform_to_html(copy, the_view.zoom.path, engine_page_html(), error);
    // While a search is busy it takes the copy over and this function must not delete it.
    // Otherwise the copy is deleted, whether or not the transformation succeeded.
    if (the_view.search && the_view.search->busy) the_view.search->take_page_file(copy);
    else ::unlink(copy.c_str());
}

void create_print_html(const std::string& page_file, std::string& error) {
    std::string copy;
    createXmlWithHeader(page_file, copy, error);
    if (!error.empty()) return;
    transform_to_html(copy, the_view.run.xsl_path, engine_print_html(), error);
    // The copy is deleted after a successful transformation; after a failed one it stays beside
    // the page file.
    if (error.empty()) ::unlink(copy.c_str());
}

void create_print_pages(int load_info, int first, int last, std::string& error) {
    create_range_pages(load_info, the_view.run.report_base, page_writer_handler::display_range, first, last, error);
    if (!error.empty()) return;
    // The input is display_page_xml(), the same file the window's pages are transformed from,
    // while the html goes to a file of its own.
    transform_to_html(display_page_xml(), the_view.run.xsl_path, range_print_html(), error);
}

void createOnePageForWindow(int load_info, int page, std::string& error) {
    error.clear();
    if (page <= 0) return void(error = "Invalid page number. Method(createOnePageForWindow)");
    // While the report is unfinished, the page is asked for as a range of one through the variant
    // for running reports, which has its own retries and fallback.
    if (!the_view.run.report_complete)
        return createFirstPageForWindow(1, the_view.run.report_base, page, page, error);
    // A complete report gets one quick try. If cutting out the page or transforming it fails, that
    // error is dropped and the page is made again by parsing the report.
    buildXmlPages(1, the_view.report_stem + ".xml", display_page_xml(), page, page, error);
    if (error.empty()) transform_to_html(display_page_xml(), the_view.zoom.path, display_html(), error);
    if (error.empty()) return raise_page_count(page);
    createOnePageByParse(load_info, page, error);
}

void createOnePageByParse(int load_info, int page, std::string& error) {
    error.clear();
    if (page <= 0) return void(error = "Invalid page number. Method(createOnePageByParse)");
    int reached = createXMLPages(load_info, the_view.run.report_base, page_writer_handler::one_page, page, page, error);
    if (!error.empty()) return;
    // The parse can end without an error before the wanted page: if page 12 is asked for and 9 is
    // reached, there is nothing to show, and the old html is left untouched.
    if (reached < page)
        return void(error = "Can't create page " + std::to_string(page) + ". Method(createOnePageForWindow)");
    transform_to_html(display_page_xml(), the_view.zoom.path, display_html(), error);
    if (error.empty()) raise_page_count(page);
}

void createFirstPageForWindow(int load_info, const std::string& report, int first, int last, std::string& error) {
    error.clear();
    if (first <= 0 || last < first) return void(error = "Invalid page number. Method(createFirstPageForWindow)");
    buildXmlPagesDuringRun(the_view.report_stem + ".xml", display_page_xml(), first, last, error);
    if (error.empty()) {
        for (int attempt = 1;; ++attempt) {
            error.clear();
            zoom_sheet_restore(the_view.stylesheet_width, error);
            if (!error.empty()) {
                // The two failures end differently on the sixth attempt. Without a zoom stylesheet
                // the parse would fail as well, so the error is returned. If the transformation
                // failed, the page xml itself may be at fault, so the loop is left and the pages
                // are made again by parsing.
                if (attempt == 6) return;
            } else {
                transform_to_html(display_page_xml(), the_view.zoom.path, display_html(), error);
                if (error.empty()) return raise_page_count(last);
                if (attempt == 6) break;
            }
            page_retry_wait();
        }
    }
    // Reached when the pages could not be cut out or could not be transformed. The error so far is
    // cleared by the call, so the caller sees the result of the parse.
    createFirstPageByParse(load_info, report, first, last, error);
}

void createFirstPageByParse(int load_info, const std::string& report, int first, int last, std::string& error) {
    error.clear();
    if (first <= 0 || last < first) return void(error = "Invalid page number. Method(createFirstPageByParse)");
    create_range_by_parse(load_info, report, first, last, error);
    if (!error.empty()) return;
    // The page count follows the display html: it is raised when the transformation has worked,
    // not when the xml has been written.
    if (transform_with_retries(display_page_xml(), display_html(), error) == 0) raise_page_count(last);
}

int create_range_by_parse(int load_info, const std::string& report, int first, int last, std::string& error) {
    error.clear();
    page_context c;
    c.report_path = report;
    // The handler is declared outside the try block because the catch block still needs its state
    // to finish the page it was writing.
    page_writer_handler h;
    int reached;
    try {
        reached = create_pages_with_handler(c, h, load_info, page_writer_handler::one_page, first, last);
    } catch (...) {
        // a report the engine is still writing ends in mid-element: its last page is written
        page_writer_end_flush(h);
        // The error stays empty and the wanted last page is reported as reached, so the caller
        // goes on to transform what was written.
        return last;
    }
    if (reached < last) error = "Can't create page " + std::to_string(last) + ".";
    return reached;
}

void make_print_html(int load_info, int first, int last, std::string& error) {
    make_print_html_with(the_view.run.xsl_path, load_info, first, last, error);
}

void make_print_html_with(const std::string& print_xsl, int load_info, int first, int last, std::string& error) {
    error.clear();
    read_style_sheet_type(the_view.report_stem + ".xml");
    std::string xml = the_view.report_stem + ".xml";
    // A range that covers the whole report is printed from the report file itself, without a
    // parse. With 8 pages in total, 1 to 8 takes this way, while 2 to 8 first writes a subset
    // file.
    if (!(first == 1 && last == the_view.run.print_range.total)) {
        create_range_pages(load_info, the_view.run.report_base, page_writer_handler::print_range, first, last, error);
        if (!error.empty()) return;
        xml = print_subset_xml();
    }
    if (the_view.report_kind == 1) return transform_to_html(xml, print_xsl, print_job_html(), error);
    std::string none = none_stylesheet();
    // The stylesheet is copied without its hidden divs and the copy is used for printing. If
    // writing the copy or transforming with it fails, the page is made with the unchanged
    // stylesheet instead. The copy is temporary and is deleted on both ways.
    write_without_hidden_divs(print_xsl, none, error);
    if (error.empty()) transform_to_html(xml, none, print_job_html(), error);
    if (!error.empty()) transform_to_html(xml, print_xsl, print_job_html(), error);
    ::unlink(none.c_str());
}

void create_report_html(std::string& error) {
    error.clear();
    // The engine may still write its report: the repair is made on a copy of the report, and
    // the engine's file is deleted only once the copy has been transformed.
    std::string report = the_view.run.report_base + ".xml";
    std::FILE* copy_file;
    // The temporary file comes back already open in copy_file, and an empty name means it could
    // not be made. It is created before the report is opened, so a report that cannot be opened
    // has to delete it again.
    std::string copy = make_temp_beside(in_work(R() + "report.xml"), copy_file);
    if (copy.empty()) return void(error = "Can't create " + in_work(R() + "report.xml") + ".");
    std::FILE* in = std::fopen(report.c_str(), "rb");
    if (in) {
        char buf[8192];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, copy_file);
        std::fclose(in);
    }
    std::fclose(copy_file);
    if (!in) {
        ::unlink(copy.c_str());
        return void(error = "Can't open file: " + report + ".");
    }
    // A report cut off in mid-element is not well-formed xml and the transformation would refuse
    // it, so the open elements are closed first. If that fails, no transformation is tried and the
    // engine's file stays.
    close_open_elements(copy, error);
    if (error.empty() && transform_with_retries(copy, engine_page_html(), error) == 0) ::unlink(report.c_str());
    ::unlink(copy.c_str());
}
