/*
 * Writes the viewer's command lines and reads them back into settings. The writers put a doubled
 * quoted program path before the pairs; cmdline_argument_text() cuts off the first path, and
 * read_view_settings() expects the text that remains. Each setting is looked up by its own scan in
 * cmdline_value(). A non-empty printerName makes it a print run with pages, copies and layout;
 * otherwise only num and mode are read further.
 */
#include "viewer/common/cmdline.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {
const size_t max_value = 511;

// Where the pairs begin: after the quoted program path(s) and the blanks that follow them.
size_t pairs_start(const std::string& args) {
    size_t p = 0;
    for (;;) {
        while (p < args.size() && args[p] == ' ') ++p;
        if (p >= args.size() || args[p] != '"') return p;
        size_t q = args.find('"', p + 1);
        if (q == std::string::npos) return args.size();
        p = q + 1;
    }
}

bool file_exists(const std::string& path) {
    struct stat st;
    // stat() also succeeds for a folder, so this tests that the path exists, not that it is a
    // regular file.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

std::string cmdline_value(const std::string& args, const char* key) {
    const std::string k = key;
    size_t p = pairs_start(args);
    while (p < args.size()) {
        size_t semi = args.find(';', p);
        size_t eq = args.find('=', p);
        if (eq == std::string::npos) break;
        // In "x;num=3" the ';' at 1 comes before the '=' at 5, so the scan restarts at "num".
        if (semi != std::string::npos && semi < eq) {  // a pair without '='
            p = semi + 1;
            continue;
        }
        std::string name = args.substr(p, eq - p);
        // With "printerName=a;b;copy=2;" the value is "a;b". The long end applies while looking
        // for other keys too, so a piece of a printer name is never taken for a pair. Without
        // ";copy=" the value runs to the end of the text.
        size_t end = name == "printerName" ? args.find(";copy=", eq) : semi;
        if (end == std::string::npos) end = args.size();
        // A longer value is cut without an error.
        if (name == k) return args.substr(eq + 1, std::min(end - eq - 1, max_value));
        p = end + 1;
    }
    return std::string();
}

int cmdline_number(const std::string& args, const char* key) {
    std::string v = cmdline_value(args, key);
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

bool cmdline_folder(const std::string& args, std::string& folder) {
    folder.clear();
    size_t p = args.find_first_not_of(' ');
    if (p == std::string::npos || args[p] != '"') return false;
    size_t q = args.find('"', p + 1);
    if (q == std::string::npos) return false;
    std::string path = args.substr(p + 1, q - p - 1);
    size_t s = path.find_last_of('/');
    std::string file = s == std::string::npos ? path : path.substr(s + 1);
    if (lower(file) != "leafscope") return false;
    // A bare "leafscope" without a '/' is accepted and gives an empty folder.
    folder = s == std::string::npos ? std::string() : path.substr(0, s);
    return true;
}

// The path stands twice because cmdline_argument_text() removes one copy and cmdline_folder()
// still needs a quoted path at the start of the rest.
std::string cmdline_prefix(const std::string& folder) {
    std::string path = "\"" + folder + "/leafscope\"";
    return path + " " + path + " ";
}

// Never gives an empty name, since read_view_settings() recognises a print run by a non-empty
// printerName.
std::string cmdline_printer_name(const std::string& printer) {
    return printer.empty() || printer == "*" ? "DEFAULTPRINTER" : printer;
}

// At 0 the reader skips the whole page layout.
int cmdline_orientation(int orien) { return orien == 1 || orien == 2 ? orien : 0; }

std::string cmdline_start(const std::string& folder, const std::string& xml, const std::string& xsl, int num,
                          const std::string& mode) {
    return cmdline_prefix(folder) + "xml=" + xml + ";xsl=" + xsl + ";num=" + std::to_string(num) + ";mode=" + mode +
           ";";
}

namespace {
std::string print_pairs(const std::string& xml, const std::string& xsl, int from, int to, const std::string& printer,
                        int copies, int orien) {
    return "xml=" + xml + ";xsl=" + xsl + ";fromPage=" + std::to_string(from) + ";toPage=" + std::to_string(to) +
           ";printerName=" + cmdline_printer_name(printer) + ";copy=" + std::to_string(copies) +
           ";orien=" + std::to_string(cmdline_orientation(orien)) + ";";
}
}  // namespace

std::string cmdline_print(const std::string& folder, const std::string& xml, const std::string& xsl, int from,
                          int to, const std::string& printer, int copies, int orien) {
    return cmdline_prefix(folder) + print_pairs(xml, xsl, from, to, printer, copies, orien) + "pMode=TRUE;";
}

std::string cmdline_spool(const std::string& folder, const std::string& xml, const std::string& xsl, int from,
                          int to, const std::string& printer, int copies, int orien) {
    // A non-empty flag is what sets spool in the reader; cmdline_print() writes no flag.
    return cmdline_prefix(folder) + print_pairs(xml, xsl, from, to, printer, copies, orien) + "flag=spool;";
}

std::string cmdline_argument_text(const std::string& line) {
    size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos || line[p] != '"') return line;
    size_t q = line.find('"', p + 1);
    if (q == std::string::npos) return line;
    // With nothing behind the path this starts at line.size(), which gives an empty string;
    // substr() would throw on npos.
    return line.substr(line.find_first_not_of(' ', q + 1) == std::string::npos ? line.size()
                                                                               : line.find_first_not_of(' ', q + 1));
}

bool read_view_settings(const std::string& args, const std::function<int(const std::string&)>& page_count,
                        view_settings& s, std::string& error) {
    // Clears values of an earlier call, so fields not reached before a refusal hold their
    // defaults.
    s = view_settings();
    if (args.empty()) {
        error = "Can't get xml file, xsl file and page count.";
        return false;
    }
    if (!cmdline_folder(args, s.folder)) {
        error = "Can't get full path of leafScope.exe. comline(" + args + ")";
        return false;
    }
    s.xml = cmdline_value(args, "xml");
    if (s.xml.empty()) {
        error = "Can't get xml file. comline(" + args + ")";
        return false;
    }
    s.xsl = cmdline_value(args, "xsl");
    if (s.xsl.empty()) {
        error = "Can't get xsl file. comline(" + args + ")";
        return false;
    }
    s.printer = cmdline_value(args, "printerName");
    s.print_run = !s.printer.empty();
    if (!s.print_run) {
        s.num = cmdline_number(args, "num");
        s.client_mode = cmdline_value(args, "mode") == "TRUE";
        // num=0 passes only together with mode=TRUE; a negative num is refused in both modes.
        if (s.num < 1 && !(s.client_mode && s.num == 0)) {
            error = "Invalid page number.";
            return false;
        }
        return true;
    }
    if (!file_exists(s.xml)) {
        error = "Can't find file(" + s.xml + ") to print report. Method(getAttrs)";
        return false;
    }
    // An empty page_count function counts as 0 pages, so the print run is refused.
    int total = page_count ? page_count(s.xml) : 0;
    if (total <= 0) {
        error = "Total pages is 0 in file (" + s.xml + "). Method(getAttrs)";
        return false;
    }
    s.from_page = std::max(1, cmdline_number(args, "fromPage"));
    s.to_page = cmdline_number(args, "toPage");
    // With 10 pages, toPage=99 or a missing toPage becomes 10. A fromPage of 12 is not lowered, so
    // the next test refuses it.
    if (s.to_page < 1 || s.to_page > total) s.to_page = total;
    if (s.to_page < s.from_page) {
        error = "invalid Page number for printing.";
        return false;
    }
    s.copies = std::max(1, cmdline_number(args, "copy"));
    s.orien = cmdline_number(args, "orien");
    if (s.orien > 0) cmdline_layout(args, s.orien, s, s.col_print);
    s.spool = !cmdline_value(args, "flag").empty();
    s.keep_xml = cmdline_value(args, "pMode") == "FALSE";
    std::string info = cmdline_value(args, "info");
    // A missing info file is not an error: the field just stays empty and the run goes on.
    if (file_exists(info)) s.info = info;
    return true;
}
