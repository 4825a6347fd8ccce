// The catalogue result sets of the real tvxdatasrv, through the test client, over a dictionary
// with a hidden object, an array field, keys with and without duplicates, and a table that the
// permission table denies: rows compared with golden hex dumps, and the denied table absent
// from every op.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/db_perm.h"
#include "files/dict.h"
#include "files/io.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "tests/files/dict_support.h"
#include "tests/services/odbc_client.h"
#include "tests/support/cases.h"
#include "tests/support/support.h"
#include "tests/support/golden.h"
#include "tests/support/hex_text.h"

namespace fs = std::filesystem;

namespace {

// Size words: 8 and 30 characters; 4 and 6 digits; 8.2 signed; date; time.
constexpr int A8 = 8, A30 = 30, N4 = 0x2080, N6 = 0x20C0, N82 = 0x2502, DATE = 8320, TIME = 8448;

// The fixture's dictionary: CUST-MAIN (unique key 1, a second key with duplicates), CUST-NOTES
// (an array of 3), ORDERS (key 1 with duplicates), a hidden object, and SECRET-T (denied).
dict_content catalogue_dictionary() {
    dict_content d;
    d.objects = {{"CUST-MAIN", 1, 40, "custmain", 'I', '4', ' ', ' '},
                 {"CUST-NOTES", 2, 20, "custnote", 'I', '4', ' ', ' '},
                 {"ORDERS", 3, 12, "orders", 'I', '4', ' ', ' '},
                 {"SECRET-T", 4, 8, "secret", 'I', '4', ' ', ' '},
                 {"~HIDDEN", 5, 8, "hidden", 'I', '4', ' ', ' '},
                 {"ZONES", 6, 8, "zones", 'S', '4', ' ', ' '}};
    d.fields = {{"CUST-CODE", 1, A8, -1, 'A', 1, ""},  {"CUST-NAME", 2, A30, -1, 'A', 1, ""}, {"BALANCE", 3, N82, -1, 'N', 1, ""},
                {"NOTE-NO", 4, N4, -1, 'N', 1, ""},    {"AMOUNT", 5, N6, -1, 'N', 3, ""},  {"NOTE-DATE", 6, DATE, -1, 'D', 1, ""},
                {"NOTE-TIME", 7, TIME, -1, 'T', 1, ""}, {"ORDER-NO", 8, N6, -1, 'N', 1, ""},  {"SECRET-ID", 9, A8, -1, 'A', 1, ""},
                {"ZONE", 10, A8, -1, 'A', 1, ""}};
    d.members = {{1, 1, 0},  {1, 2, 8},  {1, 3, 38}, {2, 4, 0}, {2, 5, 2}, {2, 6, 14}, {2, 7, 16},
                 {3, 8, 0},  {3, 1, 4},  {4, 9, 0},  {5, 10, 0}, {6, 10, 0}};
    d.keys = {{1, 1, 0, {{1, false}}},
              {1, 2, 1, {{2, false}, {3, true}}},
              {3, 1, 1, {{1, false}}},
              {3, 2, 0, {{8, true}}},
              {4, 1, 0, {{9, false}}}};
    return d;
}

// Descriptions of objects and fields (the dictionary rows' documentation text).
struct described {
    std::string name, text;
};
const std::vector<described> object_docs = {{"CUST-MAIN", "Customer master"}};
const std::vector<described> field_docs = {{"CUST-CODE", "Customer code"}};

// Makes the dictionary: the object and field tables with their descriptions, the rest as given.
int make_dictionary(dict_content d, const std::string& prefix) {
    dict_content rest = d;
    rest.skip = {DT_OBJECT, DT_FIELD};
    if (int rc = rest.make(prefix)) return rc;
    for (int t : {DT_OBJECT, DT_FIELD}) {
        std::vector<std::vector<unsigned char>> rows;
        if (t == DT_OBJECT)
            for (auto& o : d.objects) {
                rows.push_back(object_record(o));
                for (auto& doc : object_docs)
                    if (doc.name == o.name) put_text(&rows.back()[DO_DOC], doc.text, 40);
            }
        if (t == DT_FIELD)
            for (auto& f : d.fields) {
                rows.push_back(field_record(f));
                for (auto& doc : field_docs)
                    if (doc.name == f.name) put_text(&rows.back()[DF_DOC], doc.text, 40);
            }
        if (int rc = write_dict_table(prefix, t, rows)) return rc;
    }
    return 0;
}

// A user dictionary opened before the main one: an object of its own and CUST-MAIN again with
// other fields (the main dictionary's object is listed).
dict_content user_dictionary() {
    dict_content d;
    d.objects = {{"AAA-USER", 1, 8, "aaauser", 'I', '4', ' ', ' '}, {"CUST-MAIN", 2, 4, "ucust", 'I', '4', ' ', ' '}};
    d.fields = {{"USER-CODE", 1, A8, -1, 'A', 1, ""}, {"U-CODE", 2, 4, -1, 'A', 1, ""}};
    d.members = {{1, 1, 0}, {2, 2, 0}};
    d.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{2, false}}}};
    return d;
}

// The permission rules: every user in every database may use every object but those named SECRET*.
void write_permissions() {
    std::string path = db_perm_table_path();
    fs::create_directories(fs::path(path).parent_path());
    unsigned char* image = db_perm_table_image();
    ASSERT_NE(image, nullptr);
    int h = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>(path.c_str()), 0, db_perm_table_keys(),
                        DBP_KEY_COUNT, image);
    ASSERT_GE(h, 0) << iserrno;
    for (auto [letter, object] : {std::pair<char, const char*>{'G', "*"}, {'D', "SECRET*"}}) {
        std::vector<unsigned char> rec(DBP_RECORD_SIZE + 1, ' ');
        rec[DBP_USER] = '*';
        rec[DBP_DATABASE] = '*';
        rec[DBP_REC_TYPE] = static_cast<unsigned char>(letter);
        std::memcpy(&rec[DBP_OBJECT], object, std::strlen(object));
        ASSERT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, h, rec.data(), DBP_RECORD_SIZE, nullptr, 0, image), 0) << iserrno;
    }
    io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, 0, nullptr, 0, image);
    db_perm_reset();
}

std::string hex_rows(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += hex_text(r) + "\n";
    return out;
}

// Compares the rows with tests/services/golden/<name>.hex; TVX_UPDATE_GOLDEN=1 rewrites it.
void expect_golden_rows(const std::vector<std::string>& rows, const std::string& name) {
    std::string path = std::string(TVX_TEST_DATA) + "/golden/" + name + ".hex";
    expect_golden_file(path, hex_rows(rows));
}

class odbc_catalogue : public ::testing::Test {
protected:
    static temp_dir* tmp;
    static std::string root, dict, user_dict;

    static void SetUpTestSuite() {
        tmp = new temp_dir;
        root = tmp->str() + "/root";
        fs::create_directories(root + "/lib");
        tmp->write("root/lib/tvxuser", "admin:9:N::Admin::A::::\n");
        ASSERT_EQ(std::system(("printf 'secret\\n' | TALVEX='" + root + "' '" + TVX_BIN_DIR + "/tvxpasswd' admin")
                                  .c_str()),
                  0);
        scoped_env talvex("TALVEX", root.c_str());
        install_root();
        fs::create_directories(root + "/dict");
        dict = root + "/dict/d_";
        ASSERT_EQ(make_dictionary(catalogue_dictionary(), dict), 0);
        fs::create_directories(root + "/udict");
        user_dict = root + "/udict/u_";
        ASSERT_EQ(make_dictionary(user_dictionary(), user_dict), 0);
        close_dictionaries();
        write_permissions();
        // The database session of this process is closed: the next suite opens its own.
        rdbms_reset();
    }
    static void TearDownTestSuite() {
        rdbms_reset();
        delete tmp;
        tmp = nullptr;
    }

    std::unique_ptr<odbc_client> server = std::make_unique<odbc_client>();
    odbc_client& client() { return *server; }
    void SetUp() override { start(false); }
    // Starts the server and connects; with both, the user and the main dictionary are open.
    void start(bool both) {
        std::vector<std::string> env = {"TALVEX=" + root, "TVXDICT=" + dict, "TVXUSRDICT", "TVXDISTDICT", "NETTALVEX",
                                        "TVXDATASRV_TRACE_DIR"};
        if (both) env[2] = "TVXUSRDICT=" + user_dict;
        ASSERT_TRUE(client().start(env));
        ASSERT_EQ(client().connect(std::string("DSN=talvex;UID=admin;PWD=secret") + (both ? ";DNO=2" : "")).status, 0);
        ASSERT_EQ(client().call(OP_NEW_STATEMENT, 0).count, 1);
    }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "server output:\n%s\n", client().server_errors().c_str());
        client().call(OP_DISCONNECT, 0);
        EXPECT_EQ(client().exit_code(), 0);
    }

    // The rows of a catalogue request, fetched until the end status.
    std::vector<std::string> rows(int op, const std::string& args, int* columns = nullptr) {
        odbc_reply r = client().call(op, 1, args);
        EXPECT_EQ(r.status, 0) << r.payload;
        if (columns) *columns = r.count;
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) {
            odbc_reply f = client().call(OP_FETCH, 1);
            if (f.status != 0) {
                EXPECT_EQ(f.status, -1);
                EXPECT_EQ(f.count, ODBC_END_OF_DATA);
                break;
            }
            out.push_back(f.payload);
        }
        return out;
    }
    // The text of a column of a row, without its NUL padding.
    static std::string text(const std::string& row, int offset, int length) {
        std::string s = row.substr(size_t(offset), size_t(length));
        return s.substr(0, s.find('\0'));
    }
};
temp_dir* odbc_catalogue::tmp = nullptr;
std::string odbc_catalogue::root, odbc_catalogue::dict, odbc_catalogue::user_dict;

TEST_F(odbc_catalogue, table_lists) {
    struct tables_case {
        const char* args;
        std::vector<std::string> names;
    };
    const std::vector<tables_case> cases = {
        {"%,,,", {}},                 // no catalogues
        {",%,,", {}},                 // no owners
        {",,,", {"CUST_MAIN", "CUST_NOTES", "ORDERS", "ZONES"}},
        {"", {"CUST_MAIN", "CUST_NOTES", "ORDERS", "ZONES"}},
        {",,CUST%,", {"CUST_MAIN", "CUST_NOTES"}},
        {",,CUST_MAIN,", {"CUST_MAIN"}},
        {",,CUST,", {}},              // an exact name lists that object only
        {",,%,view", {}},
        {",,%,'TABLE'", {"CUST_MAIN", "CUST_NOTES", "ORDERS", "ZONES"}},
        {",,%,'VIEW','TABLE'", {}},   // cut at ','
        {"x,,%,", {}},
        {",,SECRET%,", {}},           // denied
        {",,SECRET_T,", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        int columns = 0;
        std::vector<std::string> got = rows(OP_TABLES, c.args, &columns);
        EXPECT_EQ(columns, 5);
        std::vector<std::string> names;
        for (const auto& r : got) {
            ASSERT_EQ(r.size(), 78u);
            EXPECT_EQ(text(r, 32, 6), "TABLE");
            names.push_back(text(r, 2, 30));
        }
        EXPECT_EQ(names, c.names);
    }
    std::vector<std::string> types = rows(OP_TABLES, ",,,%");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0], std::string(32, '\0') + "TABLE" + std::string(41, '\0'));
    expect_golden_rows(rows(OP_TABLES, ",,CUST%,"), "tables_cust");
}

TEST_F(odbc_catalogue, column_lists) {
    std::vector<std::string> all = rows(OP_COLUMNS, ",,CUST%,%");
    std::vector<std::string> names;
    for (const auto& r : all) {
        ASSERT_EQ(r.size(), 146u);
        names.push_back(text(r, 2, 30) + "." + text(r, 32, 38) + " " + text(r, 72, 20));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CUST_MAIN.CUST_CODE CHAR", "CUST_MAIN.CUST_NAME CHAR",
                                               "CUST_MAIN.BALANCE DOUBLE", "CUST_NOTES.NOTE_NO SMALLINT",
                                               "CUST_NOTES.AMOUNT#1 INTEGER", "CUST_NOTES.AMOUNT#2 INTEGER",
                                               "CUST_NOTES.AMOUNT#3 INTEGER", "CUST_NOTES.NOTE_DATE DATE",
                                               "CUST_NOTES.NOTE_TIME TIME"}));
    expect_golden_rows(all, "columns_cust");
    std::vector<std::string> some = rows(OP_COLUMNS, ",,%,CUST_");
    names.clear();
    for (const auto& r : some) names.push_back(text(r, 2, 30) + "." + text(r, 32, 38));
    EXPECT_EQ(names, (std::vector<std::string>{"CUST_MAIN.CUST_CODE", "CUST_MAIN.CUST_NAME", "ORDERS.CUST_CODE"}));
    EXPECT_TRUE(rows(OP_COLUMNS, "x,,%,").empty());
}

TEST_F(odbc_catalogue, statistics_and_keys) {
    expect_golden_rows(rows(OP_STATISTICS, ",,CUST_MAIN,"), "statistics_cust_main");
    // Key 1 of ORDERS allows duplicates: with kind U the rows start with key 2.
    std::vector<std::string> unique = rows(OP_STATISTICS, ",,ORDERS,U");
    ASSERT_EQ(unique.size(), 1u);
    EXPECT_EQ(text(unique[0], 35, 10), "index_2");
    EXPECT_EQ(text(unique[0], 49, 30), "ORDER_NO");
    EXPECT_EQ(unique[0][79], 'D');
    EXPECT_TRUE(rows(OP_STATISTICS, ",,ZONES,").empty());  // not an indexed file

    std::vector<std::string> special = rows(OP_SPEC_COLUMNS, ",,ORDERS,R");
    ASSERT_EQ(special.size(), 1u);  // the first key without duplicates
    EXPECT_EQ(text(special[0], 2, 30), "ORDER_NO");
    std::vector<std::string> primary = rows(OP_PRIMARY_KEYS, ",,CUST_MAIN");
    ASSERT_EQ(primary.size(), 1u);
    EXPECT_EQ(text(primary[0], 32, 38), "CUST_CODE");
    std::vector<std::string> foreign = rows(OP_FOREIGN_KEYS, ",,CUST_MAIN,,,ORDERS");
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_EQ(foreign[0].size(), 148u);
    EXPECT_EQ(text(foreign[0], 72, 30), "ORDERS");
    EXPECT_EQ(text(foreign[0], 102, 38), "CUST_CODE");
    EXPECT_TRUE(rows(OP_FOREIGN_KEYS, ",,CUST_MAIN,,,CUST_NOTES").empty());
}

TEST_F(odbc_catalogue, type_info) {
    std::vector<std::string> all = rows(OP_TYPE_INFO, "");
    std::vector<std::string> names;
    for (const auto& r : all) names.push_back(text(r, 0, 20));
    EXPECT_EQ(names, (std::vector<std::string>{"CHAR", "DOUBLE", "INTEGER", "SMALLINT", "DATE", "TIME", "TIMESTAMP"}));
    expect_golden_rows(all, "type_info_all");
    std::vector<std::string> date = rows(OP_TYPE_INFO, "D");
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0], all[4]);
    EXPECT_TRUE(rows(OP_TYPE_INFO, "Q").empty());
}

TEST_F(odbc_catalogue, a_denied_table_appears_in_no_op) {
    struct denied_case {
        int op;
        const char* args;
    };
    for (const denied_case& c : std::vector<denied_case>{{OP_TABLES, ",,SECRET_T,"},
                                                         {OP_COLUMNS, ",,SECRET%,"},
                                                         {OP_COLUMNS, ",,SECRET_T,"},
                                                         {OP_SPEC_COLUMNS, ",,SECRET_T,R"},
                                                         {OP_STATISTICS, ",,SECRET_T,"},
                                                         {OP_PRIMARY_KEYS, ",,SECRET_T"},
                                                         {OP_FOREIGN_KEYS, ",,SECRET_T,,,CUST_MAIN"},
                                                         {OP_FOREIGN_KEYS, ",,CUST_MAIN,,,SECRET_T"}}) {
        SCOPED_TRACE(c.args);
        EXPECT_TRUE(rows(c.op, c.args).empty()) << c.op;
    }
    // Every column of every listed table: none is the denied table's.
    for (const auto& r : rows(OP_COLUMNS, ",,,")) EXPECT_NE(text(r, 2, 30), "SECRET_T");
}

TEST_F(odbc_catalogue, two_dictionaries_are_merged_by_name) {
    // The server of this test opens the user and the main dictionary.
    client().call(OP_DISCONNECT, 0);
    ASSERT_EQ(client().exit_code(), 0);
    server = std::make_unique<odbc_client>();
    start(true);
    std::vector<std::string> names;
    for (const auto& r : rows(OP_TABLES, ",,,")) names.push_back(text(r, 2, 30));
    EXPECT_EQ(names, (std::vector<std::string>{"AAA_USER", "CUST_MAIN", "CUST_NOTES", "ORDERS", "ZONES"}));
    // CUST-MAIN of both: the main dictionary's (the second open) is the one listed.
    names.clear();
    for (const auto& r : rows(OP_COLUMNS, ",,CUST_MAIN,")) names.push_back(text(r, 32, 38));
    EXPECT_EQ(names, (std::vector<std::string>{"CUST_CODE", "CUST_NAME", "BALANCE"}));
}

TEST_F(odbc_catalogue, columns_are_described) {
    ASSERT_EQ(client().call(OP_STATISTICS, 1, ",,CUST_MAIN,").count, 13);
    std::vector<odbc_reply> info = client().call_until_closing(OP_COL_INFO, 1);
    ASSERT_EQ(info.size(), 14u);
    std::string layout;
    for (size_t i = 0; i + 1 < info.size(); ++i) {
        const std::string& p = info[i].payload;
        char line[80];
        std::snprintf(line, sizeof line, "%d %s %d %d %c %04x\n", info[i].count, p.substr(OCD_NAME).c_str(),
                      get_be16(p.data() + OCD_OFFSET), get_be16(p.data() + OCD_LENGTH), p[OCD_TYPE],
                      get_be16(p.data() + OCD_SIZE));
        layout += line;
    }
    EXPECT_EQ(layout,
              "1 TABLE_QUALIFIER 0 1 A 0001\n2 TABLE_OWNER 1 1 A 0001\n3 TABLE_NAME 2 30 A 001e\n"
              "4 NON_UNIQUE 32 2 N 2080\n5 INDEX_QUALIFIER 34 1 A 0001\n6 INDEX_NAME 35 10 A 000a\n"
              "7 TYPE 45 2 N 2080\n8 SEQ_IN_INDEX 47 2 N 2080\n9 COLUMN_NAME 49 30 A 001e\n"
              "10 COLLATION 79 1 A 0001\n11 CARDINALITY 80 4 N 2100\n12 PAGES 84 4 N 2100\n"
              "13 FILTER_CONDITION 88 1 A 0001\n");
}

// The SQL compile refuses a denied table whether it is named directly or through an alias; a
// permitted one compiles, and a fault of its dictionary entry answers with its text.
TEST_F(odbc_catalogue, a_denied_table_is_refused_by_a_query) {
    // The reply's status, and the error text of a refusal.
    using outcome = std::pair<int, std::string>;
    auto executed = [&](const char* text) {
        odbc_reply r = client().call(OP_EXECUTE, 1, text);
        return outcome(r.status, r.status != 0 ? r.payload : "");
    };
    expect_results<const char*, outcome>(executed, {
        {"SELECT secret_id FROM secret_t", {-1, "ERROR  You are not permitted access to this object - 'secret_t'"}},
        {"SELECT s.secret_id FROM secret_t s", {-1, "ERROR  You are not permitted access to this object - 'secret_t'"}},
        {"SELECT order_no, cust_code FROM orders", {0, ""}},
        // The fixture's CUST-MAIN is longer than its record: the dictionary fault is the reply's text.
        {"SELECT cust_code FROM cust_main", {-1, "ERROR  dict_err: record size wrong for object 'cust_main'"}},
    });
}

}  // namespace
