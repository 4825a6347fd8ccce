// Fixtures of the formatters' tests: an install root with the tree's programs,
// extraction files written by the system's own writer, and the real tvxreportfmt as a child.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/extract_file.h"
#include "foundation/value.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/support/golden.h"
#include "tests/support/user_lines.h"

namespace fs = std::filesystem;

// One column of a fixture extraction file: 'A' text of its size, or a number of the size word.
struct fx_column {
    std::string name;
    char type;
    uint16_t size;
    int occurs = 1;
    std::string title = "";
};

inline uint16_t fx_number(int integers, int decimals, bool is_signed = true) {
    return fld_number_size(FLD_BINARY, integers, decimals, is_signed);
}

// Writes an extraction file; each row gives one text per column element (numbers as decimals).
inline void write_extract(const std::string& path, const std::vector<fx_column>& cols,
                          const std::vector<std::vector<std::string>>& rows) {
    extract_layout layout;
    for (const fx_column& c : cols) {
        extract_column e;
        e.name = c.name;
        e.occurs = c.occurs;
        e.size_word = c.size;
        e.element_length = fld_size_bytes(c.size);
        e.type = c.type;
        e.declared_type = c.type;
        e.title = c.title;
        layout.columns.push_back(e);
    }
    ASSERT_EQ(extract_assign_offsets(layout, XF_MAX_RECORD_LENGTH_RPT), XF_OK);
    extract_writer w;
    ASSERT_EQ(w.create(path.c_str(), layout), 0);
    for (const auto& row : rows) {
        std::vector<unsigned char> rec(static_cast<size_t>(layout.record_length), ' ');
        size_t k = 0;
        for (const extract_column& c : layout.columns) {
            for (int e = 0; e < c.occurs; ++e, ++k) {
                unsigned char* at = rec.data() + c.offset + e * c.element_length;
                std::string v = k < row.size() ? row[k] : "";
                if (fld_is_number(c.size_word)) {
                    double d = v.empty() ? 0 : std::stod(v);
                    double_to_fld(&d, c.size_word, at);
                } else {
                    v.resize(static_cast<size_t>(c.element_length), ' ');
                    std::copy(v.begin(), v.end(), at);
                }
            }
        }
        ASSERT_EQ(w.write_record(rec.data()), 0);
    }
    ASSERT_EQ(w.close(), 0);
}

// The body of a plain spool file: what follows the header's form feed.
inline std::string spool_body(const std::string& spool) {
    size_t ff = spool.find('\f');
    return ff == std::string::npos ? std::string() : spool.substr(ff + 1);
}

// The text of a plain spool body: repeat codes expanded, attribute and font codes dropped.
inline std::string spool_text(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (c > 0x80 && i + 1 < body.size()) {
            out.append(c - 0x80, body[++i]);
        } else if (c == 0x01 || c == 0x02 || c == 0x03) {
            if (c == 0x03 && i + 1 < body.size()) out += body[i + 1];
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

class formatter : public ::testing::Test {
protected:
    temp_dir top;
    fs::path root = top.path() / "root", work = top.path() / "work";
    scoped_env talvex{"TALVEX", root.c_str()};
    scoped_env temp{"TEMP", (top.path() / "work").c_str()};
    scoped_env lang{"TVXLANGUAGE", nullptr};
    scoped_env xml{"TVXXMLREPORTS", "no"};

    void SetUp() override {
        fs::create_directories(root / "lib");
        fs::create_directories(work);
        fs::create_symlink(TVX_BIN_DIR, root / "bin");
        std::string users = test_user_lines(9);
        top.write("root/lib/tvxuser", users);
    }
    std::string in_work(const std::string& name) const { return (work / name).string(); }
    void write(const std::string& name, const std::string& text) const { top.write("work/" + name, text); }
    std::string read(const std::string& name) const { return read_file(in_work(name)); }
    child_result run(const std::vector<std::string>& args) { return run_program("tvxreportfmt", args); }
    child_result run_program(const std::string& name, const std::vector<std::string>& args) {
        return run_child(std::string(TVX_BIN_DIR) + "/" + name, name, work.string(), args);
    }
    // The program on the recording back end playing the keys; *log gets the calls it recorded.
    child_result run_keys(const std::string& name, const std::vector<std::string>& args, const std::string& keys,
                          std::string* log) {
        keyed_run r = run_on_keys(std::string(TVX_BIN_DIR) + "/" + name, name, work.string(), args, keys);
        *log = r.log;
        return r.result;
    }
    // The text with the test's folders named alike on every run: WORK and ROOT.
    std::string stable(std::string text) const {
        for (auto [path, name] : {std::pair{work.string(), "WORK"}, std::pair{root.string(), "ROOT"}})
            for (size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), name);
        return text;
    }

    // x.xtr of region, cust and amount holding rows, cust titled with the link template
    // cust_title and amount with "amounts.enq".
    void write_link_extract(const std::string& cust_title, const std::vector<std::vector<std::string>>& rows) {
        write_extract(in_work("x.xtr"),
                      {{"region", 'A', 6},
                       {"cust", 'A', 12, 1, cust_title},
                       {"amount", 'N', fx_number(5, 2), 1, "amounts.enq"}},
                      rows);
    }

    // The program in batch mode on the definition `name` over x.xtr, into out.xml: the XML file
    // must hold `fragment`; it and its stylesheet, the test's folders named alike, are compared
    // with links.xml and links.xsl.
    void expect_xml_links(const std::string& program, const std::string& name, const std::string& fragment) {
        child_result r = run_program(program, {"-b", name, "x.xtr", "out.xml"});
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        std::string xml = read("out.xml");
        EXPECT_NE(xml.find(fragment), std::string::npos) << xml;
        expect_folder_golden("links.xml", stable(xml));
        expect_folder_golden("links.xsl", stable(read("out.xsl")));
    }

    // A definition whose error stands at `line`: `head`, comment lines up to the line before,
    // then `bad`.
    static std::string error_at_line(const std::string& head, int line, const std::string& bad) {
        std::string s = head;
        for (int n = int(std::count(head.begin(), head.end(), '\n')) + 1; n < line; ++n) s += "// pad\n";
        return s + bad;
    }
    struct exit_case {
        std::string definition;
        int code;
    };
    // Each definition compiled by the program (-b -c) over x.xtr ends with the case's code.
    void expect_exit_statuses(const std::string& program, const std::vector<exit_case>& cases) {
        for (const exit_case& c : cases) {
            write("bad.enq", c.definition);
            child_result r = run_program(program, {"-b", "-c", "bad.enq", "x.xtr", "out.spool"});
            size_t size = c.definition.size();
            EXPECT_EQ(r.code, c.code) << c.definition.substr(size > 40 ? size - 40 : 0) << r.out;
        }
    }
};

// The sales fixture: region, customer, amount, three rows per region.
inline const std::vector<fx_column>& sales_columns() {
    static const std::vector<fx_column> c = {{"region", 'A', 6}, {"cust", 'A', 12}, {"amount", 'N', fx_number(5, 2)}};
    return c;
}
inline const std::vector<std::vector<std::string>>& sales_rows() {
    static const std::vector<std::vector<std::string>> r = {
        {"North", "Able", "10.50"}, {"North", "Baker", "20.00"}, {"South", "Carter", "5.25"},
        {"South", "Dale", "100.00"}, {"West", "Evans", "-3.75"}};
    return r;
}

