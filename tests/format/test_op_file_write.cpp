// The shared writer through a named work file (as the compiler writes ".tmp" beside ".op6"), the
// step it reports when it fails, and the order of the header checks.
#include "format/bigendian.h"
#include "format/op_file.h"
#include "format/op_layout.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A table of op_len bytes (header first) and data_len bytes of data.
struct table {
    // Header bytes, 'o' and 'd' differ, so the boundaries between header, operations and data show
    // in the written file.
    std::vector<unsigned char> op, data;
    // op_len has to cover at least the magic at bytes 33-36, which is written unconditionally. The
    // two length fields stay zero here; filling them in is left to the writer.
    table(uint32_t op_len, uint32_t data_len) : op(op_len, 0), data(data_len, 'd') {
        put_be16(op.data() + OPH_VERSION, 3);
        put_be32(op.data() + OPH_MAGIC, static_cast<int32_t>(OP_MAGIC));
        for (uint32_t i = OPH_SIZE; i < op_len; ++i) op[i] = 'o';
    }
    int write(const std::string& path, const std::string& work, op_write_report* report) {
        return op_file_write(path.c_str(), op.data(), static_cast<uint32_t>(op.size()), data.data(),
                             static_cast<uint32_t>(data.size()), work.c_str(), report);
    }
};

}  // namespace

TEST(OpFileWrite, ThroughANamedWorkFileThatIsRenamedOverTheTable) {
    temp_dir dir;
    std::string path = dir.write("prog.op6", "old table");
    std::string work = dir.write("prog.tmp", "a work file left behind");
    // Neither 100 nor 3 is a multiple of 8, so both areas need padding.
    table t(100, 3);
    op_write_report report;
    ASSERT_EQ(t.write(path, work, &report), OPFILE_OK);
    EXPECT_EQ(report.step, OPW_NONE);
    EXPECT_FALSE(fs::exists(work));
    std::string bytes = read_file(path);
    // 100 is padded to 104 and 3 to 8, which makes 112 bytes.
    ASSERT_EQ(bytes.size(), 104u + 8u);
    EXPECT_EQ(report.bytes, bytes.size());
    // The header ends at byte 94, so bytes 95-99 are the five 'o' of the operations; four zeros
    // follow and the data starts at 104.
    EXPECT_EQ(bytes.substr(95, 5), "ooooo");
    EXPECT_EQ(bytes.substr(100, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(104), std::string("ddd") + std::string(5, '\0'));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // The header in the file carries the padded lengths, not the ones passed in.
    EXPECT_EQ(get_be32(b + OPH_OP_LENGTH), 104);
    EXPECT_EQ(get_be32(b + OPH_DATA_LENGTH), 8);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(OpFileWrite, AFailedStepKeepsTheOldTableAndLeavesNoWorkFile) {
    struct failing_case {
        const char* what;
        const char* work;    // the work file's name below the folder
        bool table_is_dir;   // the table's name is a folder that cannot be replaced
        int step;
    };
    const failing_case cases[] = {
        {"work file cannot be removed", "busy.tmp", false, OPW_REMOVE},
        {"work file cannot be created", "missing/prog.tmp", false, OPW_CREATE},
        {"table cannot be replaced", "prog.tmp", true, OPW_RENAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        // A folder with something in it cannot be removed like a file. It is made for all the
        // cases, but only the first uses it as the work file.
        fs::create_directories(dir.path() / "busy.tmp" / "keep");
        std::string path = (dir.path() / "prog.op6").string();
        if (c.table_is_dir) fs::create_directories(dir.path() / "prog.op6" / "keep");
        else dir.write("prog.op6", "old table");
        table t(96, 0);
        op_write_report report;
        std::string work = (dir.path() / c.work).string();
        EXPECT_EQ(t.write(path, work, &report), OPFILE_WRITE);
        EXPECT_EQ(report.step, c.step);
        EXPECT_NE(report.error, 0);
        // Cleaning up after the failure must not overwrite errno, so that it still agrees with the
        // report.
        EXPECT_EQ(errno, report.error);
        if (c.table_is_dir) {
            EXPECT_TRUE(fs::is_directory(path));
        } else {
            EXPECT_EQ(read_file(path), "old table");
        }
        // In the remove case the work name is the folder made above, which is still there.
        if (c.step != OPW_REMOVE) {
            EXPECT_FALSE(fs::exists(work));
        }
    }
}

TEST(OpFileWrite, AShortWriteNamesTheAreaItFailedIn) {
    // A file size limit stops the writes: in the operation area, or in the data area after a
    // complete operation area.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would end the process by default; when it is ignored, the write fails with EFBIG
    // instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct area_case {
        uint32_t op_len, data_len;
        int step;
    };
    // With the limit of 200 bytes, 400 bytes of operations stop in the first area, while 96 fit
    // and the 400 bytes of data after them do not.
    const area_case cases[] = {{400, 0, OPW_OP_AREA}, {96, 400, OPW_DATA_AREA}};
    for (const auto& c : cases) {
        temp_dir dir;
        std::string path = dir.write("prog.op6", "old table");
        std::string work = (dir.path() / "prog.tmp").string();
        table t(c.op_len, c.data_len);
        op_write_report report;
        struct rlimit small = saved;
        // Only the soft limit is lowered, so it can be raised again without privileges.
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int status = t.write(path, work, &report);
        // Restored before the checks, so that the limit covers nothing but the write under test.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(status, OPFILE_WRITE);
        EXPECT_EQ(report.step, c.step);
        EXPECT_EQ(report.error, EFBIG);
        EXPECT_EQ(read_file(path), "old table");
        EXPECT_FALSE(fs::exists(work));
    }
    std::signal(SIGXFSZ, old_handler);
}

// Each change leaves the earlier damage in place, so the status returned shows which check comes
// first.
TEST(OpHeaderCheck, TheSizeIsCheckedBeforeTheVersion) {
    table t(96, 8);
    unsigned char* h = t.op.data();
    put_be32(h + OPH_OP_LENGTH, 96);
    put_be32(h + OPH_DATA_LENGTH, 8);
    EXPECT_EQ(op_header_check(h, 104), OPFILE_OK);
    EXPECT_EQ(op_header_check(h, 0), OPFILE_OK);  // no file size: the areas are not checked
    put_be16(h + OPH_VERSION, 8);
    EXPECT_EQ(op_header_check(h, 104), OPFILE_VERSION);  // everything else is sound
    // The areas need 96 + 8 = 104 bytes. The version is still wrong, yet the missing bytes are
    // what is reported.
    EXPECT_EQ(op_header_check(h, 100), OPFILE_SHORT);
    // 95 + 8 = 103 is still more than 100, so this result also shows that the length is judged
    // before the file size.
    put_be32(h + OPH_OP_LENGTH, OPH_SIZE);
    EXPECT_EQ(op_header_check(h, 100), OPFILE_LENGTH);
    // One damaged byte of the magic outranks the bad length, size and version.
    h[OPH_MAGIC + 2] = 0;
    EXPECT_EQ(op_header_check(h, 100), OPFILE_MAGIC);
    for (int v : {2, 3, 7, 8}) EXPECT_EQ(op_version_ok(v), v >= 3 && v <= 7) << v;
}
