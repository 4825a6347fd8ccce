// Run-time error reports written in-process over a hand-built table (tidy_up throws here).
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "foundation/install.h"
#include "tests/records/objects_fixture.h"

namespace {

class io_reports : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        saved_net_ = tvx_net_lib_dir;
        saved_lib_ = tvx_lib_dir;
        std::string lib = dir.str() + "/";
        std::snprintf(tvx_net_lib_dir, sizeof tvx_net_lib_dir, "%s", lib.c_str());
        std::snprintf(tvx_lib_dir, sizeof tvx_lib_dir, "%s", lib.c_str());
    }
    void TearDown() override {
        std::snprintf(tvx_net_lib_dir, sizeof tvx_net_lib_dir, "%s", saved_net_.c_str());
        std::snprintf(tvx_lib_dir, sizeof tvx_lib_dir, "%s", saved_lib_.c_str());
        report_in_progress = 0;
        objects_test::TearDown();
    }
    // The report of a failed GET on the object, as "error.log" holds it.
    std::string report(uint32_t obj) {
        report_in_progress = 0;
        try {
            err_io_report("GET", level.ops.data() + obj, 111, 0);
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
        }
        return read_file(dir.str() + "/error.log");
    }

private:
    std::string saved_net_, saved_lib_;
};

// The file name of a database object is followed by its table's name; other files have none.
TEST_F(io_reports, DatabaseObjectsNameTheirTable) {
    b.field("code", 8, 'A');
    uint32_t table = b.object({"customers", "/data/sales/customers", 'I', {"code"}, {}, 0, ' '});
    uint32_t rows = b.object({"rows", "/data/sales/rows", 'D', {"code"}, {}, 0, ' '});
    uint32_t memory = b.object({"scratch", "/data/sales/scratch", 'M', {"code"}, {}, 0, ' '});
    load();
    std::string log = report(table);
    EXPECT_NE(log.find("OBJECT NAME: customers\nFILE NAME: /data/sales/customers (sales.customers)\n"), std::string::npos)
        << log;
    log = report(rows);
    EXPECT_NE(log.find("OBJECT NAME: rows\nFILE NAME: /data/sales/rows (sales.rows)\n"), std::string::npos) << log;
    log = report(memory);
    EXPECT_NE(log.find("OBJECT NAME: scratch\nFILE NAME: /data/sales/scratch\n"), std::string::npos) << log;
}

}  // namespace
