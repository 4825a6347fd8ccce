// The copy utility's tests: a private install root with a dictionary in a SQLite database or
// on the private PostgreSQL server, fixture rows written through the drivers, and tvxtransfer
// run from the install tree in the work folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/dict.h"
#include "files/io.h"
#include "files/rec_desc.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/support/work_root.h"
#include "tests/support/pg_server.h"
#include "tests/tools/child.h"

// A fixture object's row: its values by field name (numbers as text).
using copy_row = std::map<std::string, std::string>;

inline const int N4 = 0x2000 | 4 << 5 | 0x0400;  // 4-digit signed binary number
inline const int N62 = 0x2000 | 6 << 5 | 2 | 0x0400;  // signed, 6 integers and 2 decimals

// Old ids that the dictionary rows of dict_support do not carry: set on the written rows.
struct old_id {
    bool object;  // object (else field)
    int id, old;
};

template <class Base>
class transfer_base : public Base, protected work_root {
protected:
    scoped_env jobs{"TVXJOBSLOG", nullptr};
    dict_content content;

    virtual bool postgres() const { return false; }

    void SetUp() override {
        create_folders();
        std::filesystem::create_directories(root.path() / "bin");
        if (postgres()) {
            ASSERT_NE(fresh_pg_database("tvxcopy"), nullptr);
            setenv("TVXDBENGINE", "postgres", 1);
            setenv("TVXDATABASE", "postgres/secret@tvxcopy", 1);
        }
        install_root();
        reset_session();
        write_users();
        content = test_dict();
    }
    void TearDown() override {
        close_dictionaries();
        reset_session();
    }
    static void reset_session() {
        close_dictionaries();
        rdbms_reset();
        dict_quiet = 0;
    }

    std::string path_of(const std::string& name) const { return (work / name).string(); }

    // cust and cust2 (custno, cname, region; key 1 custno), a text field "amount" in cust2
    // read as a number in cust.
    dict_content test_dict() const {
        dict_content c;
        c.objects = {{"cust", 1, 32, path_of("cust"), 'I', ' '}, {"cust2", 2, 32, path_of("cust2"), 'I', ' '}};
        c.fields = {{"custno", 1, N4, -1, 'N', 1, ""},
                    {"cname", 2, 20, -1, 'A', 1, ""},
                    {"region", 3, 2, -1, 'A', 1, ""},
                    {"amount", 4, N62, -1, 'N', 1, ""}};
        c.members = {{1, 1, 0}, {1, 2, 2}, {1, 3, 22}, {1, 4, 24}, {2, 1, 0}, {2, 2, 2}, {2, 3, 22}, {2, 4, 24}};
        c.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{1, false}}}};
        return c;
    }

    // Writes the dictionary as dict_content::make does, with the old ids given set in the
    // object and field rows.
    void make_dict(const std::vector<old_id>& old_ids = {}) {
        std::map<int, int> obj_old, fld_old;
        for (const old_id& o : old_ids) (o.object ? obj_old : fld_old)[o.id] = o.old;
        for (int t : {DT_OBJECT, DT_FIELD, DT_RECORD, DT_KEY, DT_DOC}) {
            std::string file = dict_prefix + dict_tables[t].letters + "4";
            unsigned char* image = dict_table_image(t, file.c_str());
            int h = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, file.data(), 0, dict_table_keys(t),
                                dict_table_key_count(t), image);
            ASSERT_GE(h, 0) << iserrno;
            std::vector<std::vector<unsigned char>> rows;
            if (t == DT_OBJECT)
                for (auto& o : content.objects) {
                    rows.push_back(object_record(o));
                    if (obj_old.count(o.id)) put_be16(&rows.back()[DO_OLD_ID], obj_old[o.id]);
                }
            if (t == DT_FIELD)
                for (auto& f : content.fields) {
                    rows.push_back(field_record(f));
                    if (fld_old.count(f.id)) put_be16(&rows.back()[DF_OLD_ID], fld_old[f.id]);
                }
            if (t == DT_RECORD)
                for (auto& m : content.members) rows.push_back(member_record(m));
            if (t == DT_KEY)
                for (auto& k : content.keys) rows.push_back(key_record(k));
            for (auto& r : rows)
                ASSERT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, h, r.data(), dict_tables[t].length, nullptr, 0, image), 0);
            io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, 0, nullptr, 0, image);
        }
        close_dictionaries();
        reset_session();
    }

    // Writes rows into a new table (or file) of a fixture object through its driver.
    void fill(const std::string& object, const std::vector<copy_row>& rows) {
        ASSERT_EQ(open_dictionaries(nullptr, 0), 0);
        unsigned char* image = build_rec_desc(object.c_str());
        ASSERT_NE(image, nullptr);
        const dict_obj_row* o = nullptr;
        for (auto& r : content.objects)
            if (r.name == object) o = &r;
        ASSERT_NE(o, nullptr);
        keydesc* keys = o->type == 'I' ? make_keydesc(image) : nullptr;
        std::map<std::string, std::pair<int, int>> layout;
        for (auto& m : content.members)
            if (m.obj_id == o->id)
                for (auto& f : content.fields)
                    if (f.id == m.fld_id) layout[f.name] = {m.offset, f.size_word};
        std::string file = o->file;
        int result = 0;
        {
            desc_base_scope base(image);
            io_driver drv = file_type_driver(o->type);
            int h = drv(IO_OPEN, IOF_CREATE, 0, file.data(), o->recsize, keys, 0, image, 0);
            ASSERT_GE(h, 0) << iserrno;
            if (o->type == 'I') drv(IO_BEGIN, 0, h, nullptr, o->recsize, keys, 0, image, 0);
            std::vector<unsigned char> buf(static_cast<size_t>(o->recsize));
            for (const copy_row& row : rows) {
                std::fill(buf.begin(), buf.end(), ' ');
                for (auto& [field, at] : layout) {
                    auto v = row.find(field);
                    if (at.second & 0x7800) {
                        double d = v == row.end() ? 0 : std::stod(v->second);
                        double_to_fld(&d, static_cast<uint16_t>(at.second), buf.data() + at.first);
                    } else if (v != row.end()) {
                        std::memcpy(buf.data() + at.first, v->second.data(),
                                    std::min<size_t>(v->second.size(), static_cast<size_t>(at.second)));
                    }
                }
                if (drv(IO_WRITE, 0, h, buf.data(), o->recsize, keys, 0, image, 0) != 0) result = iserrno;
            }
            if (o->type == 'I') drv(IO_COMMIT, 0, h, nullptr, o->recsize, keys, 0, image, 0);
            drv(IO_CLOSE, 0, h, nullptr, o->recsize, keys, 0, image, 0);
        }
        std::free(keys);
        std::free(image);
        reset_session();
        ASSERT_EQ(result, 0);
    }

    child_result run(const std::vector<std::string>& args) {
        reset_session();
        return run_child(std::string(TVX_BIN_DIR) + "/tvxtransfer", "tvxtransfer", work.string(), args);
    }

    // What a run printed, with the folders of the test named, trailing blanks and empty lines
    // dropped.
    std::string normalised(const std::string& out) const {
        std::string s = out;
        auto replace = [&](const std::string& from, const std::string& to) {
            for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
                s.replace(p, from.size(), to);
        };
        replace(work.string(), "<work>");
        replace(dict_prefix, "<dict>");
        std::istringstream in(s);
        std::string line, result;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            if (line.empty()) continue;
            // Times vary from run to run.
            line = std::regex_replace(line, std::regex("(Start time:|End time:) .*"), "$1 <time>");
            line = std::regex_replace(line, std::regex("Elapsed time: .*"), "Elapsed time: <time>");
            result += line + "\n";
        }
        return result;
    }
    std::string work_file(const std::string& name) const { return read_file((work / name).string()); }
    // The golden file's text; with TVX_WRITE_GOLDEN set the actual text is written as it first.
    std::string golden(const std::string& name, const std::string& actual) const {
        std::string path = std::string(TVX_TEST_DATA) + "/golden/" + name;
        if (std::getenv("TVX_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
        return read_file(path);
    }
};

using transfer_test = transfer_base<::testing::Test>;

class transfer_engines : public transfer_base<::testing::TestWithParam<db_engine>> {
protected:
    bool postgres() const override { return GetParam() == db_engine::postgres; }
};

#define TRANSFER_ENGINES                                                            \
    ::testing::Values(db_engine::sqlite, db_engine::postgres), [](const auto& info) { \
        return std::string(info.param == db_engine::sqlite ? "sqlite" : "postgres"); \
    }
