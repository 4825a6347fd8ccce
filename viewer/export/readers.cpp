#include "viewer/export/readers.h"

#include "viewer/program/page_rewrite.h"
#include "viewer/program/sax.h"

#include <cstdio>

using xercesc::AttributeList;

namespace {

// A parser name as 8-bit text, at most 511 characters, ASCII letters lowered.
std::string name_of(const XMLCh* n) {
    std::string out;
    for (; n && *n && out.size() < 511; ++n) {
        char16_t c = *n;
        char b = c < 256 ? static_cast<char>(c) : '?';
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        out += b;
    }
    return out;
}

std::string text_of(const XMLCh* t, XMLSize_t length) {
    std::string out;
    out.reserve(length);
    for (XMLSize_t i = 0; i < length; ++i) out += t[i] < 256 ? static_cast<char>(t[i]) : '?';
    return out;
}

bool page_marker(const std::string& n) { return n == "page" || n == "soft_page"; }

// The open elements, outermost first; reversed() gives the innermost first.
strbuf reversed(const strbuf& stack) {
    strbuf r;
    r.push_all_reversed(stack);
    return r;
}
// The stack without its top, innermost first: the path of the top element's parent sections.
strbuf parent_path(const strbuf& stack) {
    strbuf r;
    for (int i = stack.size() - 2; i >= 0; --i) r.push(*stack.get(i));
    return r;
}

class column_tree_handler : public viewer_handler {
public:
    column_tree_handler(export_section_table& s, strbuf_list& c) : viewer_handler(flagged), sections_(s), columns_(c) {}

    void startElement(const XMLCh* const n, AttributeList&) override {
        if (!active_) return;
        std::string name = name_of(n);
        if (name == "report") {
            inside_ = true;
            sections_.add_unique("report", strbuf());
            stack_.push("report");
            return;
        }
        if (name == "report_info") {
            inside_ = false;
            return;
        }
        if (!inside_ || page_marker(name)) return;
        if (!pending_.empty()) {
            // The pending element holds elements: a section.
            if (stack_.size() > 0) {
                int parent = sections_.find(*stack_.get(stack_.size() - 1), parent_path(stack_));
                if (parent >= 0) sections_.get(parent)->children.push_unique(pending_);
            }
            sections_.add_unique(pending_, reversed(stack_));
            stack_.push(pending_);
        }
        pending_ = name;
    }

    void endElement(const XMLCh* const n) override {
        if (!active_) return;
        std::string name = name_of(n);
        if (name == "report_info") {
            inside_ = true;
            return;
        }
        if (!inside_ || page_marker(name)) return;
        if (name == "report") {
            active_ = false;
            collect = 0;
            return;
        }
        if (name == pending_) {
            strbuf path;
            path.push(name);
            path.push_all_reversed(stack_);
            columns_.add_unique(path);
            pending_.clear();
            if (stack_.size() > 0) {
                int s = sections_.find(*stack_.get(stack_.size() - 1), parent_path(stack_));
                if (s >= 0) sections_.get(s)->columns.push_unique(name);
            }
        } else if (stack_.size() > 0 && name == *stack_.get(stack_.size() - 1)) {
            stack_.pop();
        }
    }

private:
    export_section_table& sections_;
    strbuf_list& columns_;
    bool active_ = true, inside_ = false;
    std::string pending_;
    strbuf stack_;
};

class column_data_handler : public viewer_handler {
public:
    column_data_handler(int field_names, const std::string& out, export_section_table& g)
        : viewer_handler(flagged), grouped_(g), path_(out), field_names_(field_names) {}
    ~column_data_handler() override {
        if (file_) std::fclose(file_);
    }
    int row = 1;

    void startElement(const XMLCh* const n, AttributeList&) override {
        if (!active_) return;
        std::string name = name_of(n);
        if (name == "report") {
            inside_ = true;
            stack_.push(name);
        } else if (name == "report_info") {
            inside_ = false;
        } else if (inside_ && !page_marker(name)) {
            stack_.push(name);
        }
    }

    void characters(const XMLCh* const t, const XMLSize_t length) override {
        if (!active_ || !inside_ || length == 0) return;
        std::string text = text_of(t, length);
        strbuf c = reversed(stack_);
        int s = grouped_.find_by_row(c);
        if (s < 0) return;
        row = grouped_.next_row(row, c);
        grouped_.get(s)->set_cell(row, *c.get(0), text);
    }

    void endElement(const XMLCh* const n) override {
        if (!active_) return;
        std::string name = name_of(n);
        if (name == "report_info") {
            inside_ = true;
            return;
        }
        if (!inside_ || page_marker(name)) return;
        if (name == "report") {
            active_ = false;
            collect = 0;
            ++row;
            flush();
            if (file_) std::fclose(file_);
            file_ = nullptr;
            return;
        }
        if (stack_.size() == 0 || name != *stack_.get(stack_.size() - 1)) return;
        if (grouped_.find(name, parent_path(stack_)) >= 0) {
            ++row;
            flush();
        }
        stack_.pop();
    }

private:
    void flush() {
        if (!opened_) {
            opened_ = true;
            std::remove(path_.c_str());
            file_ = create_own_file(path_);
            next_ = 1;
            last_ = -1;
        }
        if (file_) {
            std::string lines;
            for (int r = next_; r < row; ++r)
                for (int s = 0; s < grouped_.size(); ++s) {
                    export_section* sec = grouped_.get(s);
                    int k = sec->find_row(r);
                    if (k < 0) continue;
                    if (field_names_ && last_ != s) {
                        lines += "<EXCELCOLUMNNAME>";
                        for (const std::string& c : sec->columns.items()) lines += "<" + c + ">";
                        lines += "\n";
                        last_ = s;
                    }
                    lines += "<EXCELDATA>";
                    const strbuf* cells = sec->rows.get(k);
                    for (int i = 0; i < sec->columns.size(); ++i) {
                        const std::string* v = cells->get(i + 1);
                        lines += "<" + (v ? *v : std::string()) + ">";
                    }
                    lines += "\n";
                    break;
                }
            std::fwrite(lines.data(), 1, lines.size(), file_);
        }
        for (int s = 0; s < grouped_.size(); ++s) grouped_.get(s)->rows.clear();
        next_ = row;
    }

    export_section_table& grouped_;
    std::string path_;
    int field_names_;
    bool active_ = true, inside_ = false, opened_ = false;
    strbuf stack_;
    std::FILE* file_ = nullptr;
    int next_ = 1, last_ = -1;
};

}  // namespace

void getXmlTree(const std::string& xml, export_section_table& sections, strbuf_list& columns, std::string& error) {
    error.clear();
    guarded_parse(error, "Find errors. Method(getXmlTree:Get all section and column names.)", [&] {
        column_tree_handler h(sections, columns);
        parse_request req;
        req.path = xml;
        parse_and_raise(req, h);
    });
}

int getDataForWindow(int field_names, const std::string& xml, const std::string& data_file,
                     export_section_table& grouped, std::string& error) {
    error.clear();
    int rows = 0;
    guarded_parse(error, "Find error. Method(getDataForWindow: get all data from select columns", [&] {
        column_data_handler h(field_names, data_file, grouped);
        parse_request req;
        req.path = xml;
        parse_and_raise(req, h);
        rows = h.row;
    });
    return rows;
}
