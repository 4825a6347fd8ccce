/*
 * Cuts page ranges out of a report file as text, line by line, without parsing it. For a complete
 * report the offsets of the marker lines are kept in the run's page index, which grows on demand
 * and lets the cutter seek straight to a page; a report still being written is scanned from its
 * start instead. Page files that begin after page 1 are opened with the run's head and information
 * texts, so these must be loaded before the cut. The loaders at the end read both texts from the
 * report and throw when the file cannot be used.
 */
#include "viewer/program/page_index.h"

#include "viewer/common/text_util.h"
#include "viewer/program/attrs.h"
#include "viewer/program/run_state.h"
#include "viewer/program/sax.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {
constexpr int line_size = 4096;  // lines are read in pieces of at most 4095 characters

// Closes on every way out, including the early error returns and exceptions; for an output file
// this also writes the last buffered lines.
struct file_closer {
    std::FILE* f = nullptr;
    ~file_closer() {
        if (f) std::fclose(f);
    }
};

bool matches_at(const char* s, const char* pattern) {
    size_t n = std::strlen(pattern);
    return strncasecmp(s, pattern, n) == 0;
}

void put(std::FILE* f, const std::string& s) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), f);
}
void put(std::FILE* f, const char* s, size_t n) {
    if (n) std::fwrite(s, 1, n, f);
}

long index_item(int i) {
    const std::string* t = the_view.page_index.get(i);
    return t ? std::atol(t->c_str()) : 0;
}


bool file_exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

std::string report_file_of(const page_context& c) {
    return (the_view.run.engine_mode ? c.report_path : the_view.run.report_base) + ".xml";
}

[[noreturn]] void refuse(page_context& c, const std::string& text) {
    append_limited(c.error, text);
    throw TalvexXMLException(c.error);
}
}  // namespace

// Only the first marker on a line is reported, so a second one there is not counted. In
// "ab<page/>cd" start is 2 and after is 9.
int find_page_marker(const char* line, int& start, int& after) {
    start = after = 0;
    if (!line) return -1;
    for (int i = 0; line[i]; ++i) {
        if (line[i] != '<') continue;
        if (matches_at(line + i, "<page/>")) return start = i, after = i + 7, 1;
        if (matches_at(line + i, "<soft_page/>")) return start = i, after = i + 12, 2;
        if (matches_at(line + i, "</report>")) return start = i, after = i + 9, 0;
    }
    return -1;
}

// Nine is the length of "</report>", which load_head_text puts at the end of the head:
// "<report></report>" becomes "<report>", left open for the pages that follow.
std::string page_file_opening(const std::string& head, const std::string& info) {
    std::string out = head.size() >= 10 ? head.substr(0, head.size() - 9) : head;
    return out + info;
}

// Item 0 is offset 0, and item k is the offset of the line holding marker k, where page k + 1
// begins. Asking for page 3 on an empty index stores up to four items, the fourth being where page
// 3 ends. The report's last page gets no end item, because the scan stops at "</report>".
void storePageFilePoint(std::FILE* f, int page, std::string& error) {
    error.clear();
    strbuf& index = the_view.page_index;
    if (index.size() >= the_view.run.page_count) return;
    if (index.size() == 0) {
        if (std::fseek(f, 0, SEEK_SET) != 0) return void(error = "Error:fseek, Method(storePageFilePoint)");
        index.push(std::to_string(std::ftell(f)));
    }
    int n = index.size();
    if (n >= page + 1) return;
    if (std::fseek(f, index_item(n - 1), SEEK_SET) != 0) return void(error = "Error:fseek, Method(storePageFilePoint)");
    char line[line_size];
    // The line at the last known item holds a marker already counted and is passed over; item 0 is
    // merely the start of the file, so its line must still be examined.
    if (n > 1 && !std::fgets(line, sizeof line, f)) return;
    for (int i = n - 1; i < page;) {
        long at = std::ftell(f);
        if (!std::fgets(line, sizeof line, f)) return;
        int s, a;
        int kind = find_page_marker(line, s, a);
        if (kind == 0) return;
        if (kind > 0) {
            index.push(std::to_string(at));
            ++i;
        }
    }
}

void buildXmlPages(int reload, const std::string& report, const std::string& page_file, int first, int last,
                   std::string& error) {
    error.clear();
    if (reload) {
        loadHeadMsg(error);
        if (!error.empty()) return;
    }
    file_closer in, out;
    in.f = std::fopen(report.c_str(), "rb");
    if (!in.f) return void(error = "Can't open file: " + report + ". Method(buildXmlPages)");
    storePageFilePoint(in.f, last, error);
    if (!error.empty()) return;
    strbuf& index = the_view.page_index;
    if (index.size() < last) return void(error = "Can't find page " + std::to_string(last) + ". Method(buildXmlPages)");
    ::unlink(page_file.c_str());
    // The old name is gone by now, so this makes a new file; a process still holding the previous
    // one open keeps its old content.
    out.f = std::fopen(page_file.c_str(), "w+b");
    if (!out.f) return void(error = "Can't open file: " + page_file + " to write. Mehtod(buildXmlPages)");
    const run_settings& r = the_view.run;
    if (first > 1) {
        std::string head = r.report_head.text() ? *r.report_head.text() : std::string();
        std::string info = r.report_info_text.text() ? *r.report_info_text.text() : std::string();
        put(out.f, page_file_opening(head, info));
    }
    if (first < 1 || std::fseek(in.f, index_item(first - 1), SEEK_SET) != 0)
        return void(error = "Error:fseek, Method(buildXmlPages)");
    char line[line_size];
    if (!std::fgets(line, sizeof line, in.f)) return void(error = "Can not read file " + report);
    int s, a;
    int kind = find_page_marker(line, s, a);
    // The marker's line is shared by two pages: what stands before the marker belongs to the
    // previous page, and only the rest starts this one.
    if (kind > 0 && line[a]) std::fputs(line + a, out.f);
    else std::fputs(line, out.f);
    if (index.size() > last) {
        // With items 0, 500, 900 and 1400, pages 2 to 3 run from 500 to 1400; the marker at 900
        // lies inside the range and is copied as it stands.
        long end = index_item(last);
        while (std::ftell(in.f) < end && std::fgets(line, sizeof line, in.f)) std::fputs(line, out.f);
        if (!std::fgets(line, sizeof line, in.f)) return;
        if (find_page_marker(line, s, a) > 0 && s > 0) put(out.f, line, s);
        std::fputs("</report>", out.f);
        return;
    }
    // the last page of the report: the rest of the file with its own closing tag
    while (std::fgets(line, sizeof line, in.f)) std::fputs(line, out.f);
}

void buildXmlPagesDuringRun(const std::string& report, const std::string& page_file, int first, int last,
                            std::string& error) {
    error.clear();
    loadHeadMsg(error);
    if (!error.empty()) return;
    file_closer in, out;
    in.f = std::fopen(report.c_str(), "rb");
    if (!in.f) return void(error = "Can't open file: " + report + ". Method(buildXmlPagesDuringRun)");
    ::unlink(page_file.c_str());
    out.f = std::fopen(page_file.c_str(), "w+b");
    if (!out.f) return void(error = "Can't open file: " + page_file + " to write. Method(buildXmlPagesDuringRun)");
    char line[line_size];
    int s, a;
    if (first > 1) {
        int seen = 0;
        // After the loop, line and a still describe the last marker skipped, so the text behind it
        // can begin the page file below.
        while (seen < first - 1) {
            if (!std::fgets(line, sizeof line, in.f))
                return void(error = "Can't find startPage. Method(buildXmlPagesDuringRun)");
            if (find_page_marker(line, s, a) > 0) ++seen;
        }
        const run_settings& r = the_view.run;
        std::string head = r.report_head.text() ? *r.report_head.text() : std::string();
        std::string info = r.report_info_text.text() ? *r.report_info_text.text() : std::string();
        put(out.f, page_file_opening(head, info));
        std::fputs(line + a, out.f);
    }
    // Counts the markers that stay inside the range: for pages 2 to 4 two are copied and the third
    // ends the file. A "</report>" line yields 0 and is copied like ordinary text.
    int left = last - first;
    while (std::fgets(line, sizeof line, in.f)) {
        if (find_page_marker(line, s, a) > 0) {
            if (left > 0) {
                std::fputs(line, out.f);
                --left;
                continue;
            }
            put(out.f, line, s);
            std::fputs("</report>", out.f);
            return;
        }
        std::fputs(line, out.f);
    }
}

// Opens the report's file for reading; a missing file, or one that cannot be opened (the text
// after the name says which), refuses the request.
static void open_report(page_context& c, file_closer& in, const char* cannot_open) {
    std::string path = report_file_of(c);
    if (!file_exists(path)) refuse(c, "Can't find " + path + ".");
    in.f = std::fopen(path.c_str(), "rb");
    if (!in.f) refuse(c, "Can't open " + path + cannot_open);
}

void load_head_text(page_context& c) {
    c.head.clear();
    file_closer in;
    open_report(c, in, ".");
    char line[512];
    std::string text;
    while (std::fgets(line, sizeof line, in.f)) {
        // Seven is one less than the length of "<report>", so a tag split between two reads is
        // found without searching all the old text again.
        size_t from = text.size() >= 7 ? text.size() - 7 : 0;  // a tag may span two pieces
        text += line;
        for (size_t i = text.size(); i-- > from;) {
            if (text[i] == '<' && strncasecmp(text.c_str() + i, "<report>", 8) == 0) {
                c.head = text.substr(0, i + 8) + "</report>";
                return;
            }
        }
    }
    refuse(c, "Can't find <report>.");
}

void load_report_info_text(page_context& c) {
    c.info.clear();
    file_closer in;
    open_report(c, in, " to read.");
    std::string seen, info;
    bool inside = false;
    int ch;
    while ((ch = std::getc(in.f)) != EOF) {
        if (!inside) {
            seen += static_cast<char>(ch);
            // Keeps just the last 13 characters, the length of "<report_info>", so the search does
            // not hold the whole report in memory.
            if (seen.size() > 13) seen.erase(0, seen.size() - 13);
            if (ends_with_nocase(seen, "<report_info>")) inside = true, info = "<report_info>";
            continue;
        }
        info += static_cast<char>(ch);
        if (the_view.report_kind == -1 && info.size() > 24) {
            if (ends_with_nocase(info, "basic</style_sheet_type>")) the_view.report_kind = 1;
            else if (ends_with_nocase(info, "full</style_sheet_type>")) the_view.report_kind = 0;
        }
        if (the_view.stylesheet_width == -1 && ends_with_nocase(info, "</width>")) {
            // In "<width>132</width>" end is the '<' of the end tag and gt the '>' of the start
            // tag, which leaves 132. Later widths are ignored once the value is no longer -1.
            size_t end = info.size() - 8, gt = info.rfind('>', end - 1);
            if (gt != std::string::npos) the_view.stylesheet_width = std::atoi(info.substr(gt + 1, end - gt - 1).c_str());
        }
        if (ends_with_nocase(info, "</report_info>")) break;
    }
    c.info = inside ? info : std::string();
}

void read_report_head(page_context& c, strbuf& head, strbuf& info) {
    // Both texts are loaded before either buffer changes, so an exception leaves head and info as
    // they were.
    load_head_text(c);
    load_report_info_text(c);
    if (!c.head.empty()) head.clear(), head.append(c.head);
    if (!c.info.empty()) info.clear(), info.append(c.info);
}
