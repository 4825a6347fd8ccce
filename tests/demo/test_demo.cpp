// The order-entry application of examples/orders, run by scripts/demo as `make demo` runs it
// without a display: the key script's session, the day's posting in batch mode and the sales
// report. The final rows of the database and the report's XML are compared with golden files,
// on SQLite and on the private PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

struct demo_run {
    int status = -1;
    std::string output, app, xml, xsl;
};

// Runs scripts/demo into a folder of its own with the database settings given.
demo_run run_demo(const temp_dir& dir, const std::string& settings) {
    demo_run r;
    std::string work = dir.str() + "/demo";
    r.app = work + "/app";
    r.status = run_command("cd '" TVX_SOURCE_DIR "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TVXDBENGINE -u TVXDATABASE " +
                               settings + " TVXDEMODIR='" + work + "' sh scripts/demo '" TVX_BUILD_DIR "' --no-display 2>&1",
                           &r.output);
    if (fs::is_directory(r.app))
        for (const auto& e : fs::directory_iterator(r.app)) {
            if (e.path().extension() == ".xml") r.xml = e.path().string();
            if (e.path().extension() == ".xsl") r.xsl = e.path().string();
        }
    return r;
}

// What is compared: the rows, and the XML with its file names and folder made neutral.
void expect_demo_results(const demo_run& r) {
    ASSERT_EQ(r.status, 0) << r.output;
    expect_folder_golden("orders_rows.txt", read_file(r.app + "/orders_rows.txt"));
    expect_folder_golden("post_orders.txt", read_file(r.app + "/post_orders.txt"));
    // The orders' grid after the sort by the largest total and the filter on the new orders.
    expect_folder_golden("orders_grid.txt", read_file(r.app + "/orders_grid.txt"));
    ASSERT_FALSE(r.xml.empty()) << r.output;
    ASSERT_FALSE(r.xsl.empty()) << r.output;
    std::string xml = read_file(r.xml);
    replace_all(xml, fs::path(r.xsl).filename().string(), "REPORT.xsl");
    replace_all(xml, "<data_dir>" + r.app + "</data_dir>", "<data_dir>DATA_DIR</data_dir>");
    expect_folder_golden("sales_report.xml", xml);
    // What the demonstration says it did.
    for (const std::string& said : std::vector<std::string>{"customer added: customer 1006 Alan Turing Manchester 12000.00 128.00",
                             "order entered:  order 5 1006 day 0 P 128.00",
                             "orders grid sorted by Total, descending:\n    4 | 1001 | Ada Lovelace | day 0 | N | 129.00\n",
                             "orders grid filtered on Status = N:\n    4 | 1001 | Ada Lovelace | day 0 | N | 129.00\n", "posting: held order 3 of 1002: over the credit limit",
                             "posting: 2 posted, 1 held, 257.00", "all customers: 538.00 (5 orders)", "1006 Alan Turing: 128.00 (1 order)", "XML report: " + r.xml})
        EXPECT_NE(r.output.find(said), std::string::npos) << said << "\n" << r.output;
}

// The lines of a frame description that the shooter wrote ("%name"), by their first word.
std::vector<std::string> described(const std::string& file, const std::string& kind) {
    std::vector<std::string> out;
    std::string text = read_file(file), prefix = kind + " ";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
        at = end + 1;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line, char separator = '|') {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t end; (end = line.find(separator, at)) != std::string::npos; at = end + 1) out.push_back(line.substr(at, end - at));
    out.push_back(line.substr(at));
    return out;
}

std::string artifact(const std::string& name) { return std::string(TVX_ARTIFACTS) + "/" + name; }

// Today's and yesterday's dates as the databases write them ("2026-12-28 00:00:00").
std::string iso_day(int days_back) {
    std::time_t now = std::time(nullptr) - days_back * 86400;
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d 00:00:00", &tm);
    return buf;
}

// What another SQL program shows of the orders: the columns by their fields' names, the dates
// as dates (the first order of yesterday, the new one of today).
void expect_readable_orders(const std::string& shown) {
    EXPECT_NE(shown.find("ord_no|ord_cust|ord_date|ord_status|ord_total"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1|1001|" + iso_day(1) + "|P|94"), std::string::npos) << shown;
    EXPECT_NE(shown.find("5|1006|" + iso_day(0) + "|P|128"), std::string::npos) << shown;
}

}  // namespace

// A picture of each screen of the application, taken in tvxrun's main frame under the offscreen
// platform, saved as build artifacts (demo_*.png) for a person to look at.
TEST(demo, pictures_of_the_application_screens) {
    temp_dir dir;
    demo_run r = run_demo(dir, "");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> shots = {"menu", "customer", "lookup", "orders", "orders_sorted", "order", "order_line", "confirm"};
    for (const std::string& s : shots) fs::remove(std::string(TVX_ARTIFACTS) + "/demo_" + s + ".png");
    // The menu (the menu tree has the focus at first: a letter selects its option there and
    // Enter opens it); the customer form on Carl Gauss; the look-up list of the customers (F2, then its
    // Select); the orders' grid; a new order with a line of ten belts; its confirmation, answered
    // No; the orders' grid again, sorted by the largest total from the Total column's menu (Sort,
    // Descending); then Escape until the program ends (the last one, or Quit, leaves the menu).
    std::string steps =
        "@demo_menu %demo_menu c <Enter> f 1003 <Enter> @demo_customer f <F2> @demo_lookup <Enter> <Esc> o @demo_orders <Esc> n 1001 <Enter> "
        "@demo_order BELT <Enter> 10 @demo_order_line <Enter> <Esc> @demo_confirm n o ^Total s d @demo_orders_sorted "
        "%demo_orders_sorted "
        "<Esc> <Esc> q";
    std::string out;
    int status = run_command("cd '" + r.app + "' && TALVEX='" + dir.str() + "/demo/root' TVXDATABASE=@orders TVXDICT=dict/orders_ " +
                                 "TVXPATH= XDG_CONFIG_HOME='" + dir.str() + "/config' QT_QPA_PLATFORM=offscreen TVXSHOTDIR='" TVX_ARTIFACTS "' TVXSHOTS='" + steps +
                                 "' timeout -k 10 120 '" TVX_SHOOTER "' orders 2>&1",
                             &out);
    EXPECT_EQ(status, 0) << out;
    for (const std::string& s : shots) {
        std::string file = std::string(TVX_ARTIFACTS) + "/demo_" + s + ".png";
        EXPECT_TRUE(fs::exists(file) && fs::file_size(file) > 1000) << file << "\n" << out;
    }
    // The order was not confirmed: the rows are those the demonstration left.
    std::string rows;
    run_command("cd '" + r.app + "' && TALVEX='" + dir.str() + "/demo/root' TVXDATABASE=@orders TVXDICT=dict/orders_ TVXPATH= '" +
                    dir.str() + "/demo/root/bin/tvxrun' -b orders_dump 2>&1",
                &rows);
    EXPECT_EQ(read_file(r.app + "/orders_rows.txt"), read_file(golden_path("orders_rows.txt"))) << rows;

    // Every tool-bar button has its icon and its command's own text, never a number.
    std::vector<std::string> tools = described(artifact("demo_menu.txt"), "tool");
    EXPECT_EQ(tools.size(), 27u);
    for (const std::string& t : tools) {
        std::vector<std::string> f = fields(t);
        ASSERT_EQ(f.size(), 3u) << t;
        EXPECT_FALSE(f[0].empty()) << t;
        EXPECT_NE(f[0].find_first_not_of("0123456789"), std::string::npos) << t;
        EXPECT_EQ(f[1], f[0]) << t;
        EXPECT_EQ(f[2], "1") << "no icon: " << t;
    }
    // The menu tree's pane shows its captions whole, each with its picture.
    std::vector<std::string> tree = described(artifact("demo_menu.txt"), "tree");
    EXPECT_GE(tree.size(), 6u);
    for (const std::string& t : tree) {
        std::vector<std::string> f = fields(t);
        ASSERT_EQ(f.size(), 3u) << t;
        EXPECT_EQ(f[1], "1") << "cut: " << t;
        EXPECT_EQ(f[2], "1") << "no picture: " << t;
    }
    // After the descending sort by Total its heading has the mark, and no other heading has one.
    std::vector<std::string> headings = described(artifact("demo_orders_sorted.txt"), "heading");
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Total|187"), headings.end()) << read_file(artifact("demo_orders_sorted.txt"));
    for (const std::string& h : headings) {
        if (h != "Total|187") {
            EXPECT_EQ(fields(h).back(), "0") << h;
        }
    }
}

// The program keys and the client area in the main frame: F3 and then F2 in the hot-key
// prompt show the hot-key menu (the help routine never sees that F2); F5 starts the report
// manager of the install root (a stub that notes its start); a frame made smaller than the
// customer form scrolls to all of it.
TEST(demo, program_keys_and_scrolling_in_the_main_frame) {
    temp_dir dir;
    demo_run r = run_demo(dir, "");
    ASSERT_EQ(r.status, 0) << r.output;
    // An install root of its own, with the demonstration's programs and a report manager that
    // notes its start and its arguments.
    std::string demo_root = dir.str() + "/demo/root", root = dir.str() + "/keys_root";
    std::string started = dir.str() + "/spooler_started";
    fs::create_directories(root + "/bin");
    for (const auto& e : fs::directory_iterator(demo_root + "/bin"))
        fs::create_symlink(fs::canonical(e.path()), root + "/bin/" + e.path().filename().string());
    for (const char* d : {"lib", "data"}) fs::create_directory_symlink(demo_root + "/" + d, root + "/" + d);
    {
        // The link to the tree's own report manager goes first: the stub must not be written
        // through it.
        fs::remove(root + "/bin/tvxspooler");
        std::ofstream stub(root + "/bin/tvxspooler");
        stub << "#!/bin/sh\necho \"started $#\" >> '" << started << "'\n";
    }
    fs::permissions(root + "/bin/tvxspooler", fs::perms::owner_all);
    std::ofstream(dir.str() + "/tvxcmnd") << "Touch it|touch hotkey_marker|0||C|Creates the marker file\n";
    for (const char* s : {"demo_small", "demo_hotkey"}) fs::remove(artifact(std::string(s) + ".txt"));
    std::string steps =
        "c <Enter> f 1003 <Enter> =560x400 %demo_small @demo_small =1280x800 <F3> <F2> %demo_hotkey @demo_hotkey <Esc> "
        "<F5> <Esc> <Esc> q";
    std::string out;
    int status = run_command("cd '" + r.app + "' && TALVEX='" + root + "' TVXDATABASE=@orders TVXDICT=dict/orders_ TVXPATH= " +
                                 "TVXCMND='" + dir.str() + "/tvxcmnd' XDG_CONFIG_HOME='" + dir.str() + "/config' QT_QPA_PLATFORM=offscreen TVXSHOTDIR='" TVX_ARTIFACTS
                                 "' TVXSHOTS='" + steps + "' timeout -k 10 120 '" TVX_SHOOTER "' orders 2>&1",
                             &out);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> scroll = described(artifact("demo_small.txt"), "scroll");
    EXPECT_EQ(scroll, std::vector<std::string>{"1 1"}) << read_file(artifact("demo_small.txt"));
    std::vector<std::string> windows = described(artifact("demo_hotkey.txt"), "window");
    EXPECT_NE(std::find(windows.begin(), windows.end(), "Hot Key Menu"), windows.end()) << read_file(artifact("demo_hotkey.txt"));
    EXPECT_EQ(read_file(started), "started 0\n") << out;
    EXPECT_FALSE(fs::exists(r.app + "/hotkey_marker"));

    // Without the report manager in the install root, F5 says so.
    fs::remove(root + "/bin/tvxspooler");
    fs::remove(artifact("demo_no_spooler.txt"));
    status = run_command("cd '" + r.app + "' && TALVEX='" + root + "' TVXDATABASE=@orders TVXDICT=dict/orders_ TVXPATH= " +
                             "XDG_CONFIG_HOME='" + dir.str() + "/config' QT_QPA_PLATFORM=offscreen TVXSHOTDIR='" TVX_ARTIFACTS
                             "' TVXSHOTS='c <Enter> <F5> %demo_no_spooler <Enter> <Esc> <Esc> q' timeout -k 10 120 '" TVX_SHOOTER
                             "' orders 2>&1",
                         &out);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> said = described(artifact("demo_no_spooler.txt"), "says");
    std::string message = "The report manager is not installed (" + root + "/bin/tvxspooler)";
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [&](const std::string& s) { return s.find(message) != std::string::npos; }), 1)
        << read_file(artifact("demo_no_spooler.txt"));
}

TEST(demo, the_order_entry_application_runs_end_to_end_on_sqlite) {
    temp_dir dir;
    demo_run r = run_demo(dir, "");
    expect_demo_results(r);
    EXPECT_TRUE(fs::exists(dir.str() + "/demo/root/data/orders.db")) << r.output;
    std::string shown;
    EXPECT_EQ(run_command("sqlite3 -header '" + dir.str() + "/demo/root/data/orders.db' "
                          "'select * from \"app.orders_orders4\" order by ord_no' 2>&1",
                          &shown),
              0)
        << shown;
    expect_readable_orders(shown);
}

TEST(demo, the_order_entry_application_runs_end_to_end_on_postgresql) {
    pg_server* server = shared_pg_server();
    if (!server) GTEST_SKIP() << "no PostgreSQL server";
    ASSERT_TRUE(server->sql("drop database if exists tvx_demo with (force)"));
    ASSERT_TRUE(server->sql("create database tvx_demo"));
    temp_dir dir;
    demo_run r = run_demo(dir, "TVXDBENGINE=postgres PGHOST=127.0.0.1 PGPORT=" + std::to_string(server->port()) +
                                   " TVXDATABASE=postgres@tvx_demo");
    expect_demo_results(r);
    EXPECT_FALSE(fs::exists(dir.str() + "/demo/root/data/orders.db")) << "the rows went to SQLite";
    std::string shown;
    EXPECT_EQ(run_command("psql -h 127.0.0.1 -p " + std::to_string(server->port()) +
                              " -U postgres -d tvx_demo -A -c "
                              "'select ord_no, ord_cust, ord_date, ord_status, ord_total "
                              "from app.orders_orders4 order by ord_no' 2>&1",
                          &shown),
              0)
        << shown;
    expect_readable_orders(shown);
}
