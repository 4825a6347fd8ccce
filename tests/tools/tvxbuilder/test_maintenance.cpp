// A generated maintenance screen over a SQLite table, run by the real engine on scripted keys:
// a record is added, found, corrected and deleted, and the table's rows are read back with
// SQLite after each run.
#include <sqlite3.h>

#include <fstream>

#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tests/support/cases.h"

namespace {

// The rows of the table as "no|name" lines (its columns in record order), read with SQLite
// itself.
std::string table_rows(const std::string& db, const std::string& table) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return "cannot open " + db;
    }
    sqlite3_stmt* st = nullptr;
    // The table's stored name carries its schema ("schema.table", one identifier).
    std::string stored = table;
    if (sqlite3_prepare_v2(h, "select name from sqlite_master where type = 'table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (n == table || (n.size() > table.size() && n.compare(n.size() - table.size() - 1, std::string::npos, "." + table) == 0))
                stored = n;
        }
    sqlite3_finalize(st);
    st = nullptr;
    std::string sql = "select * from \"" + stored + "\"";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); i++) {
                const unsigned char* t = sqlite3_column_text(st, i);
                std::string v = t ? reinterpret_cast<const char*>(t) : "";
                while (!v.empty() && v.back() == ' ') v.pop_back();
                row += (row.empty() ? "" : "|") + v;
            }
            out += row + "\n";
        }
    } else {
        out = std::string("no table: ") + sqlite3_errmsg(h);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

std::string sqlite_file(const std::string& root) {
    for (const auto& e : fs::recursive_directory_iterator(root + "/data"))
        if (e.path().extension() == ".db") return e.path().string();
    return "";
}

}  // namespace

TEST(builder_maintenance, a_generated_screen_adds_finds_corrects_and_deletes_a_record) {
    generation g;
    g.s.name = "maint";
    g.s.heading = "Members";
    g.objects.push_back(gen_object{"members", "", 'I', 0});
    g.fields = {field("mem_no", 4, 'N'), field("mem_name", 10)};
    ASSERT_TRUE(generate_screens(g, false));
    std::string program = "object members type indexed file \"gen_members\"\n"
                          "  record mem_no pic 9(4) mem_name pic x(10) end-record\n"
                          "  key is mem_no unique\n"
                          "procedure members_run\n"
                          "  open members\n  on error\n    open members create\n  end-on\n"
                          "  do maint\nend-procedure\n" +
                          g.out;
    engine_root root;
    scoped_env database("TVXDATABASE", "@members");
    scoped_env engine("TVXDBENGINE", nullptr);
    fs::create_directories(root.root() + "/data");
    std::string path = root.dir() + "/members_run.spl";
    std::ofstream(path) << program;
    ASSERT_EQ(root.compile(path), 0) << read_file(root.dir() + "/members_run.err");
    // The table's rows after a run of the program on the keys, each run on the same database.
    auto rows_after = [&](const char* keys) {
        std::string script = root.dir() + "/keys.txt", log = root.dir() + "/log.txt";
        std::ofstream(script) << keys << "\n";
        fs::remove(log);
        scoped_env k("TVXKEYSCRIPT", script.c_str());
        scoped_env l("TVXKEYLOG", log.c_str());
        run_result r = root.run_raw("members_run", 60);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log() << read_file(log);
        return table_rows(sqlite_file(root.root()), "gen_members");
    };
    expect_results<const char*, std::string>(rows_after, {
        // Add.
        {"Right Enter \"42\" Enter \"ada\" Enter Enter Esc Esc Esc", "42|ada\n"},
        // Find and correct; the mode bar: Find, Entry, Remove, Correct.
        {"Enter \"42\" Enter Right Right Right Enter Enter \"bob\" Enter Enter Esc Esc Esc", "42|bob\n"},
        // Find and delete.
        {"Enter \"42\" Enter Right Right Enter \"y\" Esc Esc Esc", ""},
    });
}
