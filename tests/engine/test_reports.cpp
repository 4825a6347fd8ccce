// Run-time error reports written in-process over a hand-built table (tidy_up throws here).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/errors.h"
#include "foundation/install.h"
#include "tests/records/objects_fixture.h"

namespace {

class io_reports : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        // The install root is the fixture's folder, so "error.log" goes to its lib folder.
        std::filesystem::create_directories(dir.str() + "/lib");
        install_root_reset();
        install_root_once();
    }
    void TearDown() override {
        install_root_reset();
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
        return read_file(dir.str() + "/lib/error.log");
    }

private:
    scoped_env talvex_{"TALVEX", dir.str().c_str()};
    scoped_env net_{"NETTALVEX", nullptr};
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
