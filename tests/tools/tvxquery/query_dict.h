// The runner tests' dictionary: customers, orders and order lines in a SQLite database under a
// private install root, and tvxquery run from the install tree against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <cstring>
#include <map>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/dict.h"
#include "files/io.h"
#include "files/rec_desc.h"
#include "foundation/iserrno.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/support/text_from.h"
#include "tests/support/work_root.h"
#include "tests/tools/child.h"

// cust (custno, cname, region; key 1 custno unique, key 2 region), orders (ordno, custno,
// amount; key 1 ordno unique, key 2 custno), item (ordno, seq, partno; key 1 ordno and seq
// unique), note (code: key 1 unique), text file "memo" (memo_text, no key), stock (sku,
// qty[3]; key 1 sku unique); with ledger_too also ledger (ordno, entno, cash: signed binary of
// 2 decimals, dcash: signed base-100 of 2 decimals, grp; key 1 ordno and entno unique) and price
// (amount, code; key 1 amount, not unique).
inline dict_content query_test_dict(bool ledger_too = false) {
    dict_content c;
    c.objects = {{"cust", 1, 24, "/data/cust", 'I'},
                 {"orders", 2, 12, "/data/orders", 'I'},
                 {"item", 3, 16, "/data/item", 'I'},
                 {"note", 4, 4, "/data/note", 'I'},
                 {"memo", 5, 40, "/data/memo", 'S'},
                 {"stock", 6, 14, "/data/stock", 'I'}};
    const int n4 = 0x2000 | 4 << 5 | 0x0400;  // 4-digit signed binary number
    c.fields = {{"custno", 1, n4, -1, 'N', 1, ""},  {"cname", 2, 20, -1, 'A', 1, ""},
                {"region", 3, 2, -1, 'A', 1, ""},   {"ordno", 4, n4, -1, 'N', 1, ""},
                {"amount", 5, 0x2000 | 6 << 5 | 2, -1, 'N', 1, ""},
                {"seq", 6, n4, -1, 'N', 1, ""},    {"partno", 7, 8, -1, 'A', 1, ""},
                {"code", 8, n4, -1, 'N', 1, ""},    {"memo_text", 9, 40, -1, 'A', 1, ""},
                {"sku", 10, 8, -1, 'A', 1, ""},     {"qty", 11, n4, -1, 'N', 3, ""}};
    c.members = {{1, 1, 0}, {1, 2, 2},  {1, 3, 22}, {2, 4, 0}, {2, 1, 2}, {2, 5, 4},
                 {3, 4, 0}, {3, 6, 2},  {3, 7, 4},  {4, 8, 0}, {5, 9, 0}, {6, 10, 0}, {6, 11, 8}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 1, {{3, false}}}, {2, 1, 0, {{4, false}}},
              {2, 2, 1, {{1, false}}}, {3, 1, 0, {{4, false}, {6, false}}}, {4, 1, 0, {{8, false}}},
              {6, 1, 0, {{10, false}}}};
    c.docs = {{5, 2, 0, "Customer name"}, {5, 5, 0, "Order amount"}};
    if (ledger_too) {
        c.objects.push_back({"ledger", 7, 20, "/data/ledger", 'I'});
        c.fields.insert(c.fields.end(), {{"entno", 12, n4, -1, 'N', 1, ""},
                                         {"cash", 13, 0x2000 | 0x0400 | 7 << 5 | 2, -1, 'N', 1, ""},
                                         {"dcash", 14, 0x0800 | 0x0400 | 7 << 5 | 2, -1, 'N', 1, ""},
                                         {"grp", 15, 4, -1, 'A', 1, ""}});
        c.members.insert(c.members.end(), {{7, 4, 0}, {7, 12, 2}, {7, 13, 4}, {7, 14, 10}, {7, 15, 16}});
        c.keys.push_back({7, 1, 0, {{4, false}, {12, false}}});
        c.objects.push_back({"price", 8, 10, "/data/price", 'I'});
        c.members.insert(c.members.end(), {{8, 5, 0}, {8, 8, 8}});
        c.keys.push_back({8, 1, 1, {{5, false}}});
    }
    return c;
}

// A fixture row: the values by field name (numbers as text).
using query_row = std::map<std::string, std::string>;

// Writes the rows into a new table of the fixture object through its driver, in one
// transaction; numbers not given are 0, texts blank. 0, or -1.
inline int fill_query_object(const char* object, const std::vector<query_row>& rows) {
    if (open_dictionaries(nullptr, 0) != 0) return -1;
    unsigned char* image = build_rec_desc(object);
    if (!image) return -1;
    dict_content c = query_test_dict(true);
    const dict_obj_row* o = nullptr;
    for (auto& r : c.objects)
        if (r.name == object) o = &r;
    if (!o) {
        std::free(image);
        return -1;
    }
    keydesc* keys = make_keydesc(image);
    std::string file = o->file;
    int size = o->recsize;
    std::map<std::string, std::pair<int, int>> layout;  // name -> offset, size word
    for (auto& m : c.members)
        if (m.obj_id == o->id)
            for (auto& f : c.fields)
                if (f.id == m.fld_id) layout[f.name] = {m.offset, f.size_word};
    int result = 0;
    {
        desc_base_scope base(image);
        io_driver drv = file_type_driver('I');
        int h = drv(IO_OPEN, IOF_CREATE, 0, file.data(), size, keys, 0, image, 0);
        if (h < 0) result = -1;
        if (h >= 0) drv(IO_BEGIN, 0, h, nullptr, size, keys, 0, image, 0);
        std::vector<unsigned char> buf(static_cast<size_t>(size));
        for (size_t i = 0; h >= 0 && result == 0 && i < rows.size(); ++i) {
            std::fill(buf.begin(), buf.end(), ' ');
            for (auto& [field, at] : layout) {
                auto v = rows[i].find(field);
                if (fld_is_number(static_cast<uint16_t>(at.second))) {
                    double d = v == rows[i].end() ? 0 : std::stod(v->second);
                    double_to_fld(&d, static_cast<uint16_t>(at.second), buf.data() + at.first);
                } else if (v != rows[i].end()) {
                    std::memcpy(buf.data() + at.first, v->second.data(),
                                std::min<size_t>(v->second.size(), static_cast<size_t>(at.second)));
                }
            }
            // "name[n]": the n-th occurrence of a repeated number.
            for (auto& [given, value] : rows[i]) {
                size_t bracket = given.find('[');
                auto at = layout.find(given.substr(0, bracket));
                if (bracket == std::string::npos || at == layout.end() || !fld_is_number(static_cast<uint16_t>(at->second.second)))
                    continue;
                uint16_t sw = static_cast<uint16_t>(at->second.second);
                int offset = at->second.first + (std::stoi(given.substr(bracket + 1)) - 1) * fld_size_bytes(sw);
                double d = std::stod(value);
                double_to_fld(&d, sw, buf.data() + offset);
            }
            if (drv(IO_WRITE, 0, h, buf.data(), size, keys, 0, image, 0) != 0) result = -1;
        }
        if (h >= 0) {
            drv(IO_COMMIT, 0, h, nullptr, size, keys, 0, image, 0);
            drv(IO_CLOSE, 0, h, nullptr, size, keys, 0, image, 0);
        }
    }
    std::free(keys);
    std::free(image);
    close_dictionaries();
    return result;
}

// The first `count` of the four customers of the query tests (regions AB, CD, AB, EF), the
// second one named `second`. 0, or -1.
inline int fill_customers(size_t count = 4, const char* second = "Baker \"B\"") {
    std::vector<query_row> rows = {{{"custno", "1"}, {"cname", "Able"}, {"region", "AB"}},
                                   {{"custno", "2"}, {"cname", second}, {"region", "CD"}},
                                   {{"custno", "3"}, {"cname", "Carter"}, {"region", "AB"}},
                                   {{"custno", "4"}, {"cname", "Dane"}, {"region", "EF"}}};
    rows.resize(count);
    return fill_query_object("cust", rows);
}

// The four orders of the query tests: 10 and 11 of customer 1, 12 of customer 3, 13 of
// customer 2. 0, or -1.
inline int fill_orders() {
    return fill_query_object("orders", {{{"ordno", "10"}, {"custno", "1"}, {"amount", "12.50"}},
                                        {{"ordno", "11"}, {"custno", "1"}, {"amount", "7.25"}},
                                        {{"ordno", "12"}, {"custno", "3"}, {"amount", "100"}},
                                        {{"ordno", "13"}, {"custno", "2"}, {"amount", "1"}}});
}

// A private install root (SQLite database) with the tree's bin/, a registered user at level 9,
// the dictionary and a work folder (the query files go there). Base is the GoogleTest fixture.
template <class Base>
class query_runner_base : public Base, protected work_root {
protected:
    scoped_env path{"TVXPATH", work.c_str()};
    bool ledger_dict = false;  // the dictionary has the ledger too

    void SetUp() override {
        create_folders();
        install_root();
        rdbms_reset();
        close_dictionaries();
        dict_quiet = 0;
        std::filesystem::create_symlink(TVX_BIN_DIR, root.path() / "bin");
        write_users();
        ASSERT_EQ(query_test_dict(ledger_dict).make(dict_prefix), 0);
        close_dictionaries();
    }
    void TearDown() override {
        close_dictionaries();
        rdbms_reset();
    }
    child_result run(const std::vector<std::string>& args) {
        return run_child(std::string(TVX_BIN_DIR) + "/tvxquery", "tvxquery", work.string(), args);
    }
    void write_query(const std::string& name, const std::string& text) { root.write("work/" + name, text); }
    // Runs the query `name` with -h out.htm; the page it wrote from the first `marker` on (the
    // run is expected to end with 0).
    std::string page_from(const std::string& name, const std::string& marker) {
        child_result r = run({"-h", "out.htm", name});
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        return text_from(read_file((work / "out.htm").string()), marker);
    }
};
using query_runner = query_runner_base<::testing::Test>;
template <class P>
using query_runner_p = query_runner_base<::testing::TestWithParam<P>>;
