// The browser in the terminal window: the file list, the settings panel and the command bar,
// saved as a picture (build artifact) for a person to look at.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "screen/keyq.h"
#include "screen/keys.h"
#include "tests/gui/frame_shot.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"
#include "tools/tvxdevmenu/screens.h"

namespace {

// Runs the file browser over a small temporary source directory and captures a frame of its window
// while it is up. The test resets and fills the shared dm state, then creates the window, and only
// then starts the browser. The picture is for a person; the test itself checks that it was taken
// and that four command buttons are on it.
class browser_window : public qt_window_test {
protected:
    void SetUp() override { start_backend(); }
    void TearDown() override {
        // The pointer is a global that outlives the test, so it is cleared here, where a test that
        // an ASSERT leaves early also passes.
        dm_browser_window = nullptr;
        qt_window_test::TearDown();
    }
};

TEST_F(browser_window, BrowserScreenshot) {
    temp_dir src;
    for (const char* f : {"orders.spl", "Customers.spl", "invoice.spl", "stock.spl"}) std::ofstream(src.path() / f) << "x\n";
    std::filesystem::create_directories(src.path() / "reports");
    dm_reset();
    dm.perms = PERM_SHELL | PERM_QUERY | PERM_4GL;
    dm.source_dir = src.str() + "/";
    dm.data_dir = src.str();
    dm.global_dict = "/data/shop/dict";
    dm_browser_window = win_create(nullptr, 0, 23, 80, 0, 0);
    ASSERT_NE(dm_browser_window, nullptr);
    gui_set_input_window(dm_browser_window, 0);
    frame_shot shot;
    // The shot is requested before the browser starts, because its results are read as soon as
    // dm_file_browser returns.
    shoot_frame_when_shown(gui, "tvxdevmenu_browser", shot);
    dm_file_browser();
    EXPECT_TRUE(shot.taken);
    // The labels keep their ampersands, Qt's mark for the shortcut letter: X in e&Xecute.
    for (const char* label : {"&Compile", "&Filing", "e&Xecute", "&Work"})
        EXPECT_TRUE(shot.buttons.contains(label)) << label << ": " << shot.buttons.join(",").toStdString();
    win_delete(dm_browser_window);
}

}  // namespace
