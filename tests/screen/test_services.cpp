// Registry values by path, timed waits and idle rounds, pictures and manuals.
#include "foundation/clock.h"
#include "screen/manual.h"
#include "screen/regpath.h"
#include "screen/wait.h"
#include "screen_fixture.h"
#include "tests/support/support.h"

#include <string>
#include <sys/stat.h>

namespace {
class services : public screen_test {
protected:
    temp_dir dir;
    void SetUp() override {
        screen_test::SetUp();
        ks_set_root_dir(ks_root::current_user, dir.str() + "/user");
        ks_set_root_dir(ks_root::local_machine, dir.str() + "/machine");
    }
    std::string get(const char* path) {
        char buf[64] = "unchanged";
        int n = reg_get(path, buf, sizeof buf);
        return n ? std::string(buf) + "#" + std::to_string(n) : "-";
    }
};
uint64_t fake_now = 5000;
uint64_t fake_clock() { return fake_now; }
}  // namespace

TEST_F(services, registry_paths) {
    EXPECT_EQ(reg_put("/HKEY_CURRENT_USER/Software/TALVEX/Settings/Colour", "blue"), 1);  // keys made
    struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"/HKEY_CURRENT_USER/Software/TALVEX/Settings/Colour", "blue#5"},
        {"/hkey_current_user/software/talvex/settings/colour", "blue#5"},  // case-blind
        {"\\HKEY_CURRENT_USER\\\\Software//TALVEX/Settings/Colour", "blue#5"},
        {"/HKEY_CURRENT_USER/Software/TALVEX/Settings/Missing", "-"},
        {"/HKEY_CURRENT_USER/Software/Nothing/Settings/Colour", "-"},
        {"/HKEY_NOWHERE/Software/TALVEX/Settings/Colour", "-"},
        {"/HKEY_LOCAL_MACHINE/Software/TALVEX/Settings/Colour", "-"},  // another tree
    };
    for (auto& c : cases) EXPECT_EQ(get(c.path), c.want) << c.path;
    // A path whose last component is a subkey reads its default value.
    EXPECT_EQ(reg_put("/HKEY_CURRENT_USER/Software/TALVEX/Settings/", "default"), 1);
    EXPECT_EQ(get("/HKEY_CURRENT_USER/Software/TALVEX/Settings"), "default#8");
    // Values are cut to the buffer with their terminating zero.
    char small[4];
    EXPECT_EQ(reg_get("/HKEY_CURRENT_USER/Software/TALVEX/Settings/Colour", small, sizeof small), 4);
    EXPECT_STREQ(small, "blu");
    EXPECT_EQ(reg_put("/HKEY_NOWHERE/a/b", "x"), 0);
}

TEST_F(services, registry_deletes) {
    reg_put("/HKEY_LOCAL_MACHINE/Software/TALVEX/Environment/TVXTIMEOUT", "5");
    reg_put("/HKEY_LOCAL_MACHINE/Software/TALVEX/Empty/", "");
    EXPECT_EQ(reg_delete_value("/HKEY_LOCAL_MACHINE/Software"), 0);  // no key separator after the root
    EXPECT_EQ(reg_delete_value("/HKEY_LOCAL_MACHINE/Software/TALVEX/Environment/TVXTIMEOUT"), 1);
    EXPECT_EQ(get("/HKEY_LOCAL_MACHINE/Software/TALVEX/Environment/TVXTIMEOUT"), "-");
    EXPECT_EQ(reg_delete_value("/HKEY_LOCAL_MACHINE/Software/TALVEX/Environment/TVXTIMEOUT"), 0);
    // No such value: the subkey of that name goes instead, when it has no subkeys.
    EXPECT_EQ(reg_delete_value("/HKEY_LOCAL_MACHINE/Software/TALVEX/Empty"), 1);
    EXPECT_FALSE(ks_key_exists(ks_root::local_machine, "Software/TALVEX/Empty"));
    EXPECT_EQ(reg_delete_value("/HKEY_LOCAL_MACHINE/Software/TALVEX"), 0);  // has subkeys
}

TEST_F(services, wait_seconds_runs_until_timer_0) {
    set_clock(fake_clock);
    int idle = 0;
    loop.set_idle_handler([&](long) {
        ++idle;
        return false;
    });
    EXPECT_EQ(gui_wait_seconds(0), 0);  // only idle processing
    EXPECT_EQ(idle, 1);
    EXPECT_FALSE(timer0_running());
    int events = 0;
    loop.post([&] {
        ++events;
        fake_now += 3000;
    });
    EXPECT_EQ(gui_wait_seconds(3), 0);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(timer0_running());
    set_clock(nullptr);
}

TEST_F(services, idle_round_dispatches_waiting_events) {
    long calls = 0;
    loop.set_idle_handler([&](long count) {
        calls = count + 1;
        return count < 4;
    });
    int events = 0;
    gui_idle();
    EXPECT_EQ(calls, 5);  // a growing counter until the handler asks for no more
    loop.post([&] { ++events; });
    loop.post([&] { ++events; });
    gui_idle();
    EXPECT_EQ(events, 2);
}

TEST_F(services, pictures_go_to_the_shell_list) {
    EXPECT_EQ(gui_load_picture(nullptr), nullptr);
    void* p = gui_load_picture("logo.bmp");
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(gui.pictures_held, 1);
    gui_release_picture(p);
    EXPECT_EQ(gui.pictures_held, 0);
    // A button's pictures are released with it.
    scr_window* w = win_create(nullptr, 0, 5, 20, 0, 0);
    scr_object* b = sobj_create_i(SK_BUTTON, w, 3, 0, 1, 8, 0, 0);
    auto* pics = static_cast<sobj_button_pics*>(calloc(1, sizeof(sobj_button_pics)));
    pics->pics[0] = gui_load_picture("a.bmp");
    pics->pics[3] = gui_load_picture("b.bmp");
    b->extra = pics;
    sobj_delete(b);
    EXPECT_EQ(gui.pictures_held, 0);
}

// Manuals open through the desktop's opener; a fake one on PATH records what it was given.
TEST_F(services, manuals) {
    std::string bin = dir.str() + "/bin";
    std::string record = dir.str() + "/opened";
    dir.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> " + record + "\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    scoped_env path{"PATH", (bin + ":/usr/bin:/bin").c_str()};
    std::string manuals = dir.str() + "/manuals";
    reg_put("/HKEY_LOCAL_MACHINE/Software/TALVEX/User Manuals/INSTALL_DIR", manuals.c_str());
    dir.write("manuals/guide.chm", "x");
    std::string notes = dir.write("notes.txt", "text");
    help_open_manual("guide", 0);       // bare name: ".chm" from the manuals directory
    help_open_manual(notes.c_str(), 7);  // an existing text file opens as a document
    EXPECT_EQ(read_file(record), manuals + "/guide.chm\n" + notes + "\n");
    EXPECT_TRUE(gui.boxes.empty());
    help_open_manual("missing", 0);  // no such manual and no default manual: the box
    ASSERT_EQ(gui.boxes.size(), 1u);
    EXPECT_EQ(gui.boxes[0].find("The TALVEX User Manuals have not been installed."), 0u);
    dir.write("manuals/talvex.chm", "x");
    help_open_manual("missing", 0);  // falls back to the default manual
    EXPECT_EQ(read_file(record), manuals + "/guide.chm\n" + notes + "\n" + manuals + "/talvex.chm\n");
}

TEST_F(services, batch_mode_never_shows_a_box) {
    batch_mode = 1;
    reg_put("/HKEY_LOCAL_MACHINE/Software/TALVEX/User Manuals/INSTALL_DIR", (dir.str() + "/none").c_str());
    testing::internal::CaptureStderr();
    help_open_manual("", 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gui.boxes.empty());
    EXPECT_NE(err.find("The TALVEX User Manuals have not been installed."), std::string::npos);
}
