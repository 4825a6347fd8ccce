// Helpers of the relational driver's tests: a fresh driver and session per test on SQLite or
// on a private PostgreSQL server, a table descriptor with keys, and record helpers.
#pragma once

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "foundation/clock.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/value.h"
#include "platform/db/db.h"
#include "tests/support/pg_fresh_database.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Closes every slot and forgets the session, so that the next call opens it again.
inline void rdbms_reset() {
    for (int h = 0; h < RDBMS_SLOTS; ++h) rdbms_close(h, nullptr);
    ora_disconnect();
    rdbms_pending = true;
    rdbms_array_max = 20;
    rdbms_array_min = 1;
    rdbms_trans_state = rdbms_trans_writes = 0;
    rdbms_catalogue = -1;
    // The GUI's idle round comes again two seconds from now, not in the middle of the next test.
    rdbms_idle_calls = 0;
    rdbms_last_idle = tick_ms();
}

inline int slots_in_use() {
    int n = 0;
    for (auto& s : rdbms_slots) n += (s.flags & RS_IN_USE) ? 1 : 0;
    return n;
}

// The table items: a, b (4-digit signed binary numbers), name (8 characters); key 1 (a, b)
// unique, key 2 (a descending, b descending), key 3 name with duplicates.
struct items_table {
    std::string name = "items", path = "/data/stock/items";
    dict_layout_obj obj{"items", 'I', ' ', 0};
    dict_layout_field fields[3] = {
        {"a", fld_number_size(FLD_BINARY, 4, 0, true), 'N', 1, 0, 0},
        {"b", fld_number_size(FLD_BINARY, 4, 0, true), 'N', 1, 0, 0},
        {"name", 8, 'A', 1, 0, 0},
    };
    dict_layout_key keys[3] = {
        {{{"a", 0}, {"b", 0}}, 0},
        {{{"a", 1}, {"b", 1}}, 0},
        {{{"name", 0}}, 1},
    };
    unsigned char* image = nullptr;
    explicit items_table(int key_count = 3) {
        image = make_obj_desc(path.c_str(), &obj, fields, 3, keys, key_count);
    }
    // The table called table_name at /data/stock/table_name, with keys 1 and 3 only.
    explicit items_table(const std::string& table_name)
        : name(table_name), path("/data/stock/" + table_name), obj{name.c_str(), 'I', ' ', 0} {
        keys[1] = keys[2];
        image = make_obj_desc(path.c_str(), &obj, fields, 3, keys, 2);
    }
    ~items_table() { free(image); }
    items_table(const items_table&) = delete;
    items_table& operator=(const items_table&) = delete;
    int reclen() const { return obj.reclen; }
};

struct item {
    int a = 0, b = 0;
    std::string name;
    bool operator==(const item& o) const { return a == o.a && b == o.b && name == o.name; }
};

inline std::vector<unsigned char> record_of(const items_table& t, const item& v) {
    std::vector<unsigned char> r(t.obj.reclen + 1, ' ');
    double a = v.a, b = v.b;
    num_pack(&a, t.fields[0].size, r.data() + t.fields[0].rec_offset);
    num_pack(&b, t.fields[1].size, r.data() + t.fields[1].rec_offset);
    std::memset(r.data() + t.fields[2].rec_offset, ' ', 8);
    std::memcpy(r.data() + t.fields[2].rec_offset, v.name.data(), v.name.size() < 8 ? v.name.size() : 8);
    return r;
}

inline item item_of(const items_table& t, const std::vector<unsigned char>& r) {
    double a, b;
    num_unpack(r.data() + t.fields[0].rec_offset, t.fields[0].size, &a);
    num_unpack(r.data() + t.fields[1].rec_offset, t.fields[1].size, &b);
    std::string name(reinterpret_cast<const char*>(r.data() + t.fields[2].rec_offset), 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return {static_cast<int>(a), static_cast<int>(b), name};
}

// One driver call on the table's image (a table with image and obj), always local.
template <class table>
int rio(table& t, int op, int flags, int h, void* buf, int key_no = 0, int field_list = 0) {
    desc_base_scope base(t.image);
    return io_rdbms(op, flags | IOF_LOCAL, h, buf, t.obj.reclen, nullptr, key_no, t.image,
                    field_list);
}

inline int open_items(items_table& t, int flags) {
    return rio(t, IO_OPEN, flags, 0, const_cast<char*>("/data/stock/items"));
}

// A fresh site for the table driver under root: its lib folder, the install root found again,
// no session left from an earlier test.
inline void table_driver_site(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "lib");
    install_root();
    rdbms_reset();
}

// Where the driver's tests run: SQLite, or PostgreSQL in an SQL_ASCII or a UTF8 database.
enum class rdbms_engine { sqlite, postgres, postgres_utf8 };

inline const char* engine_name(rdbms_engine e) {
    return e == rdbms_engine::sqlite     ? "sqlite"
           : e == rdbms_engine::postgres ? "postgres"
                                         : "postgres_utf8";
}
inline void PrintTo(rdbms_engine e, std::ostream* os) { *os << engine_name(e); }

#define RDBMS_ENGINES                                                                      \
    ::testing::Values(rdbms_engine::sqlite, rdbms_engine::postgres,                        \
                      rdbms_engine::postgres_utf8),                                        \
        [](const auto& info) { return std::string(engine_name(info.param)); }

// A fresh install root and database per test; the parameter chooses the engine.
class rdbms_engines : public ::testing::TestWithParam<rdbms_engine>, protected private_root {
protected:
    scoped_env rbs{"TVXRBS", nullptr};
    scoped_env maxa{"TVXMAXROWARRAY", nullptr};
    scoped_env mina{"TVXMINROWARRAY", nullptr};
    scoped_env engine{"TVXDBENGINE", nullptr};
    scoped_env database{"TVXDATABASE", nullptr};
    bool pg() const { return GetParam() != rdbms_engine::sqlite; }
    std::string other_connect;  // what a second session logs on with
    db_options other_options;

    void SetUp() override {
        table_driver_site(root.path());
        if (pg()) {
            pg_server* server = shared_pg_server(GetParam() == rdbms_engine::postgres_utf8
                                                     ? pg_encoding::utf8
                                                     : pg_encoding::sql_ascii);
            ASSERT_TRUE(use_fresh_pg_database(server, "tvxrdbms", true));
            other_connect = "postgres/secret@tvxrdbms";
        } else {
            setenv("TVXDATABASE", "@work", 1);
            other_connect = "@work";
        }
        other_options = db_site_options(root.str());
    }
    void TearDown() override { rdbms_reset(); }

    // Creates items with the rows given (in one transaction of the driver).
    int create_items(items_table& t, const std::vector<item>& rows, int flags = 0) {
        int h = open_items(t, IOF_CREATE | flags);
        if (h < 0) return h;
        for (auto& v : rows) {
            auto r = record_of(t, v);
            if (rio(t, IO_WRITE, 0, h, r.data()) != 0) return -1;
        }
        return h;
    }
    // The integer a select answers through a second session; -1 when it fails.
    long query(const std::string& select) {
        db_session s;
        if (s.logon(other_connect, other_options) != 0) return -1;
        db_cursor c;
        if (s.open(c) != 0) return -1;
        unsigned char n[4] = {};
        if (c.parse(select) || c.define(1, n, 4, DBT_INTEGER, nullptr, 0, 0) || c.exec_fetch(1)) return -1;
        int32_t v;
        std::memcpy(&v, n, 4);
        return v;
    }
    // Counts the rows of a table through a second session.
    long count_rows(const std::string& table) { return query("select count(*) from " + table); }
};

// Reads with mode until a failure; the rows read and the failure's code.
inline std::pair<std::vector<item>, int> read_all(items_table& t, int h, int mode, int key_no,
                                                  int limit = 1000) {
    std::vector<item> got;
    auto r = record_of(t, {});
    while (static_cast<int>(got.size()) < limit) {
        if (rio(t, IO_READ, mode, h, r.data(), key_no) != 0) return {got, iserrno};
        got.push_back(item_of(t, r));
    }
    return {got, 0};
}
