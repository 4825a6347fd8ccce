// The viewer's text search: hits marked in a page file, carried through the transformation,
// then highlighted (one of them) and counted in the HTML; and the search objects that find the
// first, next and previous hit over the report's pages.
#pragma once

#include "viewer/common/strbuf.h"

#include <string>

extern const char* const hit_start_marker;  // "(RST-STA)"
extern const char* const hit_end_marker;    // "(ATS-RST)"

// The search xml: the page's elements without attributes, every occurrence of the text in the
// report's text (after report_info) between the two markers. The number marked.
int createXmlSearch(const std::string& page_xml, const std::string& search_xml, const std::string& text,
                    int case_flag, int& hits, std::string& error);
// The search html with hit `hit` (from 1) highlighted as "Find1"; hit receives the page's count.
void createHtmlSearch(const std::string& html, const std::string& search_html, int& hit, std::string& error);
void findNumStringInHtml(const std::string& html, int& hits, std::string& error);
// Replaces every occurrence (left to right, not overlapping); the number replaced.
int replace_all(const std::string& text, std::string& out, const std::string& pattern, const std::string& replacement);
// Puts the unmarked text's characters back into the marked text outside the markers.
void restore_marked_case(const std::string& unmarked, std::string& marked);

class page_search {
public:
    virtual ~page_search() = default;
    virtual int find_first(std::string& error) = 0;
    virtual int find_next(std::string& error) = 0;
    virtual int find_previous(std::string& error) = 0;
    virtual void take_page_file(const std::string&) {}
    virtual int fetch_page(const std::string&, int, int, std::string&) { return 0; }

    void set_paths();
    void reset();
    void set_text(const std::string& text);
    const std::string& text() const { return text_; }

    std::string text_;
    int current_page = 0, current_hit = 0, built_page = 0;
    strbuf hit_table{"string2"};
    int busy = 0;
    std::string search_xml, search_html, received_page;

protected:
    int entry(int page) const;  // the hit table's value for a page (from 1)
    void set_entry(int page, int value);
    void refill_table();
    void show_hit(int page_index);
};

// The search when the viewer cuts its own pages.
class local_search : public page_search {
public:
    int find_first(std::string& error) override;
    int find_next(std::string& error) override;
    int find_previous(std::string& error) override;

private:
    int search_page(int page, int& hits, std::string& error);
    int highlight(int page, int hit, std::string& error);
    int try_page(int page, int want, std::string& error);
};

// The search in engine mode: the engine finds the pages, the viewer only highlights.
class client_search : public page_search {
public:
    enum { ask_first = 16, ask_next = 17, ask_previous = 18 };
    int find_first(std::string& error) override;
    int find_next(std::string& error) override;
    int find_previous(std::string& error) override;
    void take_page_file(const std::string& file) override;
    int fetch_page(const std::string& file, int page, int count_mode, std::string& error) override;

private:
    int highlight(int hit, std::string& error);
};

// The search object for the run's mode.
void create_page_search();
// The page box's number (0 without a window).
int get_current_page();
