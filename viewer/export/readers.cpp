/*
 * Reads a report's XML file with a SAX parser in three ways: one handler collects the tree of
 * sections and columns, the second writes the chosen columns as lines of one data file, and the
 * third splits the rows by section and then joins them into combined lines. Each keeps the open
 * elements on a stack and looks sections up by the path that stack gives. The two data readers
 * gather cells as rows in an export_section_table, write them out when a section ends and empty
 * its rows again, while one row counter runs on through the report.
 */
#include "viewer/export/readers.h"

#include "viewer/program/page_rewrite.h"
#include "viewer/program/sax.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"

#include <cstdio>
#include <vector>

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

// Pages cut across the report's sections. Leaving these names off the stack gives an element the
// same path whether or not a page element stands around it.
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
    // Starts at the second entry from the top: the stack report, a, b gives a, report.
    for (int i = stack.size() - 2; i >= 0; --i) r.push(*stack.get(i));
    return r;
}

// What the three readers share: reading stops at the end of the report element, and the
// elements inside report_info are not part of the report's body.
class report_body_handler : public viewer_handler {
protected:
    report_body_handler() : viewer_handler(flagged) {}

    // The lowered name of a starting or ending element; false where nothing more is to be done
    // with it: reading has stopped, it is report_info (whose start leaves the body and whose end
    // comes back to it), or it ends outside the body.
    bool body_element(const XMLCh* n, std::string& name, bool ends) {
        if (!active_) return false;
        name = name_of(n);
        if (name == "report_info") {
            inside_ = ends;
            return false;
        }
        // A start outside the body still returns true, since the report element itself has to get
        // through; the handlers test inside_ after that.
        return !ends || inside_;
    }
    bool body_start(const XMLCh* n, std::string& name) { return body_element(n, name, false); }
    bool body_end(const XMLCh* n, std::string& name) { return body_element(n, name, true); }
    // At the start of the report element the body begins, with it as the outermost open element.
    bool body_begins(const std::string& name, strbuf& stack) {
        if (name != "report") return false;
        inside_ = true;
        stack.push(name);
        return true;
    }
    void stop() {
        active_ = false;
        collect = 0;
    }

    bool active_ = true, inside_ = false;
};

// The values of row k of a section, one a column.
std::vector<std::string> row_values(const export_section& sec, int k) {
    std::vector<std::string> values;
    const strbuf* cells = sec.rows.get(k);
    for (int i = 0; i < sec.columns.size(); ++i) {
        // Column i is taken from slot i + 1 of the row. A cell that is not there gives an empty
        // string, which keeps the later values in their columns.
        const std::string* v = cells->get(i + 1);
        values.push_back(v ? *v : std::string());
    }
    return values;
}

// Each row numbered from `from` up to `to`, given with the index of the first section holding it
// and its values; then every section's rows are emptied.
template <class F>
void drain_rows(export_section_table& grouped, int from, int to, F each) {
    // The row `to` itself is left out, so callers raise their row counter first: with rows 1 to 3
    // filled they pass 4. A number that no section holds is passed over.
    for (int r = from; r < to; ++r)
        for (int s = 0; s < grouped.size(); ++s) {
            export_section* sec = grouped.get(s);
            int k = sec->find_row(r);
            if (k < 0) continue;
            each(s, *sec, row_values(*sec, k));
            break;
        }
    for (int s = 0; s < grouped.size(); ++s) grouped.get(s)->rows.clear();
}

// Items as written in the data files: each between '<' and '>'.
std::string items(const std::vector<std::string>& values) {
    std::string t;
    for (const std::string& v : values) t += "<" + v + ">";
    return t;
}

// An element is a section if another element starts inside it and a column if it ends first, so
// each one waits in pending_ until the next event decides. Take report, a, b, end of b, end of a:
// the start of b makes a a section and pushes it, the end of b records the column path b, a,
// report, and the end of a pops the stack.
class column_tree_handler : public report_body_handler {
public:
    column_tree_handler(export_section_table& s, strbuf_list& c) : sections_(s), columns_(c) {}

    void startElement(const XMLCh* const n, AttributeList&) override {
        std::string name;
        if (!body_start(n, name)) return;
        if (body_begins(name, stack_)) {
            sections_.add_unique("report", strbuf());
            return;
        }
        if (!inside_ || page_marker(name)) return;
        if (!pending_.empty()) {
            // The pending element holds elements: a section.
            if (stack_.size() > 0) {
                // The pending element is not on the stack yet, so the top is its parent and the
                // whole stack its path.
                int parent = sections_.find(*stack_.get(stack_.size() - 1), parent_path(stack_));
                if (parent >= 0) sections_.get(parent)->children.push_unique(pending_);
            }
            sections_.add_unique(pending_, reversed(stack_));
            stack_.push(pending_);
        }
        pending_ = name;
    }

    void endElement(const XMLCh* const n) override {
        std::string name;
        if (!body_end(n, name) || page_marker(name)) return;
        if (name == "report") {
            stop();
            return;
        }
        if (name == pending_) {
            // Column paths run innermost first: the column's own name, then its sections outwards.
            // The unique adds keep a column that occurs in many rows to one entry.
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
    std::string pending_;
    strbuf stack_;
};

// Stores cells in the rows of the chosen sections while text arrives; the end of a chosen section
// writes the finished rows to the data file. Rows of different sections share that file in row
// order.
class column_data_handler : public report_body_handler {
public:
    column_data_handler(int field_names, const std::string& out, export_section_table& g)
        : grouped_(g), path_(out), field_names_(field_names) {}
    ~column_data_handler() override {
        // Matters when the parse breaks off before the report's end; the normal end closes the
        // file and sets the pointer to null.
        if (file_) std::fclose(file_);
    }
    int row = 1;

    void startElement(const XMLCh* const n, AttributeList&) override {
        std::string name;
        if (!body_start(n, name)) return;
        if (!body_begins(name, stack_) && inside_ && !page_marker(name)) stack_.push(name);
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
        std::string name;
        if (!body_end(n, name) || page_marker(name)) return;
        if (name == "report") {
            stop();
            // Raised so that flush takes in the last row. flush runs here even with nothing
            // stored, so the data file is also created for a report without chosen data.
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
        std::string lines;
        drain_rows(grouped_, next_, row, [&](int s, const export_section& sec, const std::vector<std::string>& values) {
            if (!file_) return;
            // The names line is written when a row's section differs from the previous row's:
            // sections 0, 0, 1, 0 get it before the first, third and fourth rows.
            if (field_names_ && last_ != s) {
                lines += "<EXCELCOLUMNNAME>" + items(sec.columns.items()) + "\n";
                last_ = s;
            }
            lines += "<EXCELDATA>" + items(values) + "\n";
        });
        if (file_) std::fwrite(lines.data(), 1, lines.size(), file_);
        next_ = row;
    }

    export_section_table& grouped_;
    std::string path_;
    int field_names_;
    bool opened_ = false;
    strbuf stack_;
    std::FILE* file_ = nullptr;
    int next_ = 1, last_ = -1;
};

// Writes the rows of each section into that section's own file and, when an element from
// section_paths_ ends, joins those files into combined lines of the data file. The sequence at
// such an end is write_rows, then merge, which reads the section files back and starts them
// afresh. After a soft page the joined lines may take values over from earlier ones; a page end
// stops that.
class merged_data_handler : public report_body_handler {
public:
    // Apart from the output path and the flag, the arguments are held by reference and have to
    // outlive the handler. File s belongs to section s of the table.
    merged_data_handler(int field_names, const std::string& out, const std::vector<std::string>& files,
                        const strbuf_list& paths, export_section_table& g, std::vector<std::string>& header_names)
        : grouped_(g), path_(out), field_names_(field_names), file_names_(files),
          section_paths_(paths), header_names_(header_names) {
        section_files_.assign(file_names_.size(), nullptr);
    }
    ~merged_data_handler() override { close_all(); }

    void startElement(const XMLCh* const n, AttributeList&) override {
        std::string name;
        if (!body_start(n, name)) return;
        if (body_begins(name, stack_) || !inside_) return;
        if (name == "page_header") {
            in_header_ = true;
            header_path_ = stack_;
            header_path_.push(name);
        } else if (in_header_) {
            header_path_.push(name);
        } else if (!page_marker(name)) {
            stack_.push(name);
            buffer_.clear();
        }
    }

    void characters(const XMLCh* const t, const XMLSize_t length) override {
        if (!active_ || !inside_) return;
        buffer_ = text_of(t, length);
        if (in_header_) {
            if (buffer_.empty() || header_names_.empty() || header_path_.size() < 2) return;
            const std::string& last = *header_path_.get(header_path_.size() - 1);
            if (last.empty()) return;
            // An entry that is still a bare name takes the first value. A filled entry also
            // carries its value and no longer equals the name, so later pages leave it as it is.
            // With a name listed twice, its second occurrence fills the second entry.
            for (std::string& e : header_names_)
                if (e == last) {
                    e = "<" + last + "><" + buffer_ + ">";
                    break;
                }
            return;
        }
        store(buffer_);
    }

    void endElement(const XMLCh* const n) override {
        std::string name;
        if (!body_end(n, name)) return;
        if (name == "page") {
            // After a page end nothing is carried over; a soft page end, below, turns carrying on
            // and keeps the remembered values.
            repeat_ = false;
            remembered_.clear();
            return;
        }
        if (name == "soft_page") {
            repeat_ = true;
            return;
        }
        if (name == "page_header") {
            in_header_ = false;
            return;
        }
        if (in_header_) {
            if (header_path_.size() > 0 && *header_path_.get(header_path_.size() - 1) == name) header_path_.pop();
            return;
        }
        if (stack_.size() == 0 || name != *stack_.get(stack_.size() - 1)) return;
        if (name == "report") {
            stop();
            int e = section_path_index();
            if (e >= 0) {
                ++row_;
                write_rows();
                merge(e);
            }
            close_all();
            return;
        }
        // An element that ended without text gets one blank, which keeps its cell filled. A
        // section that ends after its columns does not come here, as the buffer still holds the
        // last column's text or blank.
        if (buffer_.empty()) {
            buffer_ = " ";
            store(buffer_);
        }
        int e = section_path_index();
        if (e >= 0) {
            // row_ is raised first so that write_rows includes the last row, and merge follows
            // because it reads what write_rows put into the section files.
            ++row_;
            write_rows();
            merge(e);
        } else if (grouped_.find(name, parent_path(stack_)) >= 0) {
            // A section that is not a merge point only adds its rows to its file, where they wait
            // for a later merge.
            ++row_;
            write_rows();
        }
        stack_.pop();
    }

private:
    void store(const std::string& text) {
        if (text.empty()) return;
        strbuf c = reversed(stack_);
        int s = grouped_.find_by_row(c);
        if (s < 0) return;
        row_ = grouped_.next_row(row_, c);
        grouped_.get(s)->set_cell(row_, *c.get(0), text);
    }
    int section_path_index() const {
        for (int i = 0; i < section_paths_.size(); ++i)
            if (section_paths_.get(i)->equal(stack_) == 0) return i;
        return -1;
    }
    void open_files() {
        opened_ = true;
        std::remove(path_.c_str());
        out_ = create_own_file(path_);
        if (!out_) {
            if (collect) append_limited(error_text, "Can't create file " + path_ + ".");
            error_flag = 1;
            active_ = false;
        }
        for (size_t i = 0; i < file_names_.size(); ++i) {
            std::remove(file_names_[i].c_str());
            section_files_[i] = create_own_file(file_names_[i]);
        }
        next_ = 1;
    }
    void write_rows() {
        if (!opened_) open_files();
        drain_rows(grouped_, next_, row_, [&](int s, const export_section&, const std::vector<std::string>& values) {
            if (static_cast<size_t>(s) < section_files_.size() && section_files_[static_cast<size_t>(s)]) {
                std::string line = items(values) + "\n";
                std::fwrite(line.data(), 1, line.size(), section_files_[static_cast<size_t>(s)]);
            }
        });
        next_ = row_;
    }
    // Every line of a member's file: its values.
    static std::vector<std::vector<std::string>> lines_of(const std::string& path, bool& opened) {
        std::vector<std::vector<std::string>> out;
        byte_reader in;
        opened = in.open(path) == 0;
        if (!opened) return out;
        std::string line;
        for (int c; (c = in.next()) != byte_reader::end;) {
            if (c == '\n' && !line.empty() && line.back() == '>') {
                out.push_back(full_line_items(line));
                line.clear();
                continue;
            }
            line += static_cast<char>(c);
        }
        if (!line.empty()) out.push_back(full_line_items(line));
        return out;
    }
    void remember(size_t at, const std::string& v) {
        // An empty value does not replace the one remembered, so the last filled value of a column
        // survives.
        if (v.empty()) return;
        if (remembered_.size() <= at) remembered_.resize(at + 1);
        remembered_[at] = v;
    }
    // Builds each combination of member lines, one member per level, with v as the values gathered
    // so far. Two lines in the first member and three in the second give six output lines. The
    // vector is taken by value, so each branch extends its own copy.
    void combine(size_t depth, std::vector<std::string> v, std::string& text) {
        const member& m = members_[depth];
        bool last = depth + 1 == members_.size();
        if (!last) {
            bool any = false;
            for (const auto& l : m.lines)
                if (!l.empty()) {
                    any = true;
                    std::vector<std::string> w = v;
                    w.insert(w.end(), l.begin(), l.end());
                    combine(depth + 1, w, text);
                }
            if (!any) {
                // A member with no lines is filled up to its column count, so the columns of later
                // members stay in place. With repeat_ on, a remembered value takes the position,
                // otherwise a blank does.
                for (int c = 0; c < m.columns; ++c) {
                    size_t at = v.size();
                    if (repeat_ && at < remembered_.size() && !remembered_[at].empty()) {
                        v.push_back(remembered_[at]);
                        used_ = true;
                    } else {
                        v.push_back(" ");
                    }
                }
                combine(depth + 1, v, text);
            }
            return;
        }
        std::string prefix = "<EXCELDATA>" + items(v);
        for (size_t i = 0; i < v.size(); ++i) remember(i, v[i]);
        bool any = false;
        for (const auto& l : m.lines)
            if (!l.empty()) {
                any = true;
                text += prefix + items(l) + "\n";
                for (size_t i = 0; i < l.size(); ++i) remember(v.size() + i, l[i]);
            }
        if (!any) {
            // Without a line in the last member the values before it still make a line; with
            // repeat_ on it is completed from the remembered values.
            text += prefix;
            if (repeat_)
                for (size_t i = v.size(); i < remembered_.size(); ++i) {
                    text += "<" + remembered_[i] + ">";
                    used_ = true;
                }
            text += "\n";
        }
    }
    void merge(int e) {
        const strbuf& path = *section_paths_.get(e);
        std::vector<int> member_index;
        for (int s = 0; s < grouped_.size(); ++s) {
            int c = section_top_down(*grouped_.get(s)).compare_prefix(path);
            if (c == 0 || c == 1) member_index.push_back(s);
        }
        if (member_index.empty()) return;
        for (int s : member_index)
            if (static_cast<size_t>(s) < section_files_.size() && section_files_[static_cast<size_t>(s)]) {
                // Closing flushes the file, so lines_of below can read the rows just written.
                std::fclose(section_files_[static_cast<size_t>(s)]);
                section_files_[static_cast<size_t>(s)] = nullptr;
            }
        std::string text;
        // A change to another merge section starts with nothing carried over and, if names are
        // wanted, with a new line of them. It lists the members' columns in the order in which
        // combine joins their values.
        if (e != last_merged_) {
            repeat_ = false;
            remembered_.clear();
            if (field_names_) {
                text += "<EXCELCOLUMNNAME>";
                for (int s : member_index)
                    text += items(grouped_.get(s)->columns.items());
                text += "\n";
            }
        }
        last_merged_ = e;
        members_.clear();
        for (int s : member_index) {
            if (static_cast<size_t>(s) >= file_names_.size()) continue;
            bool opened = false;
            member m;
            m.lines = lines_of(file_names_[static_cast<size_t>(s)], opened);
            m.columns = grouped_.get(s)->columns.size();
            if (opened) members_.push_back(m);
        }
        used_ = false;
        if (!members_.empty()) combine(0, {}, text);
        // Carrying over ends with the first merge that took nothing from the remembered values.
        if (!used_) repeat_ = false;
        if (out_) std::fwrite(text.data(), 1, text.size(), out_);
        for (int s : member_index)
            if (static_cast<size_t>(s) < file_names_.size()) {
                // The file starts empty again, so the next merge joins only rows written after
                // this one.
                std::remove(file_names_[static_cast<size_t>(s)].c_str());
                section_files_[static_cast<size_t>(s)] = create_own_file(file_names_[static_cast<size_t>(s)]);
            }
    }
    // Runs at the report's end and again from the destructor; the null pointers make the second
    // run close nothing. Removal depends on opened_, so if no file was ever opened, existing files
    // of these names are left alone.
    void close_all() {
        for (size_t i = 0; i < section_files_.size(); ++i) {
            if (section_files_[i]) std::fclose(section_files_[i]);
            section_files_[i] = nullptr;
            if (opened_) std::remove(file_names_[i].c_str());
        }
        if (out_) std::fclose(out_);
        out_ = nullptr;
    }

    struct member {
        std::vector<std::vector<std::string>> lines;
        int columns = 0;
    };
    export_section_table& grouped_;
    std::string path_;
    int field_names_;
    const std::vector<std::string>& file_names_;
    const strbuf_list& section_paths_;
    std::vector<std::string>& header_names_;
    bool in_header_ = false, opened_ = false, repeat_ = false, used_ = false;
    strbuf stack_, header_path_;
    std::string buffer_;
    std::FILE* out_ = nullptr;
    std::vector<std::FILE*> section_files_;
    std::vector<std::string> remembered_;
    std::vector<member> members_;
    int row_ = 1, next_ = 1, last_merged_ = -1;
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
    // A parse that breaks off with an exception does not reach the assignment below and leaves
    // this at 0. Otherwise the result is the handler's row counter, which starts at 1 and is
    // raised once more at the report's end, so it is larger than the number of data lines.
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

// The handler lives inside the lambda, so its destructor has run before this returns: the section
// files are gone and the data file is what remains. page_header_names is filled in place.
void getDataForWindow(int field_names, const std::string& xml, const std::string& data_file,
                      const std::vector<std::string>& section_files, const strbuf_list& section_paths,
                      export_section_table& grouped, std::vector<std::string>& page_header_names, std::string& error) {
    error.clear();
    guarded_parse(error, "Find error. Method(getDataForWindow: get all data from select columns", [&] {
        merged_data_handler h(field_names, data_file, section_files, section_paths, grouped, page_header_names);
        parse_request req;
        req.path = xml;
        parse_and_raise(req, h);
    });
}

std::vector<std::string> full_line_items(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = line.find('<', i)) != std::string::npos) {
        size_t end = closing_bracket(line, i, '>');
        if (end == std::string::npos) break;
        out.push_back(line.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    return out;
}

strbuf section_top_down(const export_section& s) {
    strbuf p;
    // Section paths are stored innermost first: name b with path a, report gives report, a, b, the
    // order of the handler's stack.
    p.push_all_reversed(s.path);
    p.push(s.name);
    return p;
}
