// The development menu's mouse: clicks and double clicks on the browser's list and its page
// arrows, and on the entries of the work list, given as mouse items of the key scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/tools/child.h"
#include "tests/tools/tvxdevmenu/menu_run.h"

namespace {
using strings = std::vector<std::string>;

std::string click(int row, int col) { return mouse_key(KEY_MOUSE_POS, row, col); }
std::string dblclick(int row, int col) { return mouse_key(KEY_TEXT_DBLCLICK, row, col); }

// A script and the entry (without ".spl") it leaves under the cursor.
struct cursor_case {
    const char* what;
    std::string keys;
    const char* compiled;
};

// Runs the menu with the arguments on each case's keys, then "c" compiles the entry under the
// cursor: the compiler is started on the case's entry. before, when given, runs first each time.
void expect_compiled(menu_root& m, const strings& args, const std::vector<cursor_case>& cases,
                     const std::function<void()>& before = {}) {
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m.root() + "/calls");
        std::filesystem::create_directories(m.root() + "/calls");
        if (before) before();
        menu_result r = m.run(args, c.keys + " \"c\" Esc");
        ASSERT_EQ(r.status, 0) << r.output << r.log;
        EXPECT_EQ(m.argv_of("tvxcompile", 0), (strings{m.bin("tvxcompile"), "-s", m.src() + "/" + c.compiled}))
            << r.log;
    }
}
}  // namespace

// "[..]", "[sub]" and f00 to f59: 62 entries, the second page holds f53 to f59 in its first
// column. Each script ends with a compile of the entry under the cursor.
TEST(menu_mouse, ClicksMoveTheCursorAndTurnPages) {
    const std::vector<cursor_case> cases = {
        {"a click in the third column", click(4, 35), "f21"},
        {"a click on a column's end cell", click(3, 15), "f09"},
        {"the next page's arrow", click(1, 76) + click(5, 2), "f55"},
        {"the previous page's arrow", click(1, 76) + click(1, 70) + click(3, 20), "f09"},
        {"the previous page's arrow on the first page", "Down Down" + click(1, 70), "f00"},
        {"a click outside the list", "Down Down" + click(16, 5), "f00"},
        {"a click right of the last filled column", click(1, 76) + "Down" + click(3, 40), "f54"},
        {"a click below the column's last entry", click(1, 76) + click(12, 5), "f53"},
    };
    menu_root m;
    std::filesystem::create_directories(m.src() + "/sub");
    for (int k = 0; k < 60; ++k) m.put("f" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".spl");
    expect_compiled(m, {"-s", m.src()}, cases);
}

// A double click opens what it lands on: a directory entry is entered, a file is executed; a
// double click beside the entries does nothing.
TEST(menu_mouse, DoubleClickOpensTheEntry) {
    menu_root m;
    m.put("prog.spl");
    m.put("prog.op6");
    m.make_older("prog.spl", "prog.op6");
    m.put("sub/three.spl");
    // [..], [sub], prog on rows 3 to 5.
    menu_result r = m.run_on_src(dblclick(9, 5) + dblclick(5, 4) + dblclick(4, 3) + "Esc");
    EXPECT_EQ(m.argv_of("tvxrun", 0, true), (strings{m.bin("tvxrun"), m.src() + "/prog.op6"})) << r.log;
    EXPECT_TRUE(m.argv_of("tvxrun", 1).empty());
    size_t entered = r.log.find("row=1 col=15 '" + m.src() + "/sub ");
    ASSERT_NE(entered, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("'three", entered), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Invalid option"), std::string::npos) << r.log;
}

// In the work list a click on an entry's line makes it current and a double click selects it;
// a click beside the names moves nothing.
TEST(menu_mouse, WorkListClicks) {
    menu_root m;
    m.put("one.spl");
    m.put("two.spl");
    m.put("three.spl");
    std::string work = m.root() + "/w.dat";
    // The list is [..], one, three, two; painting two, three and one makes the work list one,
    // three, two.
    ASSERT_EQ(m.run({"-s", m.src(), "-w", work}, "Down Down Down \"p\" Up \"p\" Up \"p\" Esc").status, 0);
    // The window's top left is at row 1, column 59: its entries are on rows 2 to 4 from column 61.
    // Each run starts from a fresh copy of that work file and opens the work list ("w").
    auto fresh_copy = [&] {
        std::filesystem::copy_file(work, m.root() + "/w2.dat", std::filesystem::copy_options::overwrite_existing);
    };
    expect_compiled(m, {"-s", m.src(), "-w", m.root() + "/w2.dat"},
                    {
                        {"a click, then select", "\"w\"" + click(4, 63) + "Enter", "two"},
                        {"a double click", "\"w\"" + dblclick(3, 70), "three"},
                        {"a click beside the names", "\"w\"" + click(4, 77) + "Enter", "one"},
                        {"a click below the entries", "\"w\"" + click(6, 63) + "Enter", "one"},
                    },
                    fresh_copy);
}
