// A DATA-GRID screen run by tvxrun in the main frame under the offscreen platform, over a real
// SQLite table, with a user at its column menus and dialogs: what the grid window shows after
// each choice.
#include "platform/registry/keystore.h"
#include "tests/engine/engine_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct grid_run {
    int status = 0;
    std::string output, params;
    std::vector<std::string> report;  // the driver's lines
    std::string all() const {
        std::string t;
        for (const auto& l : report) t += l + "\n";
        return t + output;
    }
};

// Runs stock.spl with the driver's steps (see grid_driver.cpp) on an offscreen screen of 1600 by
// 1200 (room to widen the window); env: more "NAME=value " words.
grid_run run_grid(engine_root& root, const std::string& steps, const std::string& env = "") {
    grid_run r;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/stock.spl");
    EXPECT_EQ(root.compile(name), 0);
    std::filesystem::create_directories(root.root() + "/data");
    std::string report = root.dir() + "/report.txt";
    std::filesystem::remove(report);
    std::string screens = root.dir() + "/screens.json";
    std::ofstream(screens) << R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1200,)"
                           << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    r.status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                               "' TVXPATH= TVXDATABASE=@stock TVXDBENGINE= XDG_CONFIG_HOME='" + root.dir() +
                               "/config' QT_QPA_PLATFORM='offscreen:configfile=" + screens + "' TVXGRIDREPORT='" + report + "' TVXGRIDSTEPS='" +
                               steps + "' " + env + "timeout 120 '" + TVX_GRID_DRIVER + "' -p params.txt stock",
                           &r.output);
    r.params = read_file(root.dir() + "/params.txt");
    std::istringstream in(read_file(report));
    for (std::string line; std::getline(in, line);) r.report.push_back(line);
    return r;
}

// Runs the steps in a root of their own: a clean end, and the driver's report.
void expect_report(const std::string& steps, const std::vector<std::string>& report) {
    engine_root root;
    grid_run r = run_grid(root, steps);
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.report, report) << r.all();
}

const char* const FIRST_PAGE = "rows 1,AB,30 | 2,CD,5 | 3,AB,12 | 4,EF,50 | 5,CD,8";
const char* const ASKED = "asked Sort/Filter settings have changed. Save settings for view?";

}  // namespace

// Sort descending on the first column: the grid shows the last numbers first. Leaving the
// screen with the sort unsaved asks whether to keep it.
TEST(grid_run, sorting_a_column_reorders_the_rows_shown) {
    expect_report("rows; menu 1 Sort/Descending; rows; key Escape; answer No",
                  {FIRST_PAGE, "rows 9,AB,9 | 8,CD,22 | 7,GH,40 | 6,AB,1 | 5,CD,8", ASKED});
}

// A second sort column orders the rows within the first: codes ascending, and within a code the
// quantities descending.
TEST(grid_run, a_column_added_to_the_sort_orders_within_the_first) {
    expect_report("menu 2 Sort/Ascending; menu 3 Sort/Add To Current Sort/Descending; rows; key Escape; "
                  "answer No",
                  {"rows 1,AB,30 | 3,AB,12 | 9,AB,9 | 6,AB,1 | 8,CD,22", ASKED});
}

// A filter on the code column leaves only the rows of that code; removing it brings all back.
TEST(grid_run, a_column_filter_narrows_the_rows_shown) {
    expect_report("menu 2 Filter; filter EQUAL TO|AB; rows; menu 3 Filter; filter GREATER THAN|10; rows; "
                  "key Escape; answer No",
                  {"rows 1,AB,30 | 3,AB,12 | 6,AB,1 | 9,AB,9",
                   "rows 1,AB,30 | 3,AB,12", ASKED});
}

// A highlight rule paints the cells of the rows it matches in its colours; the others keep
// theirs. Highlights alone are not asked about when the screen ends.
TEST(grid_run, highlight_rules_colour_the_cells_they_match) {
    engine_root root;
    grid_run r = run_grid(root, "colours 3; menu 3 Highlight; highlight GREATER THAN|20|#000000|#ff0000; colours 3; "
                                "colours 1; key Escape");
    EXPECT_EQ(r.status, 0) << r.all();
    ASSERT_EQ(r.report.size(), 3u) << r.all();
    std::istringstream before(r.report[0]), after(r.report[1]), other(r.report[2]);
    std::vector<std::string> b, a, o;
    for (std::string w; before >> w;) b.push_back(w);
    for (std::string w; after >> w;) a.push_back(w);
    for (std::string w; other >> w;) o.push_back(w);
    ASSERT_EQ(a.size(), b.size()) << r.all();
    // Rows 1 and 4 (quantities 30 and 50) take the rule's background; rows 2, 3 and 5 keep theirs.
    const size_t first = 2;  // after "colours N"
    for (size_t row = 1; row <= 5; ++row) {
        bool matched = row == 1 || row == 4;
        if (matched) EXPECT_EQ(a[first + row - 1], "#ff0000") << "row " << row << "\n" << r.all();
        else EXPECT_EQ(a[first + row - 1], b[first + row - 1]) << "row " << row << "\n" << r.all();
        // The rule is the third column's: the first column is painted as before.
        EXPECT_EQ(o[first + row - 1], b[first + row - 1]) << "row " << row << "\n" << r.all();
    }
}

// Answering Yes keeps the sort as a view of the screen under the name given.
TEST(grid_run, the_changed_sort_is_saved_as_a_view_when_asked) {
    engine_root root;
    grid_run r = run_grid(root, "menu 1 Sort/Descending; key Escape; answer Yes; name Mine");
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.report, (std::vector<std::string>{ASKED})) << r.all();
    ks_set_root_dir(ks_root::current_user, root.dir() + "/config/talvex");
    std::string found;
    std::vector<std::string> pending = {"Software\\TALVEX\\ScreenSettings"};
    while (!pending.empty() && found.empty()) {
        std::string key = pending.back();
        pending.pop_back();
        if (key.size() > 5 && key.compare(key.size() - 5, 5, "\\Mine") == 0) found = key;
        for (const std::string& sub : ks_subkey_names(ks_root::current_user, key)) pending.push_back(key + "\\" + sub);
    }
    ASSERT_FALSE(found.empty()) << r.all();
    std::string sort;
    EXPECT_TRUE(ks_get(ks_root::current_user, found, "SortCols", sort)) << found;
    EXPECT_EQ(sort, "1/1 ") << found;  // the column at character column 1, descending
    ks_set_root_dir(ks_root::current_user, "");
}

// Widening the window widens the grid by as much; narrowing it again gives the old width.
TEST(grid_run, widening_the_window_widens_the_grid) {
    engine_root root;
    grid_run r = run_grid(root, "width; widen 150; width; widen -150; width; key Escape");
    EXPECT_EQ(r.status, 0) << r.all();
    ASSERT_EQ(r.report.size(), 3u) << r.all();
    int before = std::atoi(r.report[0].c_str() + 6), wide = std::atoi(r.report[1].c_str() + 6),
        after = std::atoi(r.report[2].c_str() + 6);
    EXPECT_GT(before, 0) << r.all();
    EXPECT_EQ(wide, before + 150) << r.all();
    EXPECT_EQ(after, before) << r.all();
}

// A view saved for the screen and made its initial view is applied when the screen opens next:
// the rows come in the view's order, and leaving without changes asks nothing.
TEST(grid_run, the_initial_view_orders_the_rows_when_the_screen_opens) {
    engine_root root;
    grid_run saved = run_grid(root, "menu 1 Sort/Descending; key Escape; answer Yes; name Mine");
    ASSERT_EQ(saved.status, 0) << saved.all();
    ks_set_root_dir(ks_root::current_user, root.dir() + "/config/talvex");
    const std::string screen = "Software\\TALVEX\\ScreenSettings\\stock\\stock";
    ASSERT_TRUE(ks_key_exists(ks_root::current_user, screen + "\\Mine")) << saved.all();
    ks_set(ks_root::current_user, screen, "InitialView", "Mine");
    ks_set_root_dir(ks_root::current_user, "");
    std::filesystem::remove(root.root() + "/data/stock.db");  // the program makes its table again
    grid_run r = run_grid(root, "rows; key Escape");
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.report, (std::vector<std::string>{"rows 9,AB,9 | 8,CD,22 | 7,GH,40 | 6,AB,1 | 5,CD,8"})) << r.all();
}
