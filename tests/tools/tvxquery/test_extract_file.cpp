// The extraction file: the runner's writer from a query program's output columns, compared with
// golden bytes, and the reader that the formatters use, which refuses damaged headers.
// TVX_UPDATE_GOLDEN=1 writes the golden file from the writer's output instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/extract_file.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "tests/support/support.h"
#include "tools/tvxquery/model.h"
#include "tools/tvxquery/run.h"

namespace fs = std::filesystem;

namespace {

const fs::path golden_dir = fs::path(TVX_TEST_DATA) / "golden";

// Stores the low 16 bits of v at `at`, low byte first: 5001 is 0x1389 and becomes 89 13. Both
// bytes must already exist, because operator[] neither checks the position nor grows the string.
// Higher bits of v are dropped.
void put_le(std::string& bytes, size_t at, int v) {
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
}

// A query selecting cust.custname (10 characters) and balance = a calculated signed binary number
// of 9 digits and 2 decimals.
struct two_columns {
    // h must stay the first member: the initialisers below run in order of declaration and each
    // passes h on.
    query_header* h = new_query_header(nullptr);
    query_object* cust = new_query_object(h, "cust");
    query_field* name = new_query_field(h, "custname");
    query_field* balance = new_calc_field(h, "balance");
    two_columns() {
        h->h_flags |= QH_SELECT;
        name->object = cust;
        name->size_word = 10;
        name->element_length = 10;
        name->type = 'A';
        name->declared_type = 'A';
        std::strcpy(name->title, "Customer name");
        name->f_flags |= QF_OUTPUT;
        balance->size_word = fld_number_size(FLD_BINARY, 9, 2, true);
        balance->element_length = static_cast<int16_t>(fld_size_bytes(balance->size_word));
        balance->type = 'N';
        balance->f_flags |= QF_OUTPUT;
        // The selected list runs from h_selected through f_selected, and its order is the column
        // order: custname at offset 0, balance right behind its 10 bytes.
        h->h_selected = name;
        name->f_selected = balance;
    }
};

class extraction : public ::testing::Test {
protected:
    temp_dir tmp;
    scoped_env temp{"TEMP", tmp.str().c_str()};
    run_settings rs;
    run_state st;
    // Runs also when an assertion ended the test early, so no open extract is left behind; after
    // write_two_rows it is a second close.
    void TearDown() override { st.extract.close(); }

    // Drives the writer in the order it needs: create the file, fill the output buffer, write one
    // record per row, close. The close comes before the return so that callers read a complete
    // file.
    std::string write_two_rows() {
        two_columns q;
        // Must come before the buffer is made: it lays out the columns, and the buffer takes its
        // size from h_xtrsize.
        create_extract_file(q.h, rs, st);
        EXPECT_EQ(q.h->h_xtrsize, 10 + q.balance->element_length);
        EXPECT_EQ(q.balance->output_offset, 10);
        std::vector<unsigned char> out(size_t(q.h->h_xtrsize));
        // The header only points into the vector's memory, so the vector has to live until the
        // last write. Both rows reuse it, each overwriting both columns.
        q.h->h_outbuf = out.data();
        // Padded to exactly the column's 10 characters, since memcpy takes 10 bytes and adds
        // neither padding nor a terminator.
        const char* names[] = {"ACME Ltd  ", "Bolt & Co "};
        double values[] = {1234.5, -20.25};
        for (int i = 0; i < 2; ++i) {
            std::memcpy(out.data(), names[i], 10);
            num_pack(&values[i], q.balance->size_word, out.data() + 10);
            write_extract_record(q.h, st);
        }
        st.extract.close();
        return std::string(q.h->file_name);
    }
};

TEST_F(extraction, TwoColumnQueryWritesTheGoldenBytes) {
    std::string path = write_two_rows();
    EXPECT_EQ(fs::path(path).parent_path(), tmp.path());
    EXPECT_EQ(fs::path(path).filename().string().rfind("SE", 0), 0u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    fs::path golden = golden_dir / "two_columns.xtr";
    // An update run copies first and then compares the copy with its source. In a normal run every
    // byte counts, so nothing that changes between runs may enter the file.
    if (std::getenv("TVX_UPDATE_GOLDEN")) fs::copy_file(path, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(read_file(path), read_file(golden.string()));
}

TEST_F(extraction, ReaderGivesBackTheColumnsAndRows) {
    std::string path = write_two_rows();
    extract_reader r;
    ASSERT_EQ(r.open(path.c_str()), XF_OK);
    const extract_layout& l = r.layout();
    ASSERT_EQ(l.columns.size(), 2u);
    EXPECT_EQ(l.columns[0].name, "custname");
    EXPECT_EQ(l.columns[0].title, "Customer name");
    EXPECT_EQ(l.columns[0].declared_type, 'A');
    EXPECT_EQ(l.columns[1].name, "balance");
    EXPECT_EQ(l.columns[1].declared_type, 0);
    EXPECT_EQ(l.columns[1].title, "");
    EXPECT_EQ(l.columns[1].offset, 10);
    std::vector<unsigned char> rec;
    int rows = 0;
    while (r.next(rec) == 1) ++rows;
    EXPECT_EQ(rows, 2);
    // next also leaves the loop with -1 on a bad record, so the loop's end alone would not tell
    // the end of the rows from a failure.
    EXPECT_EQ(r.problem(), XF_OK);
}

TEST_F(extraction, KeepOptionWritesSextractInTheCurrentDirectory) {
    rs.keep_work_files = true;
    fs::path here = fs::current_path();
    // The file gets a relative name here, so the directory is switched only around the writing and
    // put back before the checks, ahead of the end of tmp.
    fs::current_path(tmp.path());
    std::string path = write_two_rows();
    fs::current_path(here);
    EXPECT_EQ(path, "Sextract");
    EXPECT_TRUE(fs::exists(tmp.path() / "Sextract"));
}

TEST(extraction_layout, NamesOfThirtyCharactersArrayColumnsAndUnnamedColumns) {
    query_header* h = new_query_header(nullptr);
    query_field* longname = new_query_field(h, "abcdefghijklmnopqrstuvwxyz0123");  // 30 characters
    longname->size_word = 4;
    longname->element_length = 4;
    longname->type = 'A';
    longname->declared_type = 'A';
    longname->occurs = 12;
    longname->f_flags |= QF_OUTPUT;
    query_field* unnamed = new_calc_field(h, nullptr);
    unnamed->size_word = 6;
    unnamed->element_length = 6;
    unnamed->type = 'A';
    unnamed->f_flags |= QF_OUTPUT;
    query_field* hidden = new_query_field(h, "hidden");  // a work column behind the output ones
    // Without QF_OUTPUT these 100 bytes must not count. The array column takes 12 * 4 = 48 bytes
    // and the unnamed one 6, so the record has 54 bytes in two columns.
    hidden->element_length = 100;
    hidden->occurs = 1;
    h->h_selected = longname;
    longname->f_selected = unnamed;
    unnamed->f_selected = hidden;
    EXPECT_EQ(unnamed->f_name, nullptr);
    EXPECT_EQ(unnamed->object, nullptr);
    EXPECT_EQ(unnamed->dict_index, -1);
    EXPECT_EQ(unnamed->occurs, 1);

    extract_layout l;
    ASSERT_EQ(extraction_layout(h, l, XF_MAX_RECORD_LENGTH), XF_OK);
    ASSERT_EQ(l.columns.size(), 2u);
    EXPECT_EQ(l.record_length, 12 * 4 + 6);
    EXPECT_EQ(unnamed->output_offset, 48);
    std::vector<unsigned char> b = extract_header_bytes(l);
    ASSERT_EQ(b.size(), size_t(XF_HEADER_SIZE + 2 * XF_DESC_SIZE));
    for (int at : std::initializer_list<int>{XFH_RECORD_COUNT, XFH_RECORD_COUNT + 1, XFH_RESERVED1, XFH_RESERVED1 + 1, XFH_RESERVED2,
                   XFH_RESERVED2 + 1})
        EXPECT_EQ(b[at], 0) << at;
    const unsigned char* d0 = b.data() + XF_HEADER_SIZE;
    const unsigned char* d1 = d0 + XF_DESC_SIZE;
    // A name of full length leaves no room for a terminator, so it is read by size. The heading
    // has room for one and is read as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d0 + XFD_NAME), XFD_NAME_SIZE),
              "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d0 + XFD_HEADING)), "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(d0[XFD_OCCURS], 12);
    for (const unsigned char* d : {d0, d1}) {
        EXPECT_EQ(d[XFD_HEADING + XFD_HEADING_SIZE - 1], 0);
        EXPECT_EQ(d[XFD_TITLE + XFD_TITLE_SIZE - 1], 0);
    }
    for (int i = 0; i < XFD_NAME_SIZE; ++i) EXPECT_EQ(d1[XFD_NAME + i], 0);
    EXPECT_EQ(d1[XFD_HEADING], 0);
    EXPECT_EQ(d1[XFD_DECLARED_TYPE], 0);
    EXPECT_EQ(d1[XFD_TITLE], 0);
}

// The compile-time check: more columns than the formatters read, or a record longer than they
// accept (including one whose length would not fit the file's 16-bit word), is an error before
// anything runs.
struct check_case {
    const char* name;
    // The record length is columns * occurs * element, for example 2 * 10 * 250 = 5000.
    int columns, occurs, element;
    // The report writer accepts one byte less: 5000 passes without this flag and fails with it,
    // while 4999 passes.
    bool report_format;
    bool ok;
};

class extraction_check : public ::testing::TestWithParam<check_case> {};

TEST_P(extraction_check, RefusesWhatTheFormattersRefuse) {
    const check_case& c = GetParam();
    query_header* h = new_query_header(nullptr);
    query_field* prev = nullptr;
    for (int i = 0; i < c.columns; ++i) {
        query_field* f = new_query_field(h, ("c" + std::to_string(i)).c_str());
        f->occurs = static_cast<int16_t>(c.occurs);
        f->element_length = static_cast<int16_t>(c.element);
        f->size_word = static_cast<uint16_t>(c.element);
        f->type = 'A';
        f->f_flags |= QF_OUTPUT;
        if (prev) prev->f_selected = f;
        else h->h_selected = f;
        prev = f;
    }
    diag_reset_file();
    // diag_errors is a running count, so only the difference belongs to this check: exactly one
    // error for a refused record.
    int errors = diag_errors;
    int r = check_extraction_record(h, c.report_format);
    EXPECT_EQ(r, c.ok ? 0 : -1);
    EXPECT_EQ(diag_errors - errors, c.ok ? 0 : 1);
    if (!c.ok) {
        EXPECT_EQ(h->h_xtrsize, 0) << "no wrapped length is kept";
    }
}

// The wrapping case is 3 * 100 * 220 = 66000 bytes. Cut to 16 bits that is 464, which would look
// acceptable, so the length must be checked before it is narrowed.
INSTANTIATE_TEST_SUITE_P(
    cases, extraction_check,
    ::testing::Values(check_case{"FiftyColumns", 50, 1, 10, false, true},
                      check_case{"FiftyOneColumns", 51, 1, 10, false, false},
                      check_case{"NoColumn", 0, 1, 10, false, false},
                      check_case{"RecordOf5000", 2, 10, 250, false, true},
                      check_case{"RecordOf5000ForTheReportWriter", 2, 10, 250, true, false},
                      check_case{"RecordOf4999ForTheReportWriter", 1, 1, 4999, true, true},
                      check_case{"RecordOf5001", 1, 1, 5001, false, false},
                      check_case{"RecordThatWrapsSixteenBits", 3, 100, 220, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged headers and descriptors, each refused for its own reason.
struct damage_case {
    const char* name;
    int at;      // byte offset in the file
    int value;   // 16-bit little-endian value written there; -1: cut the file to `at` bytes
    int problem;
};

// Takes the parameter through WithParamInterface because extraction already derives from
// testing::Test; TestWithParam would bring in a second one.
class extraction_damage : public extraction, public ::testing::WithParamInterface<damage_case> {};

TEST_P(extraction_damage, ReaderRefusesTheFile) {
    const damage_case& c = GetParam();
    std::string path = write_two_rows();
    std::string bytes = read_file(path);
    if (c.value == -1) bytes.resize(size_t(c.at));
    else put_le(bytes, size_t(c.at), c.value);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    extract_reader r;
    EXPECT_EQ(r.open(path.c_str()), c.problem) << extract_problem_text(c.problem);
}

constexpr int D1 = int(XF_HEADER_SIZE) + int(XF_DESC_SIZE);  // the second descriptor

// Most values lie just past a limit. Offset 11 moves balance one byte over the end of the record;
// occurs 2 doubles its length from offset 10. Three fields are a legal count, but the file is too
// short for a third descriptor. 0xFFFF and 0x8000 are negative when taken as signed 16-bit values.
INSTANTIATE_TEST_SUITE_P(
    cases, extraction_damage,
    ::testing::Values(damage_case{"BadMagic", XFH_MAGIC, 0x2346, XF_BAD_MAGIC},
                      damage_case{"BigEndianMagic", XFH_MAGIC, 0x4523, XF_BAD_MAGIC},
                      damage_case{"NoFields", XFH_FIELD_COUNT, 0, XF_BAD_FIELD_COUNT},
                      damage_case{"NegativeFieldCount", XFH_FIELD_COUNT, 0xFFFF, XF_BAD_FIELD_COUNT},
                      damage_case{"FiftyOneFields", XFH_FIELD_COUNT, 51, XF_BAD_FIELD_COUNT},
                      damage_case{"ZeroRecordLength", XFH_RECORD_LENGTH, 0, XF_BAD_RECORD_LENGTH},
                      damage_case{"RecordLength5001", XFH_RECORD_LENGTH, 5001, XF_BAD_RECORD_LENGTH},
                      damage_case{"WrappedRecordLength", XFH_RECORD_LENGTH, 0x8000, XF_BAD_RECORD_LENGTH},
                      damage_case{"ThreeFieldsForTwoDescriptors", XFH_FIELD_COUNT, 3, XF_SHORT_FILE},
                      damage_case{"OffsetOutsideTheRecord", D1 + XFD_OFFSET, 11, XF_BAD_DESCRIPTOR},
                      damage_case{"ElementsBeyondTheRecord", D1 + XFD_OCCURS, 2, XF_BAD_DESCRIPTOR},
                      damage_case{"RecordLongerThanItsColumns", XFH_RECORD_LENGTH, 30, XF_BAD_DESCRIPTOR},
                      damage_case{"HeaderCutOff", 7, -1, XF_SHORT_FILE},
                      damage_case{"DescriptorCutOff", D1 + 100, -1, XF_SHORT_FILE}),
    [](const auto& info) { return std::string(info.param.name); });

// The record count is the 16-bit word at its offset; the word after it is reserved, so a value
// there changes nothing (a reader of 32 bits would read 65537 records here).
TEST_F(extraction, RecordCountIsSixteenBits) {
    std::string path = write_two_rows();
    std::string bytes = read_file(path);
    // The file still holds two rows, so the 0 from the second next shows that this count ends the
    // reading, not the end of the file.
    put_le(bytes, XFH_RECORD_COUNT, 1);
    put_le(bytes, XFH_RESERVED1, 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    extract_reader r;
    ASSERT_EQ(r.open(path.c_str()), XF_OK);
    EXPECT_EQ(r.layout().record_count, 1);
    std::vector<unsigned char> rec;
    EXPECT_EQ(r.next(rec), 1);
    EXPECT_EQ(r.next(rec), 0);
}

TEST_F(extraction, RecordCutOffByTheEndOfTheFileIsAProblem) {
    std::string path = write_two_rows();
    std::string bytes = read_file(path);
    // Takes one byte from the second row only. The header and descriptors stay whole, so open
    // succeeds and the damage shows when next reaches that row.
    bytes.pop_back();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    extract_reader r;
    ASSERT_EQ(r.open(path.c_str()), XF_OK);
    std::vector<unsigned char> rec;
    EXPECT_EQ(r.next(rec), 1);
    EXPECT_EQ(r.next(rec), -1);
    EXPECT_EQ(r.problem(), XF_SHORT_RECORD);
}

}  // namespace
