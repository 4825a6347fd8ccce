// Page index and page text of the open plain report.
#include "spooler/report_pages.h"

#include <cstdint>

#include "foundation/catalogue.h"
#include "spooler/messages.h"
#include "spooler/report_text.h"

namespace {

enum : int { VIEW_PAGE_LENGTH = 9999 };

std::vector<int32_t> starts;  // file position of each page's first line
int current = 0;              // the page the reader is on (1 upward), 0 before the first
bool at_end = false;          // the end of the text was reached while indexing

// Reads one line at the position; its first byte tells whether it starts a page.
int line_at(char* line, int32_t& where) {
    where = report_text_position();
    return read_report_line(line, REPORT_LINE_MAX);
}

// Reads forward from the start of the last known page to the start of the next one, appending
// it to the index: false at the end of the text.
bool index_next_page() {
    if (report_text_seek(starts.back()) != 0) return false;
    char line[REPORT_LINE_MAX];
    int32_t where;
    int lines = 0;
    for (int n; (n = line_at(line, where)) > 0;) {
        if (lines > 0 && (line[0] == '\f' || lines >= VIEW_PAGE_LENGTH)) {
            starts.push_back(where);
            return true;
        }
        lines++;
    }
    at_end = true;
    return false;
}

char fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

int pages_start() {
    starts.clear();
    current = 0;
    at_end = false;
    if (report_text_start() != 0) return -1;
    starts.push_back(report_text_position());
    current = 1;
    return 0;
}

int pages_goto(int page) {
    if (starts.empty()) return 0;
    if (page < 1) page = 1;
    while (int(starts.size()) < page && !at_end)
        if (!index_next_page()) break;
    int reached = int(starts.size()) < page ? int(starts.size()) : page;
    current = reached;
    report_text_seek(starts[size_t(reached - 1)]);
    return reached == page ? 1 : 0;
}

int pages_current() { return current; }
int pages_known() { return int(starts.size()); }
bool pages_all_known() { return at_end; }

std::vector<std::string> pages_text() {
    std::vector<std::string> out;
    if (current < 1 || report_text_seek(starts[size_t(current - 1)]) != 0) return out;
    char line[REPORT_LINE_MAX];
    int32_t where;
    for (int n; (n = line_at(line, where)) > 0;) {
        if (!out.empty() && (line[0] == '\f' || int(out.size()) >= VIEW_PAGE_LENGTH)) {
            if (int(starts.size()) == current) starts.push_back(where);
            return out;
        }
        out.push_back(clean_line_text(line, n));
    }
    if (int(starts.size()) == current) at_end = true;
    out.push_back(msg_text(SM_END_OF_REPORT));
    return out;
}

bool line_matches(const std::string& line, const std::string& text) {
    if (text.empty() || text.size() > line.size()) return text.empty();
    for (size_t i = 0; i + text.size() <= line.size(); i++) {
        size_t k = 0;
        while (k < text.size() && fold(line[i + k]) == fold(text[k])) k++;
        if (k == text.size()) return true;
    }
    return false;
}
