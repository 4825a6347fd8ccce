#include "viewer/common/strbuf.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"

#include <cstdlib>

void strbuf::clear() {
    text_.clear();
    has_text_ = false;
    items_.clear();
    capacity_ = 0;
}

int strbuf::size() const { return static_cast<int>(mode_ == text_mode ? text_.size() : items_.size()); }

void strbuf::append(const std::string& t) {
    if (mode_ != text_mode || t.empty()) return;
    size_t needed = text_.size() + t.size() + 1;
    if (needed >= static_cast<size_t>(capacity_)) capacity_ = static_cast<int>(needed + 1024);
    text_ += t;
    has_text_ = true;
}

void strbuf::append_char(char c) {
    if (c) append(std::string(1, c));
}

const std::string* strbuf::get(int i) const {
    if (mode_ != list_mode || i < 0 || i >= size()) return nullptr;
    return &items_[i];
}

void strbuf::grow_to(size_t n) {
    if (n > static_cast<size_t>(capacity_)) capacity_ += 50;
}

void strbuf::push(const std::string& t) {
    if (mode_ != list_mode) return;
    grow_to(items_.size() + 1);
    items_.push_back(t);
}

void strbuf::push_unique(const std::string& t) {
    if (find(t) < 0) push(t);
}

void strbuf::push_all(const strbuf& other) {
    for (const std::string& s : other.items_) push(s);
}

void strbuf::push_all_reversed(const strbuf& other) {
    for (auto it = other.items_.rbegin(); it != other.items_.rend(); ++it) push(*it);
}

void strbuf::set(int i, const std::string& t) {
    if (mode_ != list_mode || i < 0) return;
    if (i >= capacity_) capacity_ = i + 50;
    if (static_cast<size_t>(i) >= items_.size()) items_.resize(i + 1);
    items_[i] = t;
}

void strbuf::remove(int i) {
    if (mode_ == list_mode && i >= 0 && i < size()) items_.erase(items_.begin() + i);
}

void strbuf::pop() {
    if (mode_ == list_mode && !items_.empty()) items_.pop_back();
}

int strbuf::find(const std::string& t) const {
    if (mode_ != list_mode) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == t) return static_cast<int>(i);
    return -1;
}

int strbuf::find_nocase(const std::string& t) const {
    if (mode_ != list_mode || t.empty()) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (equal_nocase(items_[i], t)) return static_cast<int>(i);
    return -1;
}

int strbuf::find_contained(const std::string& text) const {
    if (mode_ != list_mode) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (find_str(text, items_[i]) >= 0) return static_cast<int>(i);
    return -1;
}

int strbuf::equal(const strbuf& other) const {
    return mode_ == list_mode && other.mode_ == list_mode && items_ == other.items_ ? 0 : -1;
}

int strbuf::compare_prefix(const strbuf& other) const {
    size_t n = std::min(items_.size(), other.items_.size());
    for (size_t i = 0; i < n; ++i)
        if (items_[i] != other.items_[i]) return -1;
    if (other.items_.size() > items_.size()) return -2;
    if (items_.size() > other.items_.size()) return 1;
    return 0;
}

void strbuf_list::add(const strbuf& b) {
    if (b.mode() != strbuf::list_mode || b.size() == 0) return;
    strbuf copy;
    copy.push_all(b);
    items_.push_back(copy);
}

void strbuf_list::add_unique(const strbuf& b) {
    if (find(b) < 0) add(b);
}

const strbuf* strbuf_list::get(int i) const { return i >= 0 && i < size() ? &items_[i] : nullptr; }
strbuf* strbuf_list::get(int i) { return i >= 0 && i < size() ? &items_[i] : nullptr; }

int strbuf_list::find(const strbuf& b) const {
    if (b.size() == 0) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].equal(b) == 0) return static_cast<int>(i);
    return -1;
}

void strbuf_list::remove(int i) {
    if (i >= 0 && i < size()) items_.erase(items_.begin() + i);
}

int export_section::matches(const std::string& n, const strbuf& p) const {
    return n == name && p.equal(path) == 0 ? 0 : -1;
}

int export_section::matches_row(const strbuf& l) const {
    if (l.size() != path.size() + 2) return -1;
    if (*l.get(1) != name || columns.find(*l.get(0)) < 0) return -1;
    for (int i = 0; i < path.size(); ++i)
        if (*l.get(i + 2) != *path.get(i)) return -1;
    return 0;
}

int export_section::find_row(int row) const {
    for (int i = 0; i < rows.size(); ++i)
        if (std::atoi(rows.get(i)->get(0)->c_str()) == row) return i;
    return -1;
}

int export_section::set_cell(int row, const std::string& column, const std::string& text) {
    if (row <= 0 || column.empty() || text.empty()) return -1;
    int k = columns.find(column);
    if (k < 0) return -1;
    int r = find_row(row);
    if (r < 0) {
        strbuf nr;
        nr.push(std::to_string(row));
        nr.set(k + 1, text);
        rows.add(nr);
        return 0;
    }
    strbuf* cells = rows.get(r);
    const std::string* old = cells->get(k + 1);
    cells->set(k + 1, old && !old->empty() ? *old + text : text);
    return 0;
}

void export_section_table::add(const std::string& name, const strbuf& path) {
    if (name.empty()) return;
    export_section s;
    s.name = name;
    s.path.push_all(path);
    items_.push_back(std::move(s));
}

void export_section_table::add_unique(const std::string& name, const strbuf& path) {
    if (find(name, path) < 0) add(name, path);
}

export_section* export_section_table::get(int i) { return i >= 0 && i < size() ? &items_[i] : nullptr; }

int export_section_table::find(const std::string& name, const strbuf& path) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].matches(name, path) == 0) return static_cast<int>(i);
    return -1;
}

int export_section_table::find_by_row(const strbuf& l) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].matches_row(l) == 0) return static_cast<int>(i);
    return -1;
}

int export_section_table::next_row(int n, const strbuf& l) const {
    if (l.size() == 0 || n <= 0) return n;
    int s = find_by_row(l);
    if (s < 0 || items_[s].find_row(n) >= 0) return n;
    for (size_t i = 0; i < items_.size(); ++i)
        if (static_cast<int>(i) != s && items_[i].find_row(n) >= 0) return n + 1;
    return n;
}

void export_section_table::remove(int i) {
    if (i >= 0 && i < size()) items_.erase(items_.begin() + i);
}
