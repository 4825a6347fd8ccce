// Writing and reading operations tables: golden bytes, the round trip and the header checks.
#include "format/op_layout.h"
#include "format/op_dump.h"
#include "format/op_file.h"
#include "tests/compiler/sample_table.h"
#include "tests/support/support.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Checks the table writer, the reader and the dump against stored golden files and against each
// other. A sample table built in memory is written to a temporary directory, compared byte for
// byte and read back; altered copies then have to give the matching status. The dump is tested
// both as a function and through the tvxopdump program. The last test builds its operations with
// the global emitter, which it has to reset before use.
std::string hex_lines(const std::string& bytes) {
    std::string out;
    char b[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps a byte such as 0xFF from being sign-extended, which would print it as a
        // run of f's instead of "ff".
        snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[i]));
        out += b;
        // A line holds 16 bytes, and the last byte also ends its line: 17 bytes give one full line
        // and one with a single byte. Empty input gives empty text.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    return out;
}

// The check inside is an EXPECT because an ASSERT cannot be used in a function that returns a
// value. The path is returned even after a failed write, and the caller's read then fails too.
std::string write_sample(const temp_dir& dir, sample_table& t) {
    std::string path = dir.str() + "/prog.op6";
    EXPECT_EQ(op_file_write(path.c_str(), t.op.data(), static_cast<uint32_t>(t.op.size()), t.data.data(),
                            static_cast<uint32_t>(t.data.size())),
              OPFILE_OK);
    return path;
}

}  // namespace

TEST(OpFile, SampleTableIsWrittenAsTheGoldenBytesAndReadBackByteForByte) {
    temp_dir dir;
    sample_table t = build_sample_table();
    std::string path = write_sample(dir, t);
    std::string bytes = read_file(path);

    // Both areas are rounded up to multiples of 8; the rounded lengths are in the header.
    uint32_t op_len = op_round(static_cast<uint32_t>(t.op.size()));
    uint32_t data_len = op_round(static_cast<uint32_t>(t.data.size()));
    // The file is just the two areas, one after the other; the header is part of the operation
    // area.
    ASSERT_EQ(bytes.size(), op_len + data_len);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(static_cast<uint32_t>(get_be32(b + OPH_OP_LENGTH)), op_len);
    EXPECT_EQ(static_cast<uint32_t>(get_be32(b + OPH_DATA_LENGTH)), data_len);
    EXPECT_EQ(b[OPH_MAGIC], 0x0D);
    EXPECT_EQ(b[OPH_MAGIC + 1], 0x0A);
    EXPECT_EQ(b[OPH_MAGIC + 2], 0xFF);
    EXPECT_EQ(b[OPH_MAGIC + 3], 0x0A);
    // One text item: two entries of 5 bytes (entry 0 unused), kind 'D', length 5.
    EXPECT_EQ(get_be16(b + OPH_ITEM_COUNT), 2);
    uint32_t items = get_be24(b + OPH_TEXT_ITEMS);
    EXPECT_EQ(b[items + TXI_SIZE + TXI_KIND], 'D');
    EXPECT_EQ(b[items + TXI_SIZE + TXI_LENGTH], 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + get_be24(b + items + TXI_SIZE + TXI_TEXT)), "Hello");
    // The data area begins at the rounded position.
    EXPECT_EQ(std::string(bytes, op_len + 4, 6), "      ");  // even sizes start on 4 bytes
    expect_folder_golden("sample.op6.hex", hex_lines(bytes));

    op_table_image image;
    ASSERT_EQ(op_file_read(path.c_str(), image), OPFILE_OK);
    std::vector<unsigned char> op = t.op, data = t.data;
    // Growing a vector adds zero bytes, so the comparison also requires the padding in the file to
    // be zero.
    op.resize(op_len);
    data.resize(data_len);
    EXPECT_EQ(image.op, op);
    EXPECT_EQ(image.data, data);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "a table is readable by others";
}

TEST(OpFile, AreaAlreadyAMultipleOfEightGetsNoPadding) {
    temp_dir dir;
    // 96 and 8 are already multiples of 8, giving 104 bytes in all. The length fields stay 0 here,
    // as op_file_write fills them in; version and magic are set by hand because the reader checks
    // them.
    std::vector<unsigned char> op(96), data(8, 'x');
    put_be16(op.data() + OPH_VERSION, 3);
    put_be32(op.data() + OPH_MAGIC, static_cast<int32_t>(OP_MAGIC));
    std::string path = dir.str() + "/t.op6";
    ASSERT_EQ(op_file_write(path.c_str(), op.data(), 96, data.data(), 8), OPFILE_OK);
    std::string bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 104u);
    EXPECT_EQ(bytes.substr(96), "xxxxxxxx");
    op_table_image image;
    EXPECT_EQ(op_file_read(path.c_str(), image), OPFILE_OK);
}

TEST(OpFile, BadHeadersAreRefused) {
    struct bad_case {
        const char* what;
        int pos;       // byte to change, -1 for none
        int value;     // its new value
        int truncate;  // bytes to cut off the end
        int status;
    };
    // Versions 3 to 7 are accepted, tested at both ends and one step outside.
    const bad_case cases[] = {
        {"magic", 35, 0xFE, 0, OPFILE_MAGIC},
        {"version 2", 5, 2, 0, OPFILE_VERSION},
        {"version 8", 5, 8, 0, OPFILE_VERSION},
        {"version 3 is accepted", 5, 3, 0, OPFILE_OK},
        {"version 7 is accepted", 5, 7, 0, OPFILE_OK},
        {"cut short", -1, 0, 3, OPFILE_SHORT},
        {"header only", -1, 0, -1, OPFILE_SHORT},
    };
    temp_dir dir;
    sample_table t = build_sample_table();
    std::string good = read_file(write_sample(dir, t));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the intact bytes, so changes do not add up.
        std::string bytes = good;
        if (c.pos >= 0) bytes[c.pos] = static_cast<char>(c.value);
        if (c.truncate > 0) bytes.resize(bytes.size() - c.truncate);
        // A negative value is no count: it keeps the first 60 bytes, fewer than the header needs.
        if (c.truncate < 0) bytes.resize(60);
        std::string path = dir.write("case.op6", bytes);
        op_table_image image;
        EXPECT_EQ(op_file_read(path.c_str(), image), c.status);
        if (c.status != OPFILE_OK) {
            EXPECT_TRUE(image.op.empty());
        }
    }
    // An operation area no longer than the header.
    std::string bytes = good;
    // Only the stored length changes while the file keeps its size, so this reaches the length
    // check and not the one for a short file.
    put_be32(bytes.data() + OPH_OP_LENGTH, 95);
    std::string path = dir.write("short.op6", bytes);
    op_table_image image;
    EXPECT_EQ(op_file_read(path.c_str(), image), OPFILE_LENGTH);
    EXPECT_EQ(op_file_read((dir.str() + "/missing.op6").c_str(), image), OPFILE_OPEN);
}

TEST(OpDump, SampleTableDumpsAsTheGoldenText) {
    sample_table t = build_sample_table();
    op_table_image image{t.op, t.data};
    image.op.resize(op_round(static_cast<uint32_t>(image.op.size())));
    expect_folder_golden("sample.dump", op_dump(image));
}

TEST(OpDump, ProgramPrintsTheTableFromTheInstallTree) {
    temp_dir dir;
    sample_table t = build_sample_table();
    std::string path = write_sample(dir, t);
    op_table_image image;
    ASSERT_EQ(op_file_read(path.c_str(), image), OPFILE_OK);
    std::string cmd = std::string(TVX_BIN_DIR) + "/tvxopdump " + path + " > " + dir.str() + "/out.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read_file(dir.str() + "/out.txt"), op_dump(image));
    // 200 bytes can hold a whole header, so the refusal rests on what the header says and not on
    // its being incomplete.
    std::string bad = dir.write("bad.op6", std::string(200, 'x'));
    cmd = std::string(TVX_BIN_DIR) + "/tvxopdump " + bad + " 2> " + dir.str() + "/err.txt";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(read_file(dir.str() + "/err.txt").find("not an operations table"), std::string::npos);
}

TEST(OpDump, ProgramAnswersHelpAndRefusesBadUsage) {
    temp_dir dir;
    std::string out = dir.str() + "/out.txt", err = dir.str() + "/err.txt";
    struct {
        const char* args;
        int status;
        const char* out_starts;  // standard output begins with this
        const char* err_has;     // standard error holds this
    } cases[] = {
        {"--help", 0, "Usage: ", ""},
        {"-h", 0, "Usage: ", ""},
        {"", 2, "", "Usage: "},
        {"a.op6 b.op6", 2, "", "Usage: "},
        {"--dump", 2, "", "unknown option '--dump'"},
    };
    for (auto& c : cases) {
        std::string cmd = std::string(TVX_BIN_DIR) + "/tvxopdump " + c.args + " > " + out + " 2> " + err;
        int r = std::system(cmd.c_str());
        // std::system returns a wait status, and WEXITSTATUS means something only after a normal
        // exit.
        ASSERT_TRUE(WIFEXITED(r)) << c.args;
        EXPECT_EQ(WEXITSTATUS(r), c.status) << c.args;
        EXPECT_EQ(read_file(out).rfind(c.out_starts, 0), 0u) << c.args << ": " << read_file(out);
        EXPECT_NE(read_file(err).find(c.err_has), std::string::npos) << c.args << ": " << read_file(err);
        // An empty err_has is found in any text, so a silent standard error needs this check of
        // its own.
        if (c.status == 0) {
            EXPECT_EQ(read_file(err), "") << c.args;
        }
    }
}

TEST(OpDump, DamagedOffsetsAreReportedNotFollowed) {
    sample_table t = build_sample_table();
    op_table_image image{t.op, t.data};
    // The object list points beyond the area, the procedure list into the middle of the header.
    put_be24(image.op.data() + OPH_OBJECTS, 0xFFFFF0);
    uint32_t proc = get_be24(image.op.data() + OPH_PROCS);
    // This offset lies inside the area, but only two bytes remain there, too few for an operation.
    // A test of the start alone would let the dump read past the end.
    put_be24(image.op.data() + proc + PROC_DETAIL, static_cast<uint32_t>(image.op.size() - 2));
    std::string out = op_dump(image);
    EXPECT_NE(out.find("(bad offset 16777200)"), std::string::npos);
    EXPECT_NE(out.find("(bad offset)"), std::string::npos);
}

TEST(OpFile, WriteReplacesAWholeFileOrNothing) {
    temp_dir dir;
    sample_table t = build_sample_table();
    std::string path = dir.write("prog.op6", "old contents");
    EXPECT_EQ(op_file_write(path.c_str(), t.op.data(), static_cast<uint32_t>(t.op.size()), t.data.data(),
                            static_cast<uint32_t>(t.data.size())),
              OPFILE_OK);
    op_table_image image;
    EXPECT_EQ(op_file_read(path.c_str(), image), OPFILE_OK);
    std::string missing = dir.str() + "/no/such/dir/prog.op6";
    EXPECT_EQ(op_file_write(missing.c_str(), t.op.data(), static_cast<uint32_t>(t.op.size()), t.data.data(),
                            static_cast<uint32_t>(t.data.size())),
              OPFILE_WRITE);
    int entries = 0;
    // Only regular files directly in the directory count; a leftover temporary file would make it
    // two.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(OpDump, ChainOfADebugCompile) {
    setbss(nullptr);
    emit_reset();
    debug_compile = true;
    // The header's space is taken first, so the first operation lands at 95 and no operation has
    // offset 0.
    alloc_op(OPH_SIZE);
    push_level();
    put_debug_op(0x20000316);
    unsigned char* call = genop(OP_BUILTIN);
    put_be16(call + OPR_A_WORD, 5);
    call[OPR_A_BYTE] = 2;
    unsigned char token[4];
    put_be32(token, 0x08000019);
    put_be24(call + OPR_B, op_offset(put_data(token, 4)));
    unsigned char* skip = genop(OP_SKIP);
    // NUM_CHAIN_BIT marks the operand as a chain instead of a number. It points back to the
    // builtin, so the chain it names contains this skip itself.
    put_be24(skip + OPR_A, NUM_CHAIN_BIT | op_offset(call));
    uint32_t first = pop_level();
    // The flag is global and would otherwise stay on for whatever runs next.
    debug_compile = false;
    std::string out = op_dump_chain(op_area(), static_cast<size_t>(op_break() - op_area()), first, true);
    // Chain 114 is listed once although its own skip names it again, so the dump must remember
    // what it has printed. The tokens appear in decimal: 0x20000316 is 536871702.
    EXPECT_EQ(out,
              "chain @95\n"
              "  @95 statement keyword token=[536871702]\n"
              "  @114 builtin built-in code=0x0005 arguments=2 name token=[134217753]\n"
              "  @130 skip lines=chain@114 to=0x0000\n"
              "chain @114\n"
              "  @114 builtin built-in code=0x0005 arguments=2 name token=[134217753]\n"
              "  @130 skip lines=chain@114 to=0x0000\n");
    // The area is said to be 20 bytes long, so offset 95 is refused although the memory behind it
    // exists.
    EXPECT_EQ(op_dump_op(op_area(), 20, first, true), "(bad offset)");
}
