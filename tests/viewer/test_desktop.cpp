// The viewer's desktop services: the packed report file type registered under a private
// XDG_DATA_HOME, the window placement, the image mapping and the exclusive-open test.
#include "viewer/common/image_cache.h"
#include "viewer/program/desktop.h"
#include "platform/process/xdg.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"
#include "tests/support/user_keys.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The members are built in the order they stand: dir comes first because the others take their
// paths from it, and it goes last. The two search lists point to a folder that is never made, so
// file types and programs installed on the machine cannot change a result.
class desktop : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_env data{"XDG_DATA_HOME", (dir.str() + "/data").c_str()};
    scoped_env data_dirs{"XDG_DATA_DIRS", (dir.str() + "/none").c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (dir.str() + "/config").c_str()};
    scoped_env config_dirs{"XDG_CONFIG_DIRS", (dir.str() + "/none").c_str()};
    scoped_user_keys keys{dir.str() + "/cfg"};
};

TEST_F(desktop, packed_reports_open_in_the_viewer) {
    // The old text shows that a successful call empties the message.
    std::string error = "stale";
    ASSERT_EQ(register_tqr_type("/opt/talvex/Util/leafscope", error), 0) << error;
    EXPECT_EQ(error, "");
    // The name has blanks and a capital ending, so the registered pattern must match whatever the
    // case.
    EXPECT_EQ(xdg_mime_type_of("Mail from Smith.TQR", nullptr), tqr_mime_type);
    EXPECT_EQ(xdg_default_application(tqr_mime_type, nullptr), tqr_desktop_id);
    const std::string entry = xdg_desktop_file(tqr_desktop_id, nullptr);
    ASSERT_NE(entry, "");
    // The path is quoted for folders with blanks, and %f is where the desktop puts the one file
    // being opened.
    EXPECT_EQ(xdg_entry_value(entry, "Exec"), "\"/opt/talvex/Util/leafscope\" %f");
}

TEST_F(desktop, an_existing_association_is_left_alone) {
    fs::create_directories(dir.path() / "data" / "mime" / "packages");
    dir.write("data/mime/packages/other.xml",
              "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "<mime-type type=\"application/x-other\"><glob pattern=\"*.tqr\"/></mime-type>\n</mime-info>\n");
    // The package file takes effect only once the database is rebuilt from it, so this must come
    // before the registration.
    ASSERT_EQ(system(("update-mime-database " + dir.str() + "/data/mime").c_str()), 0);
    std::string error;
    // Finding the ending already taken counts as success: 0 is returned and no desktop entry is
    // written.
    EXPECT_EQ(register_tqr_type("/opt/talvex/Util/leafscope", error), 0);
    EXPECT_EQ(xdg_mime_type_of("r.tqr", nullptr), "application/x-other");
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "applications" / tqr_desktop_id));
}

TEST_F(desktop, window_placement_keeps_only_sensible_values) {
    EXPECT_EQ(save_window_setting(-20, 40, 0, 300, 3), 0);
    // These are the caller's defaults. Loading replaces only the fields for which it finds a
    // usable value, so each default differs from the value saved.
    window_setting w{7, 7, 640, 480, 1};
    load_window_setting(w);
    EXPECT_EQ(w.x, 0);  // saved as 0
    EXPECT_EQ(w.y, 40);
    EXPECT_EQ(w.width, 640);  // a width of 0 is never written
    EXPECT_EQ(w.height, 300);
    EXPECT_EQ(w.status, 3);
    // Written straight to the key store, past the checks made on saving, to show that loading
    // refuses a negative height by itself.
    ks_set(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\WINDOWSETTING", "height", "-5");
    window_setting v{1, 1, 100, 200, 0};
    load_window_setting(v);
    EXPECT_EQ(v.height, 200);
}

// The images are served whole from the viewer folder, however large.
TEST_F(desktop, mapped_images_are_served_whole) {
    std::string big(5000, '\0');
    // Steps of 7 run through all 256 byte values, zeros included, so reading the file as text or
    // stopping at a zero byte would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    dir.write("open.gif", big);
    EXPECT_EQ(prime_url_cache("open.gif", dir.str(), image_base_address, "gif"), 0);
    std::string served;
    ASSERT_TRUE(serve_cached_image("talvex:image/open.gif", served));
    EXPECT_EQ(served, big);
    EXPECT_EQ(prime_url_cache("close.gif", dir.str(), image_base_address, "gif"), -1);  // no such file
    EXPECT_FALSE(serve_cached_image("talvex:image/close.gif", served));
    EXPECT_EQ(prime_url_cache("open.gif", "", image_base_address, "gif"), 0);  // nothing done
}

TEST_F(desktop, a_file_held_by_another_process_is_not_free) {
    const std::string path = dir.write("port.prn", "job");
    EXPECT_EQ(can_open_exclusive(path), 0);
    EXPECT_EQ(can_open_exclusive(dir.str() + "/missing"), -1);
    // The first pipe tells the parent that the lock is held, the second tells the child to let go.
    // Without them the checks would race with the child.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(path.c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        // Sent only after flock has returned. The child then waits in read, keeping the file open
        // and locked.
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // Leaves without running destructors or exit handlers, which belong to the parent's test
        // run and its temporary folder.
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(can_open_exclusive(path), -1);
    (void)!write(done[1], &c, 1);
    // The lock goes when the child's descriptor is closed at its end, so the file is tested again
    // only after the child is known to be gone.
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(can_open_exclusive(path), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
