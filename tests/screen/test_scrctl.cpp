// Screen control operations and system services: titles, panes, busy window, colour picker,
// metrics, caret, object texts, views, registry paths, unique names, byte-range locks, beep.
#include "platform/registry/keystore.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen_fixture.h"
#include "tests/support/support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

class scrctl : public screen_test {
protected:
    // The recorded calls that begin with the word.
    std::vector<std::string> calls_of(const std::string& word) const {
        std::vector<std::string> v;
        for (const std::string& c : gui.calls)
            if (c.compare(0, word.size(), word) == 0) v.push_back(c);
        return v;
    }
};

TEST_F(scrctl, application_title) {
    struct {
        const char* name;
        const char* title;
        int gui_calls;  // app_title calls so far
    } cases[] = {
        {"", "TALVEX-Ko", 0},  // the default is already in force
        {"Payroll", "Payroll", 1},
        {"Payroll", "Payroll", 1},  // the same name again: nothing
        {nullptr, "TALVEX-Ko", 2},
        {"A name of forty characters, far too long", "A name of forty characters, f", 3},
    };
    for (auto& c : cases) {
        EXPECT_EQ(scr_set_app_title(c.name), 0);
        EXPECT_STREQ(app_title, c.title);
        EXPECT_EQ(int(calls_of("app_title").size()), c.gui_calls) << (c.name ? c.name : "null");
    }
    EXPECT_EQ(gui.app_title_text, "A name of forty characters, far too long");  // the GUI gets it whole
}

TEST_F(scrctl, frame_texts_panes_bars_and_busy_window) {
    scr_set_menu_title("Main menu");
    scr_set_prog_title("Orders", 1);
    scr_set_frame_text("Ready");
    std::string long_text(40, 'p');
    scr_set_pane1(long_text.c_str());
    scr_set_pane2("User 7");
    scr_frame_mode(0);
    scr_show_toolbar(1);
    scr_show_statusbar(0);
    scr_open_doc("/tmp/back.png", 0);
    EXPECT_EQ(gui.menu_title, "Main menu");
    EXPECT_EQ(gui.prog_title, "Orders");
    EXPECT_EQ(gui.frame_text_line, "Ready");
    EXPECT_EQ(gui.pane1_text, long_text);
    EXPECT_STREQ(scr_pane1_text, long_text.substr(0, 29).c_str());
    EXPECT_STREQ(scr_pane2_text, "User 7");
    EXPECT_EQ(calls_of("frame_mode"), std::vector<std::string>{"frame_mode 0"});
    EXPECT_EQ(calls_of("toolbar"), std::vector<std::string>{"toolbar 1"});
    EXPECT_EQ(calls_of("statusbar"), std::vector<std::string>{"statusbar 0"});
    EXPECT_EQ(calls_of("open_doc"), std::vector<std::string>{"open_doc '/tmp/back.png' 0"});
    struct {
        int kind;
        int cancelled_before, cancelled_after;
    } busy[] = {{1, 1, 0}, {0, 1, 1}, {3, 1, 0}, {2, 0, 0}};
    for (auto& b : busy) {
        busy_cancelled = b.cancelled_before;
        scr_busy(b.kind);
        EXPECT_EQ(busy_cancelled, b.cancelled_after) << b.kind;
        EXPECT_EQ(gui.busy_kind, b.kind);
    }
    // In batch mode the panes are still remembered, and no window is touched.
    batch_mode = 1;
    size_t calls = gui.calls.size();
    scr_set_pane2("Batch");
    scr_set_menu_title("x");
    scr_busy(1);
    EXPECT_STREQ(scr_pane2_text, "Batch");
    EXPECT_EQ(gui.calls.size(), calls);
}

TEST_F(scrctl, colour_picker_and_metrics) {
    struct {
        int colour, answer, passed, want;
    } cases[] = {
        {0x7FFF, 0, 0, 0x7FFF},        // no colour given: no start colour; cancelled: the given one
        {0x8421, 0, 0x8421, 0x8421},   // a given colour starts the picker
        {0x8421, 0x801F, 0x8421, 0x801F},
    };
    for (auto& c : cases) {
        gui.colour_answer = c.answer;
        EXPECT_EQ(scr_choose_colour(c.colour), c.want);
        char want[48];
        std::snprintf(want, sizeof want, "choose_colour 0x%x", unsigned(c.passed));
        EXPECT_EQ(calls_of("choose_colour").back(), want);
    }
    int metrics[] = {0, 8, 20, 1280, 1024, 1200, 900, 0};
    for (int what = 0; what <= 7; ++what) EXPECT_EQ(scr_metric(what), metrics[what]) << what;
    batch_mode = 1;
    EXPECT_EQ(scr_metric(1), 0);
    EXPECT_EQ(scr_choose_colour(0x8421), 0x8421);
}

TEST_F(scrctl, object_texts_sort_marks_views_and_caret) {
    scr_window* w = win_create(nullptr, 0, 10, 40, 1, 1);
    win_set_title(w, "Objects");
    struct {
        int kind;
        const char* text;
        int want;
    } cases[] = {
        {SK_ENTRY, "typed", 5}, {SK_TEXT, "label", 5}, {SK_BUTTON, "OK", 2}, {SK_BOX, "Title", 0},
        {SK_CHECK, "Active", 0},
    };
    int row = 0;
    for (auto& c : cases) {
        scr_object* o = sobj_create_i(c.kind, w, 0, 0, 1, 10, row++, 0);
        sobj_set_text(o, c.text, 0);
        char buf[16] = "junk";
        EXPECT_EQ(sobj_get_text(o, buf, sizeof buf), c.want) << c.kind;
        EXPECT_EQ(std::string(buf), c.want ? c.text : "") << c.kind;
    }
    scr_object* entry = sobj_find(w, SK_ENTRY, 0, 0, 0);
    char small[4];
    EXPECT_EQ(sobj_get_text(entry, small, sizeof small), 3);  // cut to the buffer
    EXPECT_STREQ(small, "typ");
    // Sort marks reach grid columns only, and never 0.
    scr_object* column = sobj_create_i(SK_GRID_COLUMN, w, 5, 0, 5, 10, 6, 0);
    sobj_set_text(column, nullptr, 0);
    sobj_set_sort_mark(column, -2);
    sobj_set_sort_mark(column, 0);
    sobj_set_sort_mark(entry, 1);
    EXPECT_EQ(calls_of("sort_mark"), std::vector<std::string>{"sort_mark -2"});
    // Views.
    static int sort_column;
    grid_sort_list[0] = &sort_column;
    grid_filter_count = 3;
    win_load_initial_view(w);
    EXPECT_EQ(grid_sort_list[0], nullptr);
    EXPECT_EQ(grid_filter_count, 0);
    EXPECT_EQ(calls_of("initial_view").size(), 1u);
    gui.view_name = "Overdue accounts";
    char view[8];
    win_gui_text(w, view, sizeof view);
    EXPECT_STREQ(view, "Overdue");
    // The caret; a null window takes it away wherever it is.
    win_caret_on(w);
    win_caret_move(w, 2, 3);
    win_caret_off(nullptr);
    EXPECT_EQ(calls_of("caret"), (std::vector<std::string>{"caret 1 -1 -1", "caret 2 2 3", "caret 0 -1 -1"}));
    batch_mode = 1;
    char buf[8] = "junk";
    EXPECT_EQ(sobj_get_text(entry, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(scrctl, beep_and_terminal_hooks) {
    struct {
        int batch, quiet, beeps;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (auto& c : cases) {
        gui.beeps = 0;
        batch_mode = c.batch;
        scr_quiet = c.quiet;
        scr_beep();
        EXPECT_EQ(gui.beeps, c.beeps);
    }
    batch_mode = scr_quiet = 0;
    char text[300];
    std::memset(text, 'a', sizeof text - 1);
    text[sizeof text - 1] = 0;
    EXPECT_EQ(win_input_line(nullptr, 0, 0, text, 250), -1);
}

TEST_F(scrctl, registry_values_by_path) {
    temp_dir dir;
    ks_set_root_dir(ks_root::current_user, dir.str() + "/user");
    EXPECT_NE(scr_reg_put("/HKEY_CURRENT_USER/Software/TALVEX/Settings/calc_prec", "4"), 0);
    char buf[16];
    EXPECT_GT(scr_reg_get("/HKEY_CURRENT_USER/Software/TALVEX/Settings/calc_prec", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "4");
    EXPECT_NE(scr_reg_delete("/HKEY_CURRENT_USER/Software/TALVEX/Settings/calc_prec"), 0);
    EXPECT_EQ(scr_reg_get("/HKEY_CURRENT_USER/Software/TALVEX/Settings/calc_prec", buf, sizeof buf), 0);
    EXPECT_EQ(scr_reg_get(nullptr, buf, sizeof buf), 0);
}

TEST(scrctl_files, unique_names) {
    struct {
        const char* dir;
        const char* suffix;
        const char* prefix;
    } cases[] = {
        {"/tmp", nullptr, "/tmp/"},
        {"/tmp/", ".enq", "/tmp/"},
        {"spool\\out", ".xml", "spool/out/"},
        {"", nullptr, "/"},
    };
    std::string last;
    for (auto& c : cases) {
        char* p = tmp_unique_path(c.dir, c.suffix, 0);
        ASSERT_NE(p, nullptr);
        std::string s = p;
        std::free(p);
        std::string suffix = c.suffix ? c.suffix : "";
        ASSERT_EQ(s.size(), std::strlen(c.prefix) + 8 + suffix.size()) << s;
        EXPECT_EQ(s.substr(0, std::strlen(c.prefix)), c.prefix);
        std::string name = s.substr(std::strlen(c.prefix), 8);
        EXPECT_EQ(name[7], 'A');  // 32 bits of counter fill 7 characters and a bit
        for (char ch : name) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '5')) << name;
        EXPECT_EQ(s.substr(s.size() - suffix.size()), suffix);
        if (!last.empty()) {
            EXPECT_NE(name[0], last[0]);  // successive names differ at once
        }
        last = name;
    }
    // Skip moves the counter on by 200 first: the name after that is 201 further on.
    auto decode = [](const std::string& n) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v * 32 + uint64_t(n[i] >= 'A' ? n[i] - 'A' : n[i] - '0' + 26);
        return v;
    };
    char* a = tmp_unique_path("/tmp", nullptr, 0);
    char* b = tmp_unique_path("/tmp", nullptr, 1);
    EXPECT_EQ(decode(std::string(b + 5)) - decode(std::string(a + 5)), 201u);
    std::free(a);
    std::free(b);
}

TEST(scrctl_files, existence_and_byte_range_locks) {
    temp_dir dir;
    std::string path = dir.str() + "/data";
    EXPECT_EQ(file_exists(path.c_str()), 0);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    EXPECT_EQ(file_exists(path.c_str()), 1);
    EXPECT_EQ(file_exists(dir.str().c_str()), 1);
    errno = 0;
    EXPECT_EQ(lock_region(-1, 0, 1, SEEK_SET, 1), -1);
    EXPECT_EQ(errno, EBADF);
    // A second open of the same file is another description: it meets the lock.
    int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    struct {
        long offset, count;
        int whence;
    } held[] = {{2, 3, SEEK_SET}, {-2, 2, SEEK_END}};
    for (auto& h : held) {
        EXPECT_EQ(lock_region(fd, h.offset, h.count, h.whence, 1), 0);
        EXPECT_EQ(lock_region(fd, h.offset, h.count, h.whence, 1), 0);  // its own description may again
        errno = 0;
        EXPECT_EQ(lock_region(other, h.offset, h.count, h.whence, 1), -1);
        EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << errno;
        EXPECT_EQ(lock_region(fd, h.offset, h.count, h.whence, 0), 0);
        EXPECT_EQ(lock_region(other, h.offset, h.count, h.whence, 1), 0);
        EXPECT_EQ(lock_region(other, h.offset, h.count, h.whence, 0), 0);
    }
    EXPECT_EQ(lock_region(fd, 0, 1, 99, 1), -1);  // a bad whence fails in the seek
    EXPECT_EQ(errno, EINVAL);
    close(other);
    close(fd);
}
