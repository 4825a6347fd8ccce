/*
 * Turns the viewer's argument text into the run state held in the_view, which the functions here
 * share. getAttrs() leads and takes one of two ways: with a printerName it prepares a print run,
 * counting the report's pages, choosing the layout and perhaps making a print stylesheet; without
 * one it prepares a viewing run with the page count from the arguments. Failures come back as
 * error text, and fields set before a failure keep their new values, so the text has to be checked
 * before the state is used.
 */
#include "viewer/program/attrs.h"

#include "viewer/common/cmdline.h"
#include "viewer/common/image_cache.h"
#include "viewer/program/page_index.h"
#include "viewer/common/util.h"
#include "viewer/program/html_reader.h"
#include "viewer/program/page_fit.h"
#include "viewer/program/print_font.h"
#include "viewer/program/run_state.h"
#include "viewer/program/sax.h"
#include "viewer/program/services.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {
bool exists(const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

// The first quoted path of the argument text.
std::string own_path(const std::string& args) {
    // An argument text starting with "/opt/v/leafscope" in quotes gives that path without them; an
    // unquoted start or a missing closing quote gives an empty string.
    size_t p = args.find_first_not_of(' ');
    if (p == std::string::npos || args[p] != '"') return std::string();
    size_t q = args.find('"', p + 1);
    return q == std::string::npos ? std::string() : args.substr(p + 1, q - p - 1);
}

// The last occurrence of a case-blind tag in text, searched from its end.
bool has_tag(const std::string& text, const char* tag, size_t* at = nullptr) {
    size_t n = std::strlen(tag);
    // Here i is the end of the candidate, not its start, so the unsigned count stops before it can
    // wrap: a 7-letter tag in 20 characters is tried at offset 13 first and at 0 last. A text
    // shorter than the tag is never compared.
    for (size_t i = text.size(); i >= n; --i)
        if (strncasecmp(text.data() + i - n, tag, n) == 0) {
            if (at) *at = i - n;
            return true;
        }
    return false;
}

page_margins margins_of(const print_setting& ps) {
    return {ps.orientation, ps.unit, ps.left, ps.right, ps.top, ps.bottom};
}

// A print run's layout: from the command line when orien is above 0, else from the stored
// settings or the stylesheet's print font fitted to the printer. True when a print
// stylesheet is to be made.
bool print_layout(const std::string& args) {
    run_settings& r = the_view.run;
    print_setting& ps = the_view.print_settings;
    int orien = cmdline_number(args, "orien");
    if (orien > 0) {
        ps.orientation = orien;
        cmdline_layout(args, orien, ps, ps.colour);
        return true;
    }
    printer_metrics m;
    // Without both report dimensions there is nothing to fit a font to.
    bool sizes = r.real_width > 0 && r.real_length > 0;
    bool loaded = viewer_hooks_installed.load_print_setting &&
                  viewer_hooks_installed.load_print_setting(r.report_title, ps) == 0;
    if (loaded) {
        // A page fit of 1 sizes the font to the page and 2 picks it from the print font size and
        // line height. With another value, or when the printer's metrics cannot be had, the stored
        // font stays.
        if (sizes && (ps.page_fit == 1 || ps.page_fit == 2) && get_printer_metrics(ps.printer, m) == 0) {
            load_print_fonts();
            font_fit f = ps.page_fit == 1
                             ? fit_font_to_page(m, margins_of(ps), r.real_width, r.real_length)
                             : choose_print_font(m, margins_of(ps), r.real_width, r.real_length,
                                                 the_view.print_font_size, the_view.print_line_height);
            ps.font_size = f.size;
            ps.line_height = f.line_height;
        }
        return true;
    }
    // With no stored settings a font can only be computed; when that is impossible, false makes
    // getAttrs() leave print_xsl empty.
    if (!sizes || get_printer_metrics(ps.printer, m) != 0) return false;
    load_print_fonts();
    font_fit f = choose_print_font(m, margins_of(ps), r.real_width, r.real_length, the_view.print_font_size,
                                   the_view.print_line_height);
    ps.font_size = f.size;
    ps.line_height = f.line_height;
    return true;
}
}  // namespace

// The count holds only if error was empty before the call, since a text left in it also turns the
// result into -1.
int get_total_pages(const std::string& xml, std::string& error) {
    int n = count_report_pages(xml, error);
    return error.empty() ? n : -1;
}

void set_report_title(const std::string& text) {
    // Longer titles are cut to 511 bytes.
    if (text.empty()) the_view.run.report_title.clear();
    else the_view.run.report_title = text.substr(0, 511);
}

// Reads the file piece by piece and stops at the closing title tag. State 0 looks for report_info,
// 1 for the opening title tag, 2 for the closing one, and 3 means found. The pieces are joined in
// text and searched as a whole, so a tag split between two of them is still recognised.
void read_report_title(std::string& error) {
    run_settings& r = the_view.run;
    if (!exists(r.xml_path)) {
        error = "Can't find " + r.xml_path + ".";
        return;
    }
    FILE* f = std::fopen(r.xml_path.c_str(), "r");
    if (!f) {
        error = "Can't open " + r.xml_path + ".";
        return;
    }
    r.report_title.clear();
    std::string text, title;
    int state = 0;
    size_t title_start = 0;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        text += line;
        if (state == 0) {
            if (has_tag(text, "<report_info>")) state = 1;
        }
        // These are separate ifs rather than else branches so that a piece holding all three tags
        // passes through the states in one turn.
        if (state == 1) {
            size_t at;
            if (has_tag(text, "<title>", &at)) {
                // the first opening tag of the title after report_info
                size_t info = 0;
                has_tag(text, "<report_info>", &info);
                size_t first = at;
                // has_tag() reports the last match, so a second title in the same piece would win
                // without this forward scan. Near the end of the text the compare stops at the
                // string's null.
                for (size_t p = info; p < text.size(); ++p)
                    if (strncasecmp(text.data() + p, "<title>", 7) == 0) {
                        first = p;
                        break;
                    }
                // 7 is the length of the tag. With the tag at offset 100 and "Sales" as the title,
                // title_start is 107, the closing tag is at 112 and 5 characters are taken.
                title_start = first + 7;
                state = 2;
            }
        }
        if (state == 2) {
            size_t end;
            // A closing tag that lies before the title's start is passed over, which also keeps
            // the subtraction below from wrapping.
            if (has_tag(text, "</title>", &end) && end >= title_start) {
                title = text.substr(title_start, end - title_start);
                state = 3;
                break;
            }
        }
    }
    std::fclose(f);
    if (!title.empty()) {
        std::string decoded;
        decode_entities(title, decoded, 511);
        // If decoding yields nothing, the raw text serves as the title.
        if (!decoded.empty()) title = decoded;
    }
    set_report_title(title);
    // Built from the stored title, after set_report_title() has cut it, so both hold the same
    // text.
    the_view.excel_template_key = "Software\\TALVEX\\XMLEXCELTEMPLATE\\" + r.report_title;
}

// Needs report_base to be set. Exceptions from the reader end here and become error text, so
// callers check only the string; an XML error's message is cut to 1004 characters.
void loadHeadMsg(std::string& error) {
    page_context c;
    c.report_path = the_view.run.report_base;
    try {
        read_report_head(c, the_view.run.report_head, the_view.run.report_info_text);
    } catch (const TalvexXMLException& e) {
        error = std::string(e.what()).substr(0, 1004);
    } catch (...) {
        error = "Find error. Method(loadHeadMsg)";
    }
}

void getAttrs(const std::string& args, std::string& print_xsl, std::string& error) {
    error.clear();
    print_xsl.clear();
    run_settings& r = the_view.run;
    if (args.empty()) {
        error = "Can't get xml file, xsl file and page count.";
        return;
    }
    // The presence of a printer name is what makes this a print run.
    std::string printer = cmdline_value(args, "printerName");
    if (!printer.empty()) {
        r.print_job = 1;
        // A spool run's messages go to its error file from the first refusal on: nobody
        // watches a spool run, and its caller reads that file to learn of a failure.
        if (!cmdline_value(args, "flag").empty()) r.print_range.spool = 1;
    }
    if (!cmdline_folder(args, r.viewer_folder)) {
        error = "Can't get full path of leafScope.exe. comline(" + args + ")";
        return;
    }
    r.viewer_path = own_path(args);
    r.xml_path = cmdline_value(args, "xml");
    if (r.xml_path.empty()) {
        error = "Can't get xml file. comline(" + args + ")";
        return;
    }
    r.xsl_path = cmdline_value(args, "xsl");
    if (r.xsl_path.empty()) {
        error = "Can't get xsl file. comline(" + args + ")";
        return;
    }
    the_view.xsl_copy = r.xsl_path;
    r.report_base = r.xml_path;
    // The ending is matched in any letter case; a path that is just ".xml" keeps it, as the base
    // would otherwise be empty.
    if (r.report_base.size() > 4 && strcasecmp(r.report_base.c_str() + r.report_base.size() - 4, ".xml") == 0)
        r.report_base.erase(r.report_base.size() - 4);
    // The search starts before the last character, so a separator at the very end does not produce
    // an empty name. "/r/a" splits into folder "/r" and name "a".
    size_t cut = r.report_base.size() > 1 ? r.report_base.find_last_of("/\\", r.report_base.size() - 2)
                                          : std::string::npos;
    if (cut == std::string::npos) {
        r.report_name = r.report_base;
        r.report_folder.clear();
    } else {
        r.report_name = r.report_base.substr(cut + 1);
        r.report_folder = r.report_base.substr(0, cut);
    }
    make_temp_folder(r.report_folder);
    if (cmdline_value(args, "mode") == "TRUE") r.engine_mode = 1;
    if (!printer.empty()) {
        make_ie_temp_folder();
        std::string resolved =
            viewer_hooks_installed.resolve_printer_name ? viewer_hooks_installed.resolve_printer_name(printer) : "";
        // Without a resolver, or when it returns nothing, the name is used as given.
        the_view.print_settings.printer = resolved.empty() ? printer : resolved;
        if (cmdline_value(args, "pMode") == "FALSE") r.delete_xml_after_print = 0;
        std::string info = cmdline_value(args, "info");
        if (!info.empty() && viewer_hooks_installed.set_info_file) viewer_hooks_installed.set_info_file(info);
        if (!exists(r.xml_path)) {
            error = "Can't find file(" + r.xml_path + ") to print report. Method(getAttrs)";
            return;
        }
        int total = get_total_pages(r.xml_path, error);
        if (!error.empty()) return;
        if (total == 0) {
            error = "Total pages is 0 in file (" + r.xml_path + "). Method(getAttrs)";
            return;
        }
        // With 10 pages, 0 to 99 becomes 1 to 10, while 12 to 15 becomes 12 to 10 and is refused
        // below.
        r.print_range.first = std::max(1, cmdline_number(args, "fromPage"));
        int last = cmdline_number(args, "toPage");
        r.print_range.last = last < 1 || last > total ? total : last;
        if (r.print_range.last < r.print_range.first) {
            error = "invalid Page number for printing.";
            return;
        }
        r.print_range.total = total;
        bool make_xsl = print_layout(args);
        if (!cmdline_value(args, "flag").empty()) r.print_range.spool = 1;
        r.print_range.copies = std::max(1, cmdline_number(args, "copy"));
        r.print_job = 1;
        if (make_xsl) {
            const print_setting& ps = the_view.print_settings;
            // A failed print stylesheet is not an error of the run; the caller just sees an empty
            // print_xsl.
            if (make_print_font_xsl(r.xsl_path, print_xsl, ps.font_name, ps.font_size, ps.line_height) == -1)
                print_xsl.clear();
        }
    } else {
        if (!r.viewer_folder.empty()) prime_viewer_images(r.viewer_folder);
        r.page_count = cmdline_number(args, "num");
        if (r.engine_mode) {
            if (r.page_count < 0) {
                error = "Invalid page number.";
                return;
            }
            // In engine mode the viewer may start before any page exists and then waits for them;
            // otherwise at least one page is required.
            if (r.page_count == 0) the_view.waiting_for_pages = 1;
        } else if (r.page_count < 1) {
            error = "Invalid page number.";
            return;
        }
    }
    // Needs the name split off above: "/r/a.xml" gives a channel name ending in "a".
    r.channel_name = "Software\\LEAFSCOPE\\" + r.report_name;
    if (r.page_count > 0) {
        read_report_title(error);
        // The report head is read only in engine mode, and not after a failed title, whose error
        // would otherwise be overwritten.
        if (error.empty() && r.engine_mode == 1) loadHeadMsg(error);
    }
}
