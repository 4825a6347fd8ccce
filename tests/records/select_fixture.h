// Program levels with memory-file objects (or tables of a SQLite database, file type I) and
// hand-built SELECT records, for tests of the SELECT engine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "foundation/value.h"
#include "chains.h"
#include "objects_fixture.h"
#include "records/select.h"
#include "records/select_int.h"
#include "tests/files/rdbms_support.h"
#include "tests/support/select_builder.h"

class select_test : public objects_test {
protected:
    select_builder sb{b};
    // The file type of the fixtures' objects: 'M' memory files, 'I' tables of a SQLite database
    // in the test's own install root.
    char file_type = 'M';

    // The next case of a test that runs several: an empty builder and the fixture set up again.
    void set_up_afresh() {
        b = desc_builder{};
        SetUp();
    }

    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        if (file_type == 'I') {
            talvex_.emplace("TALVEX", dir.str().c_str());
            database_.emplace("TVXDATABASE", "@select");
            engine_.emplace("TVXDBENGINE", nullptr);
            table_driver_site(dir.path());
        }
    }
    void TearDown() override {
        if (current_level) free_level_selects();
        screen_select = nullptr;
        select_info_mode = 0;
        select_info_sink = nullptr;
        objects_test::TearDown();
        chains_clear();
        if (file_type == 'I') rdbms_reset();
    }

    // The file an object of the fixture's type is kept in.
    std::string file_of(const std::string& name) const {
        return file_type == 'I' ? "/data/sel/" + name : name;
    }

    // A chain whose behaviour is the function.
    uint32_t chain(chain_fn fn) {
        uint32_t c = sb.placeholder();
        chain_define(c, std::move(fn));
        return c;
    }

    static uint16_t num_size(int digits = 8) { return fld_number_size(FLD_BINARY, digits, 0, true); }

    // Creates the object's file.
    void create(uint32_t o) {
        ASSERT_EQ(do_open(obj(o), 0, OPEN_CREATE, 0, 1), 0) << obj_name(obj(o));
        if (file_type == 'I') {
            EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "select.db")) << "a SQLite table";
        }
    }

    void set_num(uint32_t o, const std::string& f, double v) {
        double_to_fld(&v, get_be16(level.ops.data() + b.field_offset(f) + FD_SIZEWORD), record(o) + b.member_offset(o, f));
    }
    void set_str(uint32_t o, const std::string& f, const std::string& v) {
        int n = get_be16(level.ops.data() + b.field_offset(f) + FD_ELEMENT);
        set_text(record(o), o, f, v, n);
    }
    int insert_row(uint32_t o, const std::vector<std::pair<std::string, std::string>>& values) {
        std::memset(record(o), 0, obj_reclen(obj(o)));
        for (auto& [f, v] : values) {
            char t = static_cast<char>(level.ops[b.field_offset(f) + FD_TYPE]);
            if (t == 'A') set_str(o, f, v);
            else set_num(o, f, std::stod(v));
        }
        return obj_insert(obj(o), 0, nullptr);
    }

    // The current row's value of a field entry, as text (numbers without decimals).
    std::string value(select_ctx* ctx, uint32_t entry) {
        sel_item* it = sel_item_of(ctx, entry);
        if (!it) return "?";
        const unsigned char* at = ctx->row + it->row_offset;
        uint16_t size = fld_sizew(it->field);
        if (fld_is_number(size)) {
            double d;
            fld_to_double(at, size, &d);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%g", d);
            return buf;
        }
        std::string s(reinterpret_cast<const char*>(at), fld_elem(it->field));
        while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
        return s;
    }
    // Every row from the current position: the entries' values joined by ',', rows by ' '.
    std::string rows(select_ctx* ctx, const std::vector<uint32_t>& entries, int direction = 1) {
        std::string out;
        while (select_next(ctx, direction) == 0) {
            if (!out.empty()) out += ' ';
            for (size_t i = 0; i < entries.size(); i++) out += (i ? "," : "") + value(ctx, entries[i]);
        }
        return out;
    }

private:
    std::optional<scoped_env> talvex_, database_, engine_;
};

// A select test over an object sl of rows seq, dept and amount (the fixture makes the object).
class dept_rows_test : public select_test {
protected:
    uint32_t sl = 0;

    // Creates the file of sl and inserts the rows of a dept and an amount, seq numbered from 1.
    void fill(const std::vector<std::pair<std::string, int>>& rows_in) {
        create(sl);
        int seq = 1;
        for (auto& [d, a] : rows_in)
            ASSERT_EQ(insert_row(sl, {{"seq", std::to_string(seq++)}, {"dept", d}, {"amount", std::to_string(a)}}), 0);
    }
};

// A fixture whose tests run over several file types (TEST_P, instantiated with
// SELECT_OVER_FILE_TYPES(suite, 'M', 'I') for memory files and SQLite tables, say).
template <class Fixture>
class over_file_types : public Fixture, public ::testing::WithParamInterface<char> {
protected:
    void SetUp() override {
        this->file_type = this->GetParam();
        Fixture::SetUp();
    }
};

inline std::string file_type_name(const ::testing::TestParamInfo<char>& i) {
    return i.param == 'I' ? "sqlite" : i.param == 'M' ? "memory" : std::string("type_") + i.param;
}

// Instantiates the suite once per file type letter given.
#define SELECT_OVER_FILE_TYPES(suite, ...) \
    INSTANTIATE_TEST_SUITE_P(files, suite, ::testing::Values(__VA_ARGS__), file_type_name)

// A SELECT test that keeps the planner's trace lines: trace(mode) turns the trace on.
inline std::vector<std::string>* select_trace_lines = nullptr;
inline void collect_select_trace(const char* line) { select_trace_lines->push_back(line); }

class traced_select_test : public select_test {
protected:
    std::vector<std::string> lines;
    void SetUp() override {
        select_test::SetUp();
        select_trace_lines = &lines;
    }
    void trace(int mode) {
        select_info_mode = mode;
        select_info_sink = collect_select_trace;
    }
};
