// The descriptor bases around driver calls: a scope points them at a system file's image and
// puts the caller's pair back on every way out, through nested calls and fatal paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/srv.h"
#include "tests/files/fake_server.h"
#include "tests/files/rdbms_support.h"
#include "tests/support/support.h"

namespace {

unsigned char program[64];
unsigned char first_image[8];
unsigned char second_image[8];

// The running program's table and data are current, as the engine leaves them between driver calls.
struct program_current {
    program_current() { op_table_base = data_base = program; }
    ~program_current() {
        op_table_base = nullptr;
        data_base = nullptr;
    }
};

TEST(DescBaseScope, NestedScopesGiveEachCallerItsBasesBack) {
    program_current p;
    {
        desc_base_scope outer(first_image);
        EXPECT_EQ(op_table_base, first_image);
        {
            desc_base_scope inner(second_image);
            EXPECT_EQ(op_table_base, second_image);
            EXPECT_EQ(data_base, second_image);
        }
        EXPECT_EQ(op_table_base, first_image);
        EXPECT_EQ(data_base, first_image);
    }
    EXPECT_EQ(op_table_base, program);
    EXPECT_EQ(data_base, program);
}

TEST(DescBaseScope, AnExceptionLeavesTheCallersBases) {
    program_current p;
    EXPECT_THROW(
        {
            desc_base_scope outer(first_image);
            desc_base_scope inner(second_image);
            throw std::runtime_error("fatal path");
        },
        std::runtime_error);
    EXPECT_EQ(op_table_base, program);
    EXPECT_EQ(data_base, program);
}

// An existence test of a relational table runs a driver call on the database's own catalogue
// inside the driver call on the table: the program's bases are back after both.
class DescBaseNested : public rdbms_engines {};

TEST_P(DescBaseNested, ExistenceTestInsideADriverCallKeepsTheProgramsBases) {
    items_table t;
    int h = create_items(t, {{1, 2, "one"}});
    ASSERT_GE(h, 0);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    program_current p;
    for (const char* path : {"/data/stock/items", "/data/stock/missing"}) {
        int r = io_dispatch(IO_EXISTS, IOF_LOCAL, 0, const_cast<char*>(path), 0, nullptr, 0, t.image);
        EXPECT_EQ(r, std::strcmp(path, "/data/stock/items") == 0 ? 0 : -1) << path;
        EXPECT_EQ(op_table_base, program) << path;
        EXPECT_EQ(data_base, program) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(engines, DescBaseNested, RDBMS_ENGINES);

// A broken server reply ends the program through io_error and the test program's throwing
// tidy_up while io_dispatch has a system file's image current: the program's bases are back.
TEST(DescBaseFatal, AFatalPathInsideADriverCallKeepsTheProgramsBases) {
    srv_reset();
    reset_hooks();
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_READ) rp = {0, 0, bytes(5, 1), false, false, false};  // position block cut short
        return true;
    });
    scoped_env env("TVXSERVER", server.host().c_str());
    ASSERT_EQ(srv_connect(nullptr), 0);
    dict_layout_obj obj{"sysfile", 'S', ' ', 0};
    dict_layout_field f{"data", 12, 'A', 1, 0, 0};
    unsigned char* image = make_obj_desc(nullptr, &obj, &f, 1, nullptr, 0);
    ASSERT_NE(image, nullptr);
    {
        program_current p;
        unsigned char record[12];
        EXPECT_THROW(io_dispatch(IO_READ, IOF_NEXT, 1, record, 0, nullptr, 0, image), tidy_up_exit);
        EXPECT_EQ(hooks_seen.io_operation, "SERVER READ");
        EXPECT_EQ(op_table_base, program);
        EXPECT_EQ(data_base, program);
    }
    std::free(image);
    srv_reset();
}

}  // namespace
