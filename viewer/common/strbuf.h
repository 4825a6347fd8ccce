// The two-mode string buffer of the viewer family: a growable text (text mode) or a growable
// list of texts (list mode), the list of such lists, and the export sections that the
// spreadsheet export fills. Operations called in the wrong mode do nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

class strbuf {
public:
    enum kind { text_mode = 1, list_mode = 2 };
    // "string1" makes a text-mode buffer, any other tag a list-mode one.
    explicit strbuf(const std::string& tag = "string2") : mode_(tag == "string1" ? text_mode : list_mode) {}
    int mode() const { return mode_; }
    int capacity() const { return capacity_; }
    void clear();
    int size() const;  // text length, or the item count

    // Text mode.
    const std::string* text() const { return mode_ == text_mode && has_text_ ? &text_ : nullptr; }
    void append(const std::string& t);
    void append_char(char c);

    // List mode.
    const std::string* get(int i) const;
    void push(const std::string& t);
    void push_unique(const std::string& t);
    void push_all(const strbuf& other);
    void push_all_reversed(const strbuf& other);
    void set(int i, const std::string& t);
    void remove(int i);
    void pop();
    int find(const std::string& t) const;
    int find_nocase(const std::string& t) const;
    int find_contained(const std::string& text) const;  // first item occurring inside text
    int equal(const strbuf& other) const;                // 0 equal, -1 not
    // -1 an item differs within the shorter length, -2 other longer, 1 this longer, 0 equal.
    int compare_prefix(const strbuf& other) const;
    const std::vector<std::string>& items() const { return items_; }

private:
    void grow_to(size_t n);
    int mode_;
    int capacity_ = 0;
    bool has_text_ = false;
    std::string text_;
    std::vector<std::string> items_;
};

class strbuf_list {
public:
    void add(const strbuf& b);  // copies; an empty buffer is not added
    void add_unique(const strbuf& b);
    const strbuf* get(int i) const;
    strbuf* get(int i);
    int find(const strbuf& b) const;
    void remove(int i);
    void clear() { items_.clear(); }
    int size() const { return static_cast<int>(items_.size()); }

private:
    std::vector<strbuf> items_;
};

struct export_section {
    std::string name;
    strbuf path, children, columns;
    strbuf_list rows;  // item 0 the row number, item k+1 the value of column k
    int matches(const std::string& n, const strbuf& p) const;
    // The list is column, section name, path names...: 0 when it belongs to this section.
    int matches_row(const strbuf& l) const;
    int find_row(int row) const;
    int set_cell(int row, const std::string& column, const std::string& text);
};

class export_section_table {
public:
    void add(const std::string& name, const strbuf& path);
    void add_unique(const std::string& name, const strbuf& path);
    export_section* get(int i);
    int find(const std::string& name, const strbuf& path) const;
    int find_by_row(const strbuf& l) const;
    // The row number for a value of the section of l: n + 1 when that section has no row n
    // while another section has, else n.
    int next_row(int n, const strbuf& l) const;
    void remove(int i);
    void clear() { items_.clear(); }
    int size() const { return static_cast<int>(items_.size()); }

private:
    std::vector<export_section> items_;
};
